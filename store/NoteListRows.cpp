/*
 * Runs note statements and turns their rows into Data_Note values, leaving out rows whose folder
 * fails the reader's locked or sync test. readList takes columns by position and fits the
 * statements of NoteListQuery; readFull finds them by name and accepts a result that lacks some.
 * Both use the same two caches, one verdict per folder idx and one blank note per kind.
 * learnFolders fills the verdicts in advance, after which keep asks the store for no more folders.
 */
#include "store/NoteListRows.h"

#include "store/DBStatement.h"
#include "store/NoteListQuery.h"

namespace NoteListRows {

namespace {

// A column below 0 is one the result lacks; it gives no date, just as NULL does.
NoteDate dateAt(const DBStatement& st, int col)
{
    if (col < 0 || st.columnIsNull(col))
        return std::nullopt;
    return st.columnDouble(col);
}

} // namespace

// A folder that was not found counts as unlocked but also as not synced: its notes pass the locked
// test and fail the sync test.
bool Reader::decide(const DBAccess::FolderRef& folder) const
{
    if (dropLocked_ && folder && folder->lock())
        return false;
    if (dropNotSynced_ && (!folder || !folder->sync()))
        return false;
    return true;
}

void Reader::learnFolders()
{
    const QList<DBAccess::FolderRef> folders = db_.getFolderList();
    for (const DBAccess::FolderRef& f : folders)
        keepByFolder_.insert(f->idx(), decide(f));
    // The root views are fetched one by one and filed under their negative idx, beside the
    // verdicts of the folder list.
    for (int root : {-1, -2, -3})
        keepByFolder_.insert(root, decide(db_.getRootFolder(root)));
    // From here on an idx without a verdict is judged as a missing folder. Verdicts are not
    // renewed, so a later change to a folder's lock or sync goes unseen by this reader.
    learned_ = true;
}

bool Reader::keep(int folderidx)
{
    // With neither test set, each row passes without a folder lookup.
    if (!dropLocked_ && !dropNotSynced_)
        return true;
    auto it = keepByFolder_.constFind(folderidx);
    if (it != keepByFolder_.cend())
        return it.value();
    // Folders are looked up in the cache once per statement, not once per row.
    const bool result = decide(learned_ ? DBAccess::FolderRef() : db_.getFolderFromDic(folderidx));
    keepByFolder_.insert(folderidx, result);
    return result;
}

Data_Note Reader::blank(int kind)
{
    // The kind is set by name once per kind; later rows start from a copy of the cached note.
    auto it = blankByKind_.constFind(kind);
    if (it != blankByKind_.cend())
        return it.value();
    Data_Note n;
    n.setValueForName(QStringLiteral("notetype"), QString::number(kind));
    blankByKind_.insert(kind, n);
    return n;
}

QList<Data_Note> Reader::readList(const QString& sql, const QStringList& binds, bool withSummary, int listviewmode)
{
    QList<Data_Note> out;
    // A connection given to the reader takes the place of the store's own handle here; readFull
    // uses the store's handle in either case.
    DBStatement st(connection_ ? connection_ : db_.handle(), sql);
    // An invalid statement gives the same empty list as a query without rows.
    if (!st.isValid())
        return out;
    // SQLite numbers parameters from 1, so binds.at(0) goes to the first "?".
    for (int i = 0; i < binds.size(); ++i)
        st.bindText(i + 1, binds.at(i));
    // createdate is column k and notetype k + 2, so 10 and 12 with the pair, 8 and 10 without. If
    // withSummary disagrees with the statement, every field from column 8 on is read from the
    // wrong place.
    const int k = withSummary ? 10 : 8;   // first column after the optional pair
    while (st.next()) {
        const int folderidx = st.columnInt(1);
        // Tested before the note is built, so a dropped row costs only one column read.
        if (!keep(folderidx))
            continue;
        // Built in place: a note is large, and a long list holds many.
        Data_Note& n = out.emplaceBack(blank(st.columnInt(k + 2)));
        n.setIdx(st.columnInt(0));
        n.setFolderidx(folderidx);
        n.setRegdate(dateAt(st, 2));
        const QString title = st.columnText(3);
        n.setTitle(title);
        n.setFontidx(st.columnInt(4));
        n.setFontsize(st.columnInt(5));
        n.setBgidx(st.columnInt(6));
        n.setSettitle(st.columnInt(7));
        if (withSummary) {
            // NULL becomes a null string, for which listSummary gives nothing, and the note keeps
            // the summary of its blank.
            const QString stored = st.columnIsNull(8) ? QString() : st.columnText(8);
            if (auto s = NoteListQuery::listSummary(stored, title, listviewmode))
                n.setSummary(*s);
            n.setExtraint2(st.columnInt(9));
        }
        n.setCreatedate(dateAt(st, k));
        n.setDuedate(dateAt(st, k + 1));
        n.setPriority(st.columnInt(k + 3));
        n.setChecked(st.columnInt(k + 4));
        n.setStatus(st.columnInt(k + 5));
        n.setNodate(st.columnInt(k + 6));
        n.setHtml(st.columnInt(k + 7));
        n.setRepeatmode(st.columnInt(k + 8));
        n.setAlarm(st.columnInt(k + 9) == 1);
        n.setExtraint1(st.columnInt(k + 10));
    }
    return out;
}

QList<Data_Note> Reader::readFull(const QString& sql)
{
    QList<Data_Note> out;
    DBStatement st(db_.handle(), sql);
    if (!st.isValid())
        return out;
    // Names are resolved once, ahead of the loop, instead of for each row.
    const int cIdx = st.columnIndex("idx"), cFolder = st.columnIndex("folderidx"),
              cReg = st.columnIndex("regdate"), cTitle = st.columnIndex("title"),
              cFontidx = st.columnIndex("fontidx"), cFontsize = st.columnIndex("fontsize"),
              cBg = st.columnIndex("bgidx"), cSettitle = st.columnIndex("settitle"),
              cSummary = st.columnIndex("summary"), cCreate = st.columnIndex("createdate"),
              cDue = st.columnIndex("duedate"), cType = st.columnIndex("notetype"),
              cPriority = st.columnIndex("priority"), cChecked = st.columnIndex("checked"),
              cStatus = st.columnIndex("status"), cNodate = st.columnIndex("nodate"),
              cEditlock = st.columnIndex("editlock"), cHtml = st.columnIndex("html"),
              cRepeat = st.columnIndex("repeatmode"), cUnit = st.columnIndex("repeatunit"),
              cCount = st.columnIndex("repeatcount"), cAlarm = st.columnIndex("alarm"),
              cAlarmUnit = st.columnIndex("alarmvalunit"), cAlarmCount = st.columnIndex("alarmvalcount"),
              cTags = st.columnIndex("tagids"), cX1 = st.columnIndex("extraint1"),
              cX2 = st.columnIndex("extraint2"), cX3 = st.columnIndex("extraint3"),
              cText3 = st.columnIndex("extratext3"), cEvery = st.columnIndex("alarmeveryday");
    int cDays[7];
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    for (int d = 0; d < 7; ++d)
        cDays[d] = st.columnIndex(QByteArray("repeatdayofweek" + QByteArray::number(d)).constData());
    // A missing column reads as 0 or as a null string. Without notetype each row is thus of kind
    // 0, and without folderidx it is judged as folder 0.
    auto intAt = [&st](int col) { return col < 0 ? 0 : st.columnInt(col); };
    auto textAt = [&st](int col) { return col < 0 || st.columnIsNull(col) ? QString() : st.columnText(col); };

    while (st.next()) {
        const int folderidx = intAt(cFolder);
        if (!keep(folderidx))
            continue;
        Data_Note n = blank(intAt(cType));
        n.setIdx(intAt(cIdx));
        n.setFolderidx(folderidx);
        n.setRegdate(dateAt(st, cReg));
        n.setTitle(textAt(cTitle));
        n.setFontidx(intAt(cFontidx));
        n.setFontsize(intAt(cFontsize));
        n.setBgidx(intAt(cBg));
        n.setSettitle(intAt(cSettitle));
        // The stored summary is taken as it stands, without the view mode rules of listSummary.
        n.setSummary(textAt(cSummary));
        n.setCreatedate(dateAt(st, cCreate));
        n.setDuedate(dateAt(st, cDue));
        n.setPriority(intAt(cPriority));
        n.setChecked(intAt(cChecked));
        n.setStatus(intAt(cStatus));
        n.setNodate(intAt(cNodate));
        n.setEditlock(intAt(cEditlock));
        n.setHtml(intAt(cHtml));
        n.setRepeatmode(intAt(cRepeat));
        // Any value but 0 switches a weekday on, whereas the alarm needs exactly 1.
        for (int d = 0; d < 7; ++d)
            n.setRepeatdayofweek(d, intAt(cDays[d]) != 0);
        n.setRepeatunit(intAt(cUnit));
        n.setRepeatcount(intAt(cCount));
        n.setAlarm(intAt(cAlarm) == 1);
        n.setAlarmvalunit(intAt(cAlarmUnit));
        n.setAlarmvalcount(intAt(cAlarmCount));
        n.setExtraint1(intAt(cX1));
        n.setExtraint2(intAt(cX2));
        n.setExtraint3(intAt(cX3));
        n.setAlarmeveryday(intAt(cEvery));
        const QString tags = textAt(cTags);
        // Tags and extratext3 are set only when there is text; otherwise the values of the blank
        // note remain.
        if (!tags.isEmpty())
            n.setTags(tags);
        const QString text3 = textAt(cText3);
        if (!text3.isEmpty())
            n.setExtratext3(text3);
        out.append(std::move(n));
    }
    return out;
}

} // namespace NoteListRows
