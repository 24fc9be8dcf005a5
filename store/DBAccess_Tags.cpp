// Tags: the dictionaries, lookups, lists and the tag texts. The counting
// operations are in DBAccess_TagCounts.cpp.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/TagText.h"
#include "toolkit/text/FunctionText.h"

namespace {

// Answers questions about tags, from two dictionaries over taglist or from the tables themselves,
// and converts between the forms of tag text. tagDic_ leads from number to name and
// tagIdNoCaseDic_ from a name's key to the lowest idx. resetTagDic fills both, and
// loadTagDicIfNeeded calls it while tagDicLoaded_ is false, so it must come before a read of
// either. findTagRow and getTagFromIdx query taglist and are right even while the dictionaries are
// stale. Numbers are written with at least five digits: 7 becomes 00007, and 123456 keeps its six.
QString fiveDigits(int number)
{
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

// Reads by column name, so the query must select idx, tag and notecount, in whatever order.
Data_Tag tagFromRow(const DBStatement& st)
{
    Data_Tag tag;
    tag.setIdx(st.intNamed("idx"));
    tag.setName(st.textNamed("tag"));
    tag.setNoteCount(st.intNamed("notecount"));
    return tag;
}

// The dictionary answers as the store's lookup by name does: of several
// rows with one key, the lowest idx.
void keepLowestIdx(QHash<QString, int>& byKey, const QString& key, int idx)
{
    const auto it = byKey.constFind(key);
    if (it == byKey.cend() || idx < it.value())
        byKey.insert(key, idx);
}

} // namespace

void DBAccess::resetTagDic()
{
    QMutexLocker lock(&mutex_);
    tagDic_.clear();
    tagIdNoCaseDic_.clear();
    DBStatement st(db_, QStringLiteral("SELECT * FROM taglist ORDER BY tag COLLATE NOCASE ASC"));
    while (st.next()) {
        const QString name = st.textNamed("tag");
        // An empty result from tagDic_ is how the other methods recognise an unknown number, so a
        // nameless row must not get an entry.
        if (name.isEmpty())
            continue;
        const int idx = st.intNamed("idx");
        tagDic_.insert(idx, name);
        // The rows arrive sorted by name, not by idx, so the lowest number has to be picked by
        // comparison.
        keepLowestIdx(tagIdNoCaseDic_, TagText::nameKey(name), idx);
    }
    tagDicLoaded_ = true;
}

// One renamed row needs no re-read of the whole list; a dictionary not yet
// loaded is read on its first use anyway.
void DBAccess::renameInTagDic(int tagIdx, const QString& oldName, const QString& newName)
{
    if (!tagDicLoaded_)
        return;
    const QString oldKey = TagText::nameKey(oldName);
    // Nameless rows stay out, as a full read leaves them.
    if (newName.isEmpty())
        tagDic_.remove(tagIdx);
    else
        tagDic_.insert(tagIdx, newName);
    // The key moves only if it pointed to the renamed tag. If rows 4 and 9 share a key it belongs
    // to 4: renaming 4 hands it to 9, while renaming 9 leaves it alone.
    if (tagIdNoCaseDic_.value(oldKey) == tagIdx) {
        tagIdNoCaseDic_.remove(oldKey);
        // Another tag of the same key takes it over, as after a full read.
        for (auto it = tagDic_.cbegin(); it != tagDic_.cend(); ++it) {
            // The renamed tag is already in tagDic_ under its new name, which may have the same
            // key, so it is left out here and entered below.
            if (it.key() != tagIdx && TagText::nameKey(it.value()) == oldKey)
                keepLowestIdx(tagIdNoCaseDic_, oldKey, it.key());
        }
    }
    if (!newName.isEmpty())
        tagIdNoCaseDic_.insert(TagText::nameKey(newName), tagIdx);
}

void DBAccess::loadTagDicIfNeeded()
{
    QMutexLocker lock(&mutex_);
    if (!tagDicLoaded_)
        resetTagDic();
}

// An unknown number gives an empty string.
QString DBAccess::getTagFromId(int tagIdx)
{
    QMutexLocker lock(&mutex_);
    loadTagDicIfNeeded();
    return tagDic_.value(tagIdx);
}

// Gives 0 for an unknown name, where getTagIdFromName gives -1; the two results must not be tested
// alike.
int DBAccess::getIdFromTag(const QString& name)
{
    QMutexLocker lock(&mutex_);
    loadTagDicIfNeeded();
    return tagIdNoCaseDic_.value(TagText::nameKey(name), 0);
}

std::optional<Data_Tag> DBAccess::findTagRow(const QString& name)
{
    QMutexLocker lock(&mutex_);
    // An exact name (ASCII letters in any case), never a LIKE pattern.
    DBStatement st(db_, QStringLiteral("SELECT idx, tag, notecount FROM taglist WHERE tag = ? COLLATE NOCASE "
                                       "ORDER BY idx ASC LIMIT 1"));
    st.bindText(1, name);
    if (!st.next())
        return std::nullopt;
    return tagFromRow(st);
}

std::optional<Data_Tag> DBAccess::getTagIdx(const QString& name)
{
    return findTagRow(name);
}

// The tag's own row is left out, so changing only the case of its name does not count as a clash.
bool DBAccess::tagNameTakenByOther(const QString& name, int tagIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT 1 FROM taglist WHERE tag = ? COLLATE NOCASE AND idx != ? LIMIT 1"));
    st.bindText(1, name).bindInt(2, tagIdx);
    return st.next();
}

std::optional<Data_Tag> DBAccess::getTagFromIdx(int tagIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT idx, tag, notecount FROM taglist WHERE idx=?"));
    st.bindInt(1, tagIdx);
    if (!st.next())
        return std::nullopt;
    return tagFromRow(st);
}

// Asks the table, not the dictionary, so updateTagsByNoteIdx can rely on it after changing
// taglist.
int DBAccess::getTagIdFromName(const QString& name)
{
    const std::optional<Data_Tag> tag = findTagRow(name);
    return tag ? tag->idx() : -1;
}

// Nameless rows are included here, unlike in the overload for a folder.
QList<Data_Tag> DBAccess::getTagList()
{
    QMutexLocker lock(&mutex_);
    QList<Data_Tag> out;
    DBStatement st(db_, QStringLiteral("SELECT * FROM taglist ORDER BY tag COLLATE NOCASE ASC"));
    while (st.next())
        out.append(tagFromRow(st));
    return out;
}

QList<std::pair<QString, int>> DBAccess::getTagList(int folderIdx)
{
    QMutexLocker lock(&mutex_);
    QList<std::pair<QString, int>> out;
    // Folders 0 and -2 get the overall tags with their overall counts; any other number gets that
    // folder's rows and counts.
    const bool all = folderIdx == 0 || folderIdx == -2;
    DBStatement st(db_, all ? QStringLiteral("SELECT * FROM taglist ORDER BY tag COLLATE NOCASE ASC")
                            : QStringLiteral("SELECT * FROM foldertaglist WHERE folderidx=? ORDER BY tag COLLATE NOCASE ASC"));
    // Only the folder query has a placeholder to bind.
    if (!all)
        st.bindInt(1, folderIdx);
    while (st.next()) {
        const QString name = st.textNamed("tag");
        if (!name.isEmpty())
            out.append({name, st.intNamed("notecount")});
    }
    return out;
}

QString DBAccess::getTagIdsByNoteIdx(int noteIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT tagids FROM note WHERE idx=?"));
    st.bindInt(1, noteIdx);
    if (!st.next())
        return QString();
    const QString text = st.columnText(0);
    return text.isEmpty() ? QString() : text;
}

QString DBAccess::getTagStrByNoteIdx(int noteIdx)
{
    QMutexLocker lock(&mutex_);
    const QList<TagText::Pair> pairs = TagText::pairs(getTagIdsByNoteIdx(noteIdx));
    loadTagDicIfNeeded();
    QString out;
    for (int i = 0; i < pairs.size(); ++i) {
        const QString name = tagDic_.value(pairs[i].number);
        if (name.isEmpty())
            continue;
        // Tags 3 and 12 named Home and Work give "00003|Home|00012|Work". A number without a name
        // is left out.
        out += fiveDigits(pairs[i].number) + QLatin1Char('|') + name;
        if (i + 1 < pairs.size())
            out += QLatin1Char('|');
    }
    return out.isEmpty() ? QString() : out;
}

// The names come in the order of the note's numbers, without those the dictionary does not know.
QStringList DBAccess::getTagsFromNote(int noteIdx)
{
    QMutexLocker lock(&mutex_);
    const QList<int> numbers = TagText::numbers(getTagIdsByNoteIdx(noteIdx));
    loadTagDicIfNeeded();
    QStringList names;
    for (int number : numbers) {
        const QString name = tagDic_.value(number);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Works on the text alone, without the database. The numbers are compared as integers and the rest
// is written back in the stored form.
QString DBAccess::cutTagId(const QString& tags, int tagid)
{
    QList<int> kept;
    for (int number : TagText::numbers(tags)) {
        if (number != tagid)
            kept << number;
    }
    return TagText::storedForm(kept);
}

QList<Data_Note> DBAccess::findNotesWithTagIdx(int tagIdx)
{
    QMutexLocker lock(&mutex_);
    QList<Data_Note> out;
    // The LIKE only narrows the rows down (its pattern is digits alone); the
    // exact test is on the parsed numbers, so tag 100001 is not tag 1.
    DBStatement st(db_, QStringLiteral("SELECT idx,tagids FROM note WHERE tagids LIKE ?"));
    st.bindText(1, QLatin1Char('%') + fiveDigits(tagIdx) + QLatin1Char('%'));
    while (st.next()) {
        const QString tagids = st.textNamed("tagids");
        if (!TagText::containsNumber(tagids, tagIdx))
            continue;
        // Only idx and tags are filled in, which is enough for deleteTag. Such a note must not be
        // saved as a whole.
        Data_Note note;
        note.setIdx(st.intNamed("idx"));
        note.setTags(tagids);
        out.append(note);
    }
    return out;
}

QString DBAccess::getTagInfoStrFromTagsStr(const QString& names) const
{
    if (names.isEmpty())
        return QString();
    static const FunctionText text;
    QStringList pairs;
    // A comma ends a name, so no tag name can contain one in this form.
    for (const QString& raw : names.split(QLatin1Char(','))) {
        const QString name = text.cleanupString(raw);
        // An empty name would store a tag number 0 that stands for nothing.
        if (!name.isEmpty())
            pairs << QStringLiteral("00000|") + name;
    }
    return pairs.isEmpty() ? QString() : pairs.join(QLatin1Char('|'));
}

// The names come from the dictionary by number; a name written in the text itself is not used, and
// a pair with an unknown number drops out.
QString DBAccess::getTagsStrFromTagInfoStr(const QString& tags)
{
    if (tags.isEmpty())
        return QString();
    QMutexLocker lock(&mutex_);
    loadTagDicIfNeeded();
    QStringList names;
    for (const TagText::Pair& pair : TagText::pairs(tags)) {
        const QString name = tagDic_.value(pair.number);
        if (!name.isEmpty())
            names << name;
    }
    return names.isEmpty() ? QString() : names.join(QLatin1Char(','));
}
