// Search: the delayed search (a burst of keys makes one search; an emptied
// field searches too), the search bar's layouts, the tag chooser's wrapping
// and height, and the store's tag filter matching whole tag ids.

#include "ListFixture.h"

#include "list/search/SearchRules.h"
#include "list/search/SearchView.h"
#include "list/search/TagListView.h"
#include "store/TagText.h"

#include "TagPairs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace ListTest;

namespace {

// Keeps the reports in the order they came, so a test can look at the last one or count those with
// a given code.
struct Recorder : SearchViewDelegate {
    void Response_SearchView(int code, const QString& text) override { codes << qMakePair(code, text); }
    QList<QPair<int, QString>> codes;
    int count(int code) const
    {
        int n = 0;
        for (const auto& c : codes)
            n += c.first == code ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(SearchDelayTest, ABurstOfKeysMakesOneSearch)
{
    SearchDelay delay;
    QStringList fired;
    QObject::connect(&delay, &SearchDelay::fired, [&](const QString& t) { fired << t; });
    for (const char* t : {"m", "mi", "mil", "milk"}) {
        delay.textChanged(QString::fromLatin1(t));
        // qWait runs the event loop, so a delay that ran out between two keys would fire here and
        // show up in the check after the loop.
        QTest::qWait(60);
    }
    EXPECT_TRUE(fired.isEmpty());   // nothing while the keys come
    // The extra 200 ms leaves room for a timer that fires late on a busy machine.
    QTest::qWait(SearchDelay::kDelayMs + 200);
    EXPECT_EQ(fired, QStringList{QStringLiteral("milk")});

    delay.textChanged(QString());   // an emptied field shows the whole list again
    QTest::qWait(SearchDelay::kDelayMs + 200);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("milk"), QString()}));
}

TEST(SearchViewTest, TypingReportsOneSearchAndCancelReportsSeven)
{
    SearchView view(QRect(0, 0, 430, 44));
    Recorder rec;
    view.setDelegate(&rec);
    // The three texts are set with no wait between them, so they fall into one delay and only the
    // last is reported, its percent sign unchanged.
    for (const QString& t : {QStringLiteral("'"), QStringLiteral("10"), QStringLiteral("100%")})
        view.field()->setText(t);
    QTest::qWait(SearchDelay::kDelayMs + 200);
    // An assertion that stops the test, because last() on an empty list below is not allowed.
    ASSERT_EQ(rec.count(5), 1);
    EXPECT_EQ(rec.codes.last(), qMakePair(5, QStringLiteral("100%")));
    EXPECT_TRUE(view.isSearching());

    // Opening the tag chooser switches to mode 1 and reports code 1; choosing a tag switches back
    // to mode 0 and puts its name in the label.
    view.OnTag();
    EXPECT_EQ(view.currMode(), 1);
    EXPECT_EQ(rec.codes.last().first, 1);
    view.setTag(QStringLiteral("work"));
    EXPECT_EQ(view.currMode(), 0);
    EXPECT_EQ(view.tagLabel()->text(), QStringLiteral("work"));

    view.OnCancel();
    EXPECT_EQ(rec.codes.last().first, 7);
    EXPECT_FALSE(view.isSearching());
    EXPECT_TRUE(view.field()->text().isEmpty());
    // Waits longer than the delay, so a search started by clearing the field would have been
    // reported by the time the count is checked.
    QTest::qWait(SearchDelay::kDelayMs + 100);
    EXPECT_EQ(rec.count(5), 1);   // emptying by cancel searches nothing
}

TEST(SearchRulesTest, BarLayouts)
{
    // From the divider on, the parts join without gaps: the divider ends at 102 + 2 = 104, the
    // field at 104 + 282 = 386 and the button at 386 + 44 = 430, the full width.
    const auto typing = SearchRules::barLayout(430, 0);
    EXPECT_EQ(typing.tagLabel, QRect(42, 11, 55, 22));
    EXPECT_EQ(typing.divider, QRect(102, 0, 2, 44));
    EXPECT_EQ(typing.searchField, QRect(104, 11, 282, 22));
    EXPECT_EQ(typing.cancelButton, QRect(386, 0, 44, 44));
    // While a tag is chosen the divider moves right by 80, from 102 to 182, and the field gives up
    // the same 80, from 282 to 202, so its right end stays at 386.
    const auto tag = SearchRules::barLayout(430, 1);
    EXPECT_EQ(tag.tagLabel, QRect(42, 11, 138, 22));
    EXPECT_EQ(tag.divider, QRect(182, 0, 2, 44));
    EXPECT_EQ(tag.searchField, QRect(184, 11, 202, 22));
}

TEST(SearchRulesTest, ChooserWrapsAtTheRowLimitAndShowsAtMost156)
{
    // 100 + 3 per token: x after four tokens is 422, the fifth would end at 525 + 10 > 430.
    const auto l = SearchRules::chooserLayout({100, 100, 100, 100, 100}, 0);
    ASSERT_EQ(l.tokens.size(), 5);
    // Tokens start at x 10 and advance by their width plus 3, so the third starts at 216 and still
    // fits (216 + 103 + 10 = 329). The fourth would start at 319, goes past the limit and opens
    // the second row, 36 lower.
    EXPECT_EQ(l.tokens[0], QRect(10, 14, 100, 24));
    EXPECT_EQ(l.tokens[3], QRect(10, 50, 100, 24));   // 10+3*103+103+10 = 432 > 430
    EXPECT_EQ(l.tokens[4], QRect(113, 50, 100, 24));
    // The second row starts at 50 and is 24 high, which leaves 16 below it: 50 + 24 + 16 = 90.
    EXPECT_EQ(l.contentHeight, 90);
    // The editor's wider row keeps them on one line.
    EXPECT_EQ(SearchRules::chooserLayout({100, 100, 100, 100, 100}, 1).tokens[4].y(), 14);

    // A height of up to 200 is shown whole. Beyond that the area does not stop at 200 but drops to
    // 156, so 220 gives a smaller area than 200 does.
    EXPECT_EQ(SearchRules::visibleHeight(180), 180);
    EXPECT_EQ(SearchRules::visibleHeight(200), 200);
    EXPECT_EQ(SearchRules::visibleHeight(220), 156);
    // With no tokens the height is still that of one row: 14 + 24 + 16 = 54.
    EXPECT_EQ(SearchRules::chooserLayout({}, 0).contentHeight, 54);
}

TEST(TagListViewTest, ManyTagsWrapAndTheAreaScrolls)
{
    QWidget host;
    host.resize(446, 700);
    host.setAutoFillBackground(true);
    // The host owns the chooser as its parent and deletes it at the end of the test.
    auto* chooser = new TagListView(3, 0, &host);
    QList<std::pair<QString, int>> tags;
    const char* names[] = {"work", "home", "garden", "travel", "receipts", "ideas", "books", "health",
                           "kids", "music", "recipes", "taxes", "car", "projects", "friends", "later",
                           "shopping", "photos", "school", "gifts", "한국어", "bills", "movies", "sport"};
    for (const char* n : names)
        tags.append({QString::fromUtf8(n), 1});
    // The 24 names are added a second time with a suffix, which makes the 48 tokens expected
    // below.
    for (const char* n : names)
        tags.append({QString::fromUtf8(n) + QStringLiteral(" 2"), 1});
    chooser->reloadData(tags);
    chooser->setBGFrame(QRect(0, 0, 446, 700));
    chooser->setViewPos(QPoint(8, 106));
    const QList<QRect> frames = chooser->tokenFrames();
    ASSERT_EQ(frames.size(), 48);
    int rows = 1;
    for (int i = 0; i < frames.size(); ++i) {
        // QRect::right() is x + width - 1, so 1 is added to get the true end; with the margin of
        // 10, a token may end at 423 at most.
        EXPECT_LE(frames[i].right() + 1 + 10, 430 + 3) << i;
        // A token lower than the one before it has opened a new row, which must start at the left
        // margin, one row step of 36 further down.
        if (i > 0 && frames[i].y() > frames[i - 1].y()) {
            ++rows;
            EXPECT_EQ(frames[i].x(), 10);
            EXPECT_EQ(frames[i].y() - frames[i - 1].y(), 36);
        }
    }
    EXPECT_GT(rows, 4);
    EXPECT_EQ(chooser->tagAreaFrame().height(), 156);   // taller than 200: 156 and scrolls
    EXPECT_FALSE(chooser->showsNoResult());
    host.show();
    QTest::qWait(50);
    const QString dir = qEnvironmentVariable("VQ_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/list");
    // Saving does not create missing folders, so the path is made first. The picture is not
    // compared with anything; the test fails only if it can't be written.
    QDir().mkpath(dir);
    ASSERT_TRUE(host.grab().save(dir + QStringLiteral("/tag_chooser_many.png")));

    chooser->reloadData({});
    EXPECT_TRUE(chooser->showsNoResult());
}

class TagFilterTest : public ListFixture {};

TEST_F(TagFilterTest, TagMatchesWholeIdsOnly)
{
    addFolder(1, QStringLiteral("Home"));
    addTag(12, QStringLiteral("work"));
    // Ids are stored padded to five digits with a bar after them, so tag 12 is "00012|". The
    // stored form of this one, "100012|", ends in the same characters, and a plain text search for
    // tag 12 would find it too.
    addTag(100012, QStringLiteral("big"));
    // Here the name, not the id, contains the digits of tag 12; its note stores "00005|" and must
    // be found only through the name.
    addTag(5, QStringLiteral("a00012"));
    auto note = [&](const QString& title, const QString& tagids) {
        NoteRow r = row(title, 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt);
        r.tagids = tagids;
        addNote(r);
    };
    note(QStringLiteral("tag 12"), QStringLiteral("00012|"));
    note(QStringLiteral("tag 100012"), QStringLiteral("100012|"));
    note(QStringLiteral("tag a00012"), QStringLiteral("00005|"));
    note(QStringLiteral("12 among others"), QStringLiteral("00001||00012||00007|"));
    note(QStringLiteral("no tags"), QString());
    db().resetTagDic();

    QStringList work = titles(1, 0, std::nullopt, {}, QStringLiteral("work"));
    // The order of the result is not under test, so it is sorted before comparing.
    work.sort();
    EXPECT_EQ(work, (QStringList{QStringLiteral("12 among others"), QStringLiteral("tag 12")}));
    EXPECT_EQ(titles(1, 0, std::nullopt, {}, QStringLiteral("big")), QStringList{QStringLiteral("tag 100012")});
    EXPECT_EQ(titles(1, 0, std::nullopt, {}, QStringLiteral("a00012")), QStringList{QStringLiteral("tag a00012")});
    // A name that no tag has must list nothing, not fall back to the unfiltered list.
    EXPECT_TRUE(titles(1, 0, std::nullopt, {}, QStringLiteral("nonexistent")).isEmpty());
}

TEST_F(TagFilterTest, ATagChosenListsTheNotesOfTheTagTheStoreHasByThatName)
{
    addFolder(1, QStringLiteral("Home"));
    // Runs on over the pairs, so ids and note titles stay unique. The notes of earlier pairs
    // remain in the store, and the one-note lists below also show that none of them is matched by
    // a later name.
    int tagIdx = 1;
    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        SCOPED_TRACE(p.label);
        // The store holds both names as tags of their own only when they are two.
        const int first = tagIdx++;
        // For a pair that counts as one tag both indexes are equal, so firstNote and secondNote
        // are the same title and either name must find that one note.
        const int second = p.sameTag ? first : tagIdx++;
        addTag(first, p.first);
        if (!p.sameTag)
            addTag(second, p.second);
        const QString firstNote = QStringLiteral("tagged %1").arg(first);
        const QString secondNote = QStringLiteral("tagged %1").arg(second);
        NoteRow r = row(firstNote, 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt);
        r.tagids = TagText::storedForm({first});
        addNote(r);
        if (!p.sameTag) {
            r = row(secondNote, 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt);
            r.tagids = TagText::storedForm({second});
            addNote(r);
        }
        // Tags were added in this pass, so the tag dictionary is reset before names are looked up.
        db().resetTagDic();

        EXPECT_EQ(titles(1, 0, std::nullopt, {}, p.first), QStringList{firstNote});
        EXPECT_EQ(titles(1, 0, std::nullopt, {}, p.second), QStringList{secondNote});
    }
}
