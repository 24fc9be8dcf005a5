// A search of the list that finds nothing says so over the empty list, and
// the word goes when the search finds notes again or is closed.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/search/SearchView.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "platform/core/Clock.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Stores one note, searches for a word it lacks and then for one it has, and reads the list's
// no-result text at each stage. Every search is typed into the visible field, and the list is
// polled until its loading ends, because the text is only meaningful for a finished search.
class SearchResult : public AppFixture {};

// Skips bars that are hidden or disabled, and gives null when none is left, so it can be polled
// until the search opens.
SearchView* searchBar(QWidget* window)
{
    for (auto* v : window->findChildren<SearchView*>())
        if (v->isVisible() && v->isEnabled())
            return v;
    return nullptr;
}

} // namespace

TEST_F(SearchResult, ASearchWithoutResultsSaysSo)
{
    Data_Note note;
    note.setTitle(QStringLiteral("garden plans"));
    note.setSettitle(1);
    note.setCreatedate(Clock::now());
    note.setRegdate(Clock::now());
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("garden plans\ntulips"), QString()));
    // The note went straight into the database, so the list is sent to another folder value and
    // back to 0 before it is expected to show it.
    main()->showFolder(-1);
    main()->showFolder(0);
    ASSERT_EVENTUALLY(!list()->noteArray().isEmpty() && !list()->isLoading());
    EXPECT_TRUE(list()->noResultText().isEmpty());

    list()->topBar()->OnSearch();
    ASSERT_EVENTUALLY(searchBar(window()) != nullptr);
    QLineEdit* field = searchBar(window())->field();
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("zebra"));
    ASSERT_EVENTUALLY(list()->noteArray().isEmpty() && !list()->isLoading() && !list()->noResultText().isEmpty());
    EXPECT_TRUE(list()->noResultText().contains(QLatin1String("zebra"))) << list()->noResultText().toStdString();
    shot(QStringLiteral("search-no-result"));

    // With the old word selected, typing replaces it; otherwise the field would hold both words
    // and still match nothing.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("garden"));
    ASSERT_EVENTUALLY(!list()->noteArray().isEmpty() && !list()->isLoading());
    EXPECT_TRUE(list()->noResultText().isEmpty());
}
