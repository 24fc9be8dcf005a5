#pragma once
// The Drive export's list without widgets: every note (folder 0) in the
// store's order listOrder / listOrder2, notes of locked folders included and
// notes of folders that do not sync left out, read off the UI thread; the
// ticks, cleared by every reload.

#include "model/Data_Note.h"
#include "store/ports/DriveStore.h"

#include <QList>
#include <QObject>
#include <QString>

class DriveExportList : public QObject {
    Q_OBJECT
public:
    explicit DriveExportList(DriveStore store, QObject* parent = nullptr);

    // Reads the list again; loaded() when it is there. Every tick is cleared.
    void reload();
    bool isLoading() const { return loading_; }
    const QList<Data_Note>& notes() const { return notes_; }

    int listOrder() const { return listOrder_; }     // the store's order 0-4
    int listOrder2() const { return listOrder2_; }   // 0 or 1
    void setOrder(int listOrder, int listOrder2);

    bool isTicked(int row) const;
    void flipTick(int row);
    int tickedCount() const;
    // The ticked notes in list order.
    QList<Data_Note> tickedNotes() const;

signals:
    void loaded();
    void ticksChanged();

private:
    DriveStore store_;
    QList<Data_Note> notes_;
    QList<bool> ticks_;
    int listOrder_ = 0;
    int listOrder2_ = 0;
    bool loading_ = false;
    quint64 generation_ = 0;
};
