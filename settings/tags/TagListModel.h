#pragma once
// The rules of the tag list over the store: the tags with their note counts,
// the rename (with the name checks) and the delete (one transaction followed
// by a compaction). Each change asks for an automatic sync. No widgets.

#include "model/Data_Tag.h"

#include <QList>
#include <QString>

class TagListModel {
public:
    // Reads the store's tags (sorted by name without regard to case).
    void load();
    const QList<Data_Tag>& tags() const { return tags_; }
    int count() const { return int(tags_.size()); }

    enum class Rename {
        Unchanged,      // the text is the tag's name: nothing happens
        Renamed,
        Taken,          // another tag has this name (ASCII letter case aside)
        Blank,          // empty or only blanks
        Separator,      // holds "|" or ",", which the stored tag texts use
        Failed,         // the store refused
    };
    // Renames the tag of that row; re-reads the list after a changed text.
    Rename rename(int row, const QString& text);
    // The text key of the message for a refused rename; empty when none.
    static QString refusalKey(Rename outcome);

    // Deletes the tag of that row from the store and every note; false when
    // the store refused (nothing changes then).
    bool deleteTag(int row);

    static inline const QString kAutoSyncNotice = QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT");

private:
    QList<Data_Tag> tags_;
};
