// A tag chosen in the list's tag chooser (the folder panel's search, then
// the tag part of the search bar) lists the notes of that tag as the store
// tells tags apart: "Work" and "work" are one tag, "Été" and "été" two.

#include "AppFixture.h"
#include "Eventually.h"
#include "TagPairs.h"

#include "list/search/SearchRules.h"
#include "list/search/SearchView.h"
#include "list/search/TagListView.h"
#include "list/view/ListView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QScrollArea>
#include <QTest>
#include <QWindow>

namespace {

class ListTagChoice : public AppFixture {
protected:
    // A click as the mouse gives it, on the window at a point of w.
    void tapAt(QWidget* w, const QPoint& at)
    {
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, w->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    SearchView* searchBar() const
    {
        for (auto* v : window()->findChildren<SearchView*>())
            if (v->isVisible() && v->isEnabled())
                return v;
        return nullptr;
    }
    TagListView* chooser() const
    {
        for (auto* v : window()->findChildren<TagListView*>())
            if (v->isVisible() && !v->tagNames().isEmpty())
                return v;
        return nullptr;
    }
    QStringList listed() const
    {
        QStringList out;
        for (const Data_Note& n : list()->noteArray())
            out << n.title();
        out.sort();
        return out;
    }
    // The tag part of the search bar, then the tag's token in the chooser.
    void choose(const QString& tag)
    {
        SearchView* bar = searchBar();
        ASSERT_NE(bar, nullptr);
        const SearchRules::BarLayout l = SearchRules::barLayout(bar->width(), bar->currMode());
        tapAt(bar, QPoint(l.divider.x() / 2, bar->height() / 2));
        TagListView* tags = nullptr;
        ASSERT_EVENTUALLY((tags = chooser()) != nullptr);
        const int i = int(tags->tagNames().indexOf(tag));
        ASSERT_GE(i, 0) << tag.toStdString();
        QWidget* content = tags->findChild<QScrollArea*>()->widget();
        tapAt(content, tags->tokenFrames().at(i).center());
    }
};

using ListTagChoiceTurned = InBothOrientations<ListTagChoice>;

} // namespace

TEST_P(ListTagChoiceTurned, AChosenTagListsTheNotesOfTheTagTheStoreHasByThatName)
{
    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        Data_Note first = typedItem(0, QStringLiteral("%1 first").arg(QString::fromUtf8(p.label)));
        first.setTags(QStringLiteral("00000|") + p.first);
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(first, first.title(), QString()));
        Data_Note second = typedItem(0, QStringLiteral("%1 second").arg(QString::fromUtf8(p.label)));
        second.setTags(QStringLiteral("00000|") + p.second);
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(second, second.title(), QString()));
    }
    main()->showFolder(-1);
    main()->showFolder(0);
    ASSERT_EVENTUALLY(!list()->noteArray().isEmpty() && !list()->isLoading());
    tap(folders()->searchButton());
    ASSERT_EVENTUALLY(searchBar() != nullptr);

    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        SCOPED_TRACE(p.label);
        const QString label = QString::fromUtf8(p.label);
        const QStringList both{label + QStringLiteral(" first"), label + QStringLiteral(" second")};
        // One tag: the store shows it once, by the first name it was given.
        const QStringList chips = p.sameTag ? QStringList{p.first} : QStringList{p.first, p.second};
        for (const QString& chip : chips) {
            choose(chip);
            if (HasFatalFailure())
                return;
            const QStringList want = p.sameTag ? both : QStringList{chip == p.first ? both[0] : both[1]};
            (void)QTest::qWaitFor([&] { return !list()->isLoading() && listed() == want; }, kEventuallyMs);
            EXPECT_EQ(listed(), want) << chip.toStdString();
            if (!p.sameTag && chip == p.second)
                shot(QStringLiteral("list-tag-chosen"));
        }
    }
}

VQ_IN_BOTH_ORIENTATIONS(ListTagChoiceTurned);
