#pragma once
// The rules of the tag list over the store: the tags with their note counts,
// the rename (with the name checks) and the delete (one transaction followed
// by a compaction). Each change asks for an automatic sync. No widgets.
//
// The rename and the delete run on the store's writer; their results come
// back on the UI thread while the model lives.

#include "model/Data_Tag.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

class TagListModel {
public:
    TagListModel();
    ~TagListModel();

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
    // Renames the tag of that row. Unchanged, Blank and Separator are
    // answered at once; otherwise the name check and the rename run on the
    // store's writer in one transaction and done comes back on the UI thread,
    // after the list was read again (Renamed also asks for a sync). False
    // (and no done) for a row out of range.
    bool rename(int row, const QString& text, std::function<void(Rename)> done);
    // The text key of the message for a refused rename; empty when none.
    static QString refusalKey(Rename outcome);

    // Asks for the delete of the tag of that row from the store and every
    // note, one transaction. Once stored: the row goes, an automatic sync is
    // asked for, then done(true). Refused: nothing changes in the store, the
    // list is read again, then done(false). False (and no done) for a row
    // out of range.
    bool deleteTag(int row, std::function<void(bool ok)> done);
    // Renames and deletes asked for and not finished yet.
    int writesPending() const { return writesPending_; }

    static inline const QString kAutoSyncNotice = QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT");

private:
    QList<Data_Tag> tags_;
    std::unique_ptr<QObject> context_;   // results come back while it lives
    int writesPending_ = 0;
};
