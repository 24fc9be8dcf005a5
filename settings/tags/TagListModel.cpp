#include "settings/tags/TagListModel.h"

#include "platform/core/NotificationCenter.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/StoreWriter.h"

#include <QObject>

namespace {

void postAutoSync()
{
    NotificationCenter::defaultCenter().postNotification(TagListModel::kAutoSyncNotice);
}

} // namespace

TagListModel::TagListModel() : context_(std::make_unique<QObject>()) {}

TagListModel::~TagListModel() = default;

void TagListModel::load()
{
    tags_ = gDBAccess->getTagList();
}

TagListModel::Rename TagListModel::rename(int row, const QString& text)
{
    if (row < 0 || row >= tags_.size())
        return Rename::Failed;
    const Data_Tag tag = tags_[row];
    if (text == tag.name())
        return Rename::Unchanged;
    Rename outcome = Rename::Renamed;
    if (text.trimmed().isEmpty()) {
        outcome = Rename::Blank;
    } else if (text.contains(QLatin1Char('|')) || text.contains(QLatin1Char(','))) {
        outcome = Rename::Separator;
    } else {
        // The tag itself is left out, so a change of its own letter case goes through.
        if (gDBAccess->tagNameTakenByOther(text, tag.idx()))
            outcome = Rename::Taken;
    }
    if (outcome == Rename::Renamed) {
        if (gDBAccess->renameTagFromLocal(tag.idx(), text))
            postAutoSync();
        else
            outcome = Rename::Failed;
    }
    load();
    return outcome;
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
            const bool ok = StoreWriter::inTransaction(db, [&] {
                // The delete reports no result: any statement of it failing refuses it whole.
                const StoreErrorCheck check;
                db.deleteTag(name, true, false);
                return !check.failed();
            });
            if (ok)
                db.requestCompaction();   // compacted at close, not while the user waits
            return ok;
        },
        [this, idx = tag.idx(), done = std::move(done)](bool ok) {
            --writesPending_;
            if (ok) {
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
