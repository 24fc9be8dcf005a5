/*
 * Composes the search expressions for Drive listings from fixed templates. Outside values pass
 * through escape before they are put between quotes, and the trash state is written as a bare
 * word.
 */
#include "drive/rules/DriveQueryStrings.h"

namespace DriveQuery {

namespace {

QString boolWord(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString escape(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    // One pass over the input, so an added backslash is not escaped again: it's becomes it\'s, and
    // a\b becomes a\\b.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString byIdTrashed(bool trashed)
{
    return QStringLiteral("trashed=") + boolWord(trashed);
}

QString childrenOf(const QString& parentId)
{
    return QStringLiteral("'%1' in parents  and trashed=false").arg(escape(parentId));
}

QString titleSearch(const QString& title, bool trashed, const QString& mimeType, const QString& parentId)
{
    const QString t = escape(title), p = escape(parentId), m = escape(mimeType), tr = boolWord(trashed);
    // The arg call with several strings fills all places in one pass, so a title such as "50%2" is
    // not taken for a placeholder; chained single calls would replace inside it.
    if (!title.isNull() && !parentId.isNull())
        return QStringLiteral("title = '%1' and '%2' in parents  and trashed=%3 and mimeType = '%4'").arg(t, p, tr, m);
    if (!parentId.isNull())
        return QStringLiteral("'%1' in parents  and trashed=%2 and mimeType = '%3'").arg(p, tr, m);
    // With title "it's", a null parent, trashed false and text/plain this gives: title = 'it\'s'
    // and trashed=false and mimeType = 'text/plain'.
    if (!title.isNull())
        return QStringLiteral("title = '%1' and trashed=%2 and mimeType = '%3'").arg(t, tr, m);
    return QStringLiteral("trashed=%1 and mimeType = '%2'").arg(tr, m);
}

QString textSearch(const QString& text, bool trashed, const QString& mimeType, const QString& parentId)
{
    // The null QString passed as title drops the title clause, leaving parent, trash state and
    // type.
    if (text.isNull())
        return titleSearch(QString(), trashed, mimeType, parentId);
    const QString t = escape(text), p = escape(parentId), m = escape(mimeType), tr = boolWord(trashed);
    if (!parentId.isNull())
        return QStringLiteral("fullText contains '%1' and '%2' in parents  and trashed=%3 and mimeType = '%4'")
            .arg(t, p, tr, m);
    return QStringLiteral("fullText contains '%1' and trashed=%2 and mimeType = '%3'").arg(t, tr, m);
}

QString allFolders()
{
    return QStringLiteral("mimeType = 'application/vnd.google-apps.folder' and trashed=false");
}

QString filesOfType(const QString& mimeType, const QString& folderId)
{
    // Tested for empty, not null as in the searches above, so an empty folderId means no folder
    // limit.
    if (!folderId.isEmpty())
        return QStringLiteral("mimeType = '%1' and trashed=false and '%2' in parents").arg(escape(mimeType), escape(folderId));
    return QStringLiteral("mimeType = '%1' and trashed=false").arg(escape(mimeType));
}

} // namespace DriveQuery
