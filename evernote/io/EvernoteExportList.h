#pragma once
// The list of the note-service export, without widgets: every note of the
// store but those of folders that do not sync (locked folders' notes are
// listed), in one of the store's list orders, with ticks.

#include "model/Data_Note.h"
#include "sync/settingsmodel/RowTicks.h"

#include <QList>
#include <QString>

#include <vector>

class DBAccess;

class EvernoteExportList {
public:
    // The store's notes in an order (0 edited, 1 title, 2 created, 3 due
    // date, 4 priority) and direction. Any thread.
    static QList<Data_Note> load(DBAccess& store, int listOrder, int listOrder2);

    // Shows notes; every tick is cleared.
    void setNotes(QList<Data_Note> notes);
    int count() const { return int(notes_.size()); }
    const Data_Note& note(int row) const { return notes_.at(row); }

    bool isTicked(int row) const;
    void flipTick(int row);
    int tickedCount() const;
    bool canExport() const { return tickedCount() > 0; }
    // The ticked notes' idx in list order.
    std::vector<int> tickedIdx() const;

    // "list_image.png" for a note with pictures or checkboxes, else "list.png".
    QString rowImage(int row) const;

    int listOrder = 0;
    int listOrder2 = 0;

private:
    QList<Data_Note> notes_;
    RowTicks ticks_;
};
