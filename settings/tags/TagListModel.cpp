#include "settings/tags/TagListModel.h"

#include "platform/core/NotificationCenter.h"
#include "store/DBAccess.h"

namespace {

void postAutoSync()
{
    NotificationCenter::defaultCenter().postNotification(TagListModel::kAutoSyncNotice);
}

} // namespace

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

bool TagListModel::deleteTag(int row)
{
    if (row < 0 || row >= tags_.size())
        return false;
    const Data_Tag tag = tags_[row];
    if (!gDBAccess->beginTransaction())
        return false;
    gDBAccess->deleteTag(tag.name(), true, false);
    if (!gDBAccess->endTransaction()) {
        load();
        return false;
    }
    tags_.removeAt(row);
    gDBAccess->requestCompaction();   // compacted at close, not while the user waits
    postAutoSync();
    return true;
}
