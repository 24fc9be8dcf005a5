/*
 * Keeps an in-memory list of tags and changes the store through jobs on the store writer. A
 * delete, or a rename that passes the name checks, copies what it needs from the row and runs in a
 * transaction; its result handler brings the list up to date before calling `done`, so a caller
 * reading tags() there sees the new state. writesPending_ goes up at submission and down at the
 * start of the handler.
 */
#include "settings/tags/TagListModel.h"

#include "platform/core/NotificationCenter.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/StoreWriter.h"

#include <QObject>

#include <optional>

namespace {

void postAutoSync()
{
    NotificationCenter::defaultCenter().postNotification(TagListModel::kAutoSyncNotice);
}

} // namespace

TagListModel::TagListModel() : context_(std::make_unique<QObject>()) {}

// Defined here because destroying the unique_ptr needs the complete QObject, which the header only
// declares.
TagListModel::~TagListModel() = default;

void TagListModel::load()
{
    tags_ = gDBAccess->getTagList();
}

bool TagListModel::rename(int row, const QString& text, std::function<void(Rename)> done)
{
    if (row < 0 || row >= tags_.size())
        return false;
    const Data_Tag tag = tags_[row];
    std::optional<Rename> now;
    // The exact match comes first, so keeping a name is never refused by the later checks. Only
    // the blank check trims: "Work " for the tag "Work" is a change and goes to the store with its
    // space.
    if (text == tag.name())
        now = Rename::Unchanged;
    else if (text.trimmed().isEmpty())
        now = Rename::Blank;
    else if (text.contains(QLatin1Char('|')) || text.contains(QLatin1Char(',')))
        now = Rename::Separator;
    if (now) {
        if (*now != Rename::Unchanged)
            load();
        done(*now);
        return true;
    }
    ++writesPending_;
    StoreWriter::shared().submit<int>(
        context_.get(),
        [idx = tag.idx(), text](DBAccess& db) {
            Rename outcome = Rename::Failed;
            const bool ok = StoreWriter::inTransaction(db, [&] {
                // The tag itself is left out, so a change of its own letter case goes through.
                if (db.tagNameTakenByOther(text, idx)) {
                    outcome = Rename::Taken;
                    return false;
                }
                outcome = db.renameTagFromLocal(idx, text) ? Rename::Renamed : Rename::Failed;
                return outcome == Rename::Renamed;
            });
            // The body succeeded but the transaction did not, so the rename must not be reported
            // as done or trigger a sync.
            if (outcome == Rename::Renamed && !ok) {
                outcome = Rename::Failed;
                db.resetTagDic();   // the names were renamed in the dictionaries too
            }
            // Never Unchanged, whose value is 0, so the handler can take a 0 to mean that this job
            // gave no result.
            return int(outcome);
        },
        [this, done = std::move(done)](int result) {
            --writesPending_;
            // No store: the rename did not happen.
            const Rename outcome = result == int(Rename::Unchanged) ? Rename::Failed : Rename(result);
            if (outcome == Rename::Renamed)
                postAutoSync();
            load();
            if (done)
                done(outcome);
        });
    return true;
}

QString TagListModel::refusalKey(Rename outcome)
{
    switch (outcome) {
    case Rename::Taken: return QStringLiteral("116_03");
    case Rename::Blank: return QStringLiteral("tag_rename_blank");
    case Rename::Separator: return QStringLiteral("tag_rename_separator");
    case Rename::Failed: return QStringLiteral("tag_rename_failed");
    case Rename::Unchanged:
    case Rename::Renamed: break;
    }
    return {};
}

bool TagListModel::deleteTag(int row, std::function<void(bool ok)> done)
{
    if (row < 0 || row >= tags_.size())
        return false;
    const Data_Tag tag = tags_[row];
    ++writesPending_;
    StoreWriter::shared().submit<bool>(
        context_.get(),
        [name = tag.name()](DBAccess& db) {
            const bool ok = StoreWriter::inTransaction(db, [&] { return db.deleteTag(name, true, false); });
            if (ok)
                db.requestCompaction();   // compacted at close, not while the user waits
            return ok;
        },
        [this, idx = tag.idx(), done = std::move(done)](bool ok) {
            --writesPending_;
            if (ok) {
                // Matched by idx because the list may have been read again, and its rows shifted,
                // since the delete was asked for.
                tags_.removeIf([idx](const Data_Tag& t) { return t.idx() == idx; });
                postAutoSync();
            } else {
                load();
            }
            if (done)
                done(ok);
        });
    return true;
}
