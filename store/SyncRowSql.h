#pragma once
// Helpers shared by the sync bookkeeping files of the store: table names by
// service code, the column lists read and the row readers.

#include "store/DBStatement.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncTag.h"
#include "store/SyncBits.h"

#include <QString>

namespace SyncRowSql {

// The folder / note table of a service; empty for any other code.
inline QString folderTable(int syncsite)
{
    if (syncsite == SyncSite::Drive)
        return QStringLiteral("syncfolder_google");
    if (syncsite == SyncSite::NoteService)
        return QStringLiteral("syncfolder_ever");
    return {};
}

inline QString noteTable(int syncsite)
{
    if (syncsite == SyncSite::Drive)
        return QStringLiteral("syncnote_google");
    if (syncsite == SyncSite::NoteService)
        return QStringLiteral("syncnote_ever");
    return {};
}

inline const char* const kFolderColumns =
    "idx, servfolderid, localfolderid, servupdate, localupdate, belocalupdated, beservupdated, dosync, useridx";
inline const char* const kNoteColumns =
    "idx, servnoteid, localnoteid, servupdate, localupdate, servparentfid, localparentfid, belocalupdated, "
    "beservupdated, useridx";
inline const char* const kTagColumns =
    "idx, name, servtagid, localtagid, servupdate, localupdate, belocalupdated, beservupdated, useridx";

// Rows read by the column lists above (NULL texts read as empty, NULL
// numbers as 0; a NULL localtagid reads as -1).
inline Data_SyncFolder readFolder(const DBStatement& st)
{
    Data_SyncFolder f;
    f.setIdx(st.columnInt(0));
    f.setServfolderid(st.columnText(1));
    f.setLocalfolderid(st.columnInt(2));
    f.setServupdate(st.columnDouble(3));
    f.setLocalupdate(st.columnDouble(4));
    f.setBeLUpdated(st.columnInt(5));
    f.setBeSUpdated(st.columnInt(6));
    f.setDosync(st.columnInt(7) != 0);
    f.setUseridx(st.columnInt(8));
    return f;
}

inline Data_SyncNote readNote(const DBStatement& st)
{
    Data_SyncNote n;
    n.setIdx(st.columnInt(0));
    n.setServnoteid(st.columnText(1));
    n.setLocalnoteid(st.columnInt(2));
    n.setServupdate(st.columnDouble(3));
    n.setLocalupdate(st.columnDouble(4));
    n.setServparentfid(st.columnText(5));
    n.setLocalparentfid(st.columnInt(6));
    n.setBeLUpdated(st.columnInt(7));
    n.setBeSUpdated(st.columnInt(8));
    n.setUseridx(st.columnInt(9));
    return n;
}

inline Data_SyncTag readTag(const DBStatement& st)
{
    Data_SyncTag t;
    t.setIdx(st.columnInt(0));
    t.setName(st.columnText(1));
    t.setServtagid(st.columnText(2));
    t.setLocaltagid(st.columnIsNull(3) ? -1 : st.columnInt(3));
    t.setServupdate(st.columnDouble(4));
    t.setLocalupdate(st.columnDouble(5));
    t.setBeLUpdated(st.columnInt(6));
    t.setBeSUpdated(st.columnInt(7));
    t.setUseridx(st.columnInt(8));
    return t;
}

// A text for "LIKE ? ESCAPE '\'" that matches only itself (ignoring ASCII case).
inline QString likeLiteral(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}

} // namespace SyncRowSql
