#pragma once
// The transfer screen's note list, without widgets: every note except those
// of folders kept out of sync, in the order of the sort menu (menu type 5),
// read off the UI thread; the marked row.

#include "model/Data_Note.h"
#include "store/ports/BackupStore.h"

#include <QList>
#include <QObject>
#include <QString>

class TransportNoteList : public QObject {
    Q_OBJECT
public:
    // Keeps its own copy of the port.
    explicit TransportNoteList(const BackupStore& store, QObject* parent = nullptr);

    // Reads the list again (loaded() when it is there); the mark is cleared.
    void reload();
    const QList<Data_Note>& notes() const { return notes_; }
    bool isLoading() const { return loading_; }

    int listOrder() const { return listOrder_; }     // 0-4
    int listOrder2() const { return listOrder2_; }   // 0 ascending, 1 descending
    // The sort menu's row for an order (rows 0-4 are orders 0, 2, 1, 3, 4).
    static int sortRowOfOrder(int listOrder);
    // A row of the sort menu: 0-4 choose the order, 5 and 6 the direction.
    // False for any other row (nothing changes).
    bool chooseSortRow(int row);
    // The sort button's picture for an order.
    static QString sortIcon(int listOrder);

    int selectedRow() const { return selected_; }
    void select(int row);
    // The marked note's idx and title, or -1.
    int selectedNoteIdx() const;
    QString selectedTitle() const;

signals:
    void loaded();
    void selectionChanged();

private:
    BackupStore store_;
    QList<Data_Note> notes_;
    int listOrder_ = 0;
    int listOrder2_ = 0;
    int selected_ = -1;
    bool loading_ = false;
    quint64 generation_ = 0;
};
