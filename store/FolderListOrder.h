#pragma once
// The order numbers a move in the folder list editor writes. The editor lists
// the folders by order number, leaving out the calendar and reminder-list
// folders the user has hidden. A move puts the moved folder at the target's
// place and the listed folders between shift by one; it changes the numbers
// of those folders only. Hidden folders keep theirs, and no number is given
// twice. Pure: the store reads the folders and writes the changes.

#include <QList>

class FolderListOrder {
public:
    struct Folder {
        int idx = 0;
        int orderidx = 0;
        bool hidden = false;   // a hidden mirror folder: not listed
    };
    struct Change {
        int idx = 0;
        int orderidx = 0;
        bool operator==(const Change&) const = default;
    };

    // The stored folders, by order number (then idx, as the list shows ties).
    explicit FolderListOrder(QList<Folder> folders);

    // The listed folders' idx, in the order the list shows them.
    QList<int> listed() const;
    // The listed folder `movedIdx` put at the place of the listed folder
    // `targetIdx`: the new numbers of the folders that change. Empty when
    // they are the same folder or either is not listed.
    QList<Change> move(int movedIdx, int targetIdx) const;

private:
    QList<Folder> folders_;
};
