/*
 * Exercises a mock address book on its own and then the suggestions that search it as text is
 * typed into a line edit. The book reports its progress by signals, and the suggestions turn its
 * state into a list and a status text. Names without a value mean that no search stands, while an
 * empty list means a search that found nothing. Without a delay a search is finished when the call
 * returns; with one it ends later, from the event loop.
 */
#include "editor/tags/MockSearchDataSource.h"
#include "editor/tags/TagSuggestions.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Matching ignores case, but the names come back as they were given and in their given order.
TEST(MockAddressBook, MatchesByLowerCasePrefixInOrder)
{
    MockAddressBook book({QStringLiteral("Anna"), QStringLiteral("bob"), QStringLiteral("ANDY")});
    QSignalSpy finished(&book, &MockAddressBook::didFinishLoad);
    QSignalSpy changed(&book, &MockAddressBook::didChange);
    EXPECT_FALSE(book.isLoaded());
    book.search(QStringLiteral("an"));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(*book.names(), (QStringList{QStringLiteral("Anna"), QStringLiteral("ANDY")}));
    // Searching for empty text drops the result instead of matching everything; loading the names
    // is the way to get all three.
    book.search(QString());
    EXPECT_FALSE(book.names().has_value());
    EXPECT_EQ(changed.size(), 1);
    book.loadNames();
    EXPECT_EQ(book.names()->size(), 3);
}

TEST(MockAddressBook, DelayedSearchStartsAndCancels)
{
    MockAddressBook book({QStringLiteral("Anna")});
    book.setFakeSearchDuration(0.05);
    QSignalSpy started(&book, &MockAddressBook::didStartLoad);
    QSignalSpy cancelled(&book, &MockAddressBook::didCancelLoad);
    QSignalSpy finished(&book, &MockAddressBook::didFinishLoad);
    book.search(QStringLiteral("a"));
    EXPECT_TRUE(book.isLoading());
    EXPECT_EQ(started.size(), 1);
    book.cancel();
    EXPECT_FALSE(book.isLoading());
    EXPECT_EQ(cancelled.size(), 1);
    book.cancel();  // nothing running: no second notice
    EXPECT_EQ(cancelled.size(), 1);
    book.search(QStringLiteral("a"));
    // The wait also runs the event loop, which the delayed search needs in order to finish. Two
    // seconds is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 2000));
    EXPECT_EQ(*book.names(), QStringList{QStringLiteral("Anna")});
}

TEST(TagSuggestions, AnyTextFindsNoneAndClearingDropsTheList)
{
    QWidget host;
    host.resize(400, 120);
    auto* field = new QLineEdit(&host);
    field->setGeometry(10, 10, 380, 30);
    // Declared after the host, so it is destroyed first, while the field it was given still
    // exists.
    TagSuggestions tags(field);
    host.show();
    for (const char* typed : {"w", "work", "home, tr"}) {
        QTest::keyClicks(field, QString::fromLatin1(typed));
        EXPECT_TRUE(tags.suggestions().isEmpty()) << typed;
        EXPECT_EQ(tags.statusText(), QStringLiteral("No names found")) << typed;
        EXPECT_TRUE(tags.dataSource()->addressBook()->names().has_value());
        field->clear();
        // Clearing a line edit from code does not emit textEdited, so the test emits it as a
        // user's deletion would.
        emit field->textEdited(QString());
        EXPECT_FALSE(tags.dataSource()->addressBook()->names().has_value()) << typed;
        EXPECT_TRUE(tags.statusText().isEmpty());
    }
    EXPECT_EQ(TagSuggestions::currentWord(QStringLiteral("home, tr")), QStringLiteral("tr"));
}

// The status is read straight after the key press, before the event loop runs again. Without a
// delay the search would be over by then and the searching text never seen.
TEST(TagSuggestions, ADelayShowsSearchingFirst)
{
    QWidget host;
    auto* field = new QLineEdit(&host);
    TagSuggestions tags(field, 0.05);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(tags.statusText(), QStringLiteral("Searching..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags.statusText() == QStringLiteral("No names found"); }, 2000));
}
