// The dashboard's text pad: memo row 0 of the template database.

#include "store/DBAccess.h"

#include "store/DBStatement.h"

// Reads only the fonts; the text comes separately from getMemoTextByIdx. Without a row, the
// returned note has none of its fields set here.
Data_Note DBAccess::getMemoWithIdx(int idx)
{
    QMutexLocker lock(&mutex_);
    Data_Note memo;
    DBStatement st(db_, QStringLiteral("SELECT fontidx,fontsize FROM memo WHERE idx=?"));
    st.bindInt(1, idx);
    if (st.next()) {
        memo.setIdx(idx);
        memo.setFontidx(st.intNamed("fontidx"));
        memo.setFontsize(st.intNamed("fontsize"));
    }
    return memo;
}

QString DBAccess::getMemoTextByIdx(int idx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT text FROM memo WHERE idx=?"));
    st.bindInt(1, idx);
    if (!st.next() || st.columnIsNull(0))
        return QString();
    const QString text = st.columnText(0);
    // Empty text leaves as a non-null string, so isNull() marks only a missing row or a NULL
    // column.
    return text.isNull() ? QStringLiteral("") : text;
}

bool DBAccess::updateMemoWithIdx(int idx, const Data_Note& fonts, const QString& text)
{
    QMutexLocker lock(&mutex_);
    // SQLite counts an UPDATE that matches no row as success, so the row must exist first;
    // ensureMemoRow creates it.
    DBStatement st(db_, QStringLiteral("UPDATE memo SET text=?,fontidx=?,fontsize=? WHERE idx=?"));
    st.bindText(1, text).bindInt(2, fonts.fontidx()).bindInt(3, fonts.fontsize()).bindInt(4, idx);
    return st.run();
}

bool DBAccess::ensureMemoRow(int idx, const Data_Note& fonts)
{
    QMutexLocker lock(&mutex_);
    // On a key conflict OR IGNORE keeps the stored text and fonts; the fonts passed only seed a
    // new row.
    DBStatement st(db_, QStringLiteral(
        "INSERT OR IGNORE INTO memo (idx,text,fontidx,fontsize) VALUES (?,'',?,?)"));
    st.bindInt(1, idx).bindInt(2, fonts.fontidx()).bindInt(3, fonts.fontsize());
    return st.run();
}
