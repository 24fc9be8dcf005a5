#pragma once
// The q parameters of files.list and files.get the sync sends, exactly as the
// service expects them (note the two blanks before "and" after "in parents").
//
// Every value is escaped (a backslash before each "\" and "'") so that a
// title or id holding a quote is matched literally and never changes the
// query's meaning.
//
// A null QString stands for "not given"; an empty one is a given, empty value.

#include <QString>

namespace DriveQuery {

// value with "\" and "'" escaped for a quoted q literal.
QString escape(const QString& value);

// Added to files.get of one id: "trashed=true" or "trashed=false".
QString byIdTrashed(bool trashed);
// A folder's children that are not in the trash.
QString childrenOf(const QString& parentId);
// Title search; the clauses for title and parent appear when they are given
// (not null), an empty string included.
QString titleSearch(const QString& title, bool trashed, const QString& mimeType, const QString& parentId);
// Full-text search; with no text (null) the title search without a title.
QString textSearch(const QString& text, bool trashed, const QString& mimeType, const QString& parentId);
// Every folder that is not in the trash.
QString allFolders();
// Files of one type not in the trash, inside folderId when it is not empty.
QString filesOfType(const QString& mimeType, const QString& folderId);

} // namespace DriveQuery
