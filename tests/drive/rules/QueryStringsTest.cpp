// The q strings the sync sends, character for character.

#include "drive/rules/DriveQueryStrings.h"

#include <gtest/gtest.h>

namespace {

// Compares the string from each DriveQuery builder with a literal, without any request being sent.
// One table covers the forms a query can take, with each clause present or left out, and a second
// test covers the escaping by itself. The two types are spelled out here, so the expected strings
// rest on nothing but this text.
const QString kFolder = QStringLiteral("application/vnd.google-apps.folder");
const QString kDoc = QStringLiteral("application/vnd.google-apps.document");

struct QCase {
    const char* name;
    // Built while the table is initialised, so the builders have all run before the first
    // comparison.
    QString q;
    const char* expected;
};

} // namespace

TEST(DriveQueryStrings, TableOfEveryForm)
{
    // Null and empty differ in the searches: titleSearch drops the parent clause for a null id but
    // writes '' in parents for an empty one. filesOfType treats both alike and drops the clause.
    const QString none;                  // not given
    const QString empty = QStringLiteral(""); // given, empty
    // Two clause orders occur. The searches put title or text first, then parent, trash state and
    // type; allFolders and filesOfType start with the type. The doubled blank stands after "in
    // parents" where another clause follows, so filesOfType, which ends with the parent, has none.
    const QCase cases[] = {
        {"fetch by id, not trashed", DriveQuery::byIdTrashed(false), "trashed=false"},
        {"fetch by id, trashed", DriveQuery::byIdTrashed(true), "trashed=true"},
        {"children: two blanks before and", DriveQuery::childrenOf("F1"), "'F1' in parents  and trashed=false"},
        {"title only", DriveQuery::titleSearch("Velvet Quilo", false, kFolder, none),
         "title = 'Velvet Quilo' and trashed=false and mimeType = 'application/vnd.google-apps.folder'"},
        {"title and parent", DriveQuery::titleSearch("Work", true, kDoc, "P"),
         "title = 'Work' and 'P' in parents  and trashed=true and mimeType = 'application/vnd.google-apps.document'"},
        {"empty parent keeps its clause", DriveQuery::titleSearch("Work", false, kDoc, empty),
         "title = 'Work' and '' in parents  and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"parent only", DriveQuery::titleSearch(none, false, kDoc, "P"),
         "'P' in parents  and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"neither", DriveQuery::titleSearch(none, false, kDoc, none),
         "trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"text search without text or parent", DriveQuery::textSearch(none, false, kDoc, none),
         "trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"text search without text, with parent", DriveQuery::textSearch(none, false, kDoc, "P"),
         "'P' in parents  and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"text and parent", DriveQuery::textSearch("milk", false, kDoc, "P"),
         "fullText contains 'milk' and 'P' in parents  and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"text only", DriveQuery::textSearch("milk", true, kDoc, none),
         "fullText contains 'milk' and trashed=true and mimeType = 'application/vnd.google-apps.document'"},
        {"all folders", DriveQuery::allFolders(),
         "mimeType = 'application/vnd.google-apps.folder' and trashed=false"},
        {"files of a type in a folder", DriveQuery::filesOfType(kDoc, "F"),
         "mimeType = 'application/vnd.google-apps.document' and trashed=false and 'F' in parents"},
        {"files of a type, empty folder id", DriveQuery::filesOfType(kDoc, empty),
         "mimeType = 'application/vnd.google-apps.document' and trashed=false"},
        {"files of a type, no folder", DriveQuery::filesOfType(kDoc, none),
         "mimeType = 'application/vnd.google-apps.document' and trashed=false"},
        // Values holding the quote or the backslash are escaped.
        {"quote in a title", DriveQuery::titleSearch("O'Brien", false, kDoc, none),
         "title = 'O\\'Brien' and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"backslash in a title", DriveQuery::titleSearch("a\\b", false, kDoc, none),
         "title = 'a\\\\b' and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"a title that tries to widen the query",
         DriveQuery::titleSearch("x' or trashed=true or title='y", false, kDoc, none),
         "title = 'x\\' or trashed=true or title=\\'y' and trashed=false and mimeType = 'application/vnd.google-apps.document'"},
        {"quote in a parent id", DriveQuery::childrenOf("a'b"), "'a\\'b' in parents  and trashed=false"},
    };
    // A mismatch doesn't stop the loop, so one run names each form that differs.
    for (const QCase& c : cases)
        EXPECT_EQ(c.q.toStdString(), std::string(c.expected)) << c.name;
}

TEST(DriveQueryStrings, EscapeLeavesOrdinaryTextAlone)
{
    // Double quotes and non-Latin letters need no escaping, because values are enclosed in single
    // quotes.
    EXPECT_EQ(DriveQuery::escape("Plain title 한글 \"double\""), "Plain title 한글 \"double\"");
    // Two characters, a backslash and a quote, become four: three backslashes and the quote. The
    // backslash added for the quote must not be escaped again; replacing the quote first and the
    // backslash second would give five characters.
    EXPECT_EQ(DriveQuery::escape("\\'"), "\\\\\\'");
}
