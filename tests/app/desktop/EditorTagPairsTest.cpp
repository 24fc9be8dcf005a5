// Names typed into the tag line beside a note's tags, in both orientations:
// a name the store has as one of those tags is dropped, any other is kept
// and stored as a tag of its own ("été" beside "Été" is a second tag). Ended
// by "," or by Return, a name leaves the line empty, refused or not, so the
// next name typed is a tag of its own. The same for a name picked from the
// suggestions, by Down and Return, by Down and Tab or by a click on its row.

#include "AppFixture.h"
#include "Eventually.h"
#include "TagPairs.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <iterator>

namespace {

class EditorTagPairs : public AppFixture {
protected:
    // A key as the keyboard gives it, to the window, with its text.
    void type(const QString& text)
    {
        for (QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }
    void pressReturn()
    {
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key_Return, QStringLiteral("\r"),
                            Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // A key that types nothing (Down, Tab, Return), to the window.
    void press(Qt::Key key)
    {
        QTest::keyClick(top()->windowHandle(), key);
        QCoreApplication::processEvents();
    }
    // A click on the suggestion list's row of `name`, on the list's window.
    void clickSuggestion(QAbstractItemView* popup, const QString& name)
    {
        const QModelIndexList rows = popup->model()->match(popup->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                           Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        const QPoint at = popup->viewport()->mapTo(popup->window(), popup->visualRect(rows.first()).center());
        QTest::mouseClick(popup->window()->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // A name typed into the tag line and ended by Return: a tag of its own,
    // added to `want`, and the line left empty for the next.
    void typeNextName(QLineEdit* line, const QString& name, QStringList& want)
    {
        type(name);
        pressReturn();
        EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
        want << name;
        EXPECT_EQ(editor()->tagField()->tokens(), want)
            << editor()->tagField()->tokens().join(QStringLiteral(", ")).toStdString();
    }
    // Done pressed on the window: once saved, the note holds `want` as its tags.
    void saveAndExpectTags(int noteIdx, const QStringList& want)
    {
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
        EXPECT_EQ(gDBAccess->getTagsFromNote(noteIdx), want)
            << gDBAccess->getTagsFromNote(noteIdx).join(QStringLiteral(", ")).toStdString();
    }
};

using EditorTagPairsTurned = InBothOrientations<EditorTagPairs>;

} // namespace

TEST_P(EditorTagPairsTurned, ANameBesideATagIsDroppedOnlyWhenTheStoreHasThemAsOne)
{
    QStringList firsts;
    QStringList want;
    for (const TagPairs::Pair& p : TagPairs::kPairs)
        firsts << p.first;
    want = firsts;
    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        if (!p.sameTag)
            want << p.second;
    }
    Data_Note note = typedItem(0, QStringLiteral("Summer"));
    note.setTags(gDBAccess->getTagInfoStrFromTagsStr(firsts.join(QLatin1Char(','))));
    ASSERT_TRUE(openStored(note, QStringLiteral("Summer\nthe plans")));
    ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
    ASSERT_EQ(editor()->tagField()->tokens(), firsts);
    QLineEdit* line = editor()->tagField()->lineEdit();
    tap(line);
    ASSERT_TRUE(line->hasFocus());

    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        SCOPED_TRACE(p.label);
        const int before = int(editor()->tagField()->tokens().size());
        type(p.second + QLatin1Char(','));
        EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
        EXPECT_EQ(editor()->tagField()->tokens().size(), before + (p.sameTag ? 0 : 1));
    }
    EXPECT_EQ(editor()->tagField()->tokens(), want);
    shot(QStringLiteral("tag-pairs-typed"));

    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    // Each kept name is stored as its own tag.
    EXPECT_EQ(gDBAccess->getTagsFromNote(note.idx()), want);
    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        SCOPED_TRACE(p.label);
        EXPECT_EQ(gDBAccess->getTagIdFromName(p.second) == gDBAccess->getTagIdFromName(p.first), p.sameTag);
    }
}

// Each name ended by Return: one the note has as a tag is refused and its
// text goes from the line, so the name typed next ("Trip2") is not joined to
// it ("WORKTrip2") but stored as a tag of its own.
TEST_P(EditorTagPairsTurned, ANameEndedByReturnLeavesTheLineRefusedOrNot)
{
    QStringList firsts;
    for (const TagPairs::Pair& p : TagPairs::kPairs)
        firsts << p.first;
    QStringList want = firsts;
    Data_Note note = typedItem(0, QStringLiteral("Summer"));
    note.setTags(gDBAccess->getTagInfoStrFromTagsStr(firsts.join(QLatin1Char(','))));
    ASSERT_TRUE(openStored(note, QStringLiteral("Summer\nthe plans")));
    ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
    ASSERT_EQ(editor()->tagField()->tokens(), firsts);
    QLineEdit* line = editor()->tagField()->lineEdit();
    tap(line);
    ASSERT_TRUE(line->hasFocus());

    const QString next[] = {QStringLiteral("Trip2"), QStringLiteral("\u03a3\u03bf\u03c6\u03af\u03b1"),
                            QStringLiteral("\u0130stanbul"), QStringLiteral("Harbor")};
    static_assert(std::size(next) == std::size(TagPairs::kPairs));
    for (size_t i = 0; i < std::size(TagPairs::kPairs); ++i) {
        const TagPairs::Pair& p = TagPairs::kPairs[i];
        SCOPED_TRACE(p.label);
        const int before = int(editor()->tagField()->tokens().size());
        type(p.second);
        pressReturn();
        if (i == 0)
            shot(QStringLiteral("tag-refused-by-return"));
        EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
        EXPECT_EQ(editor()->tagField()->tokens().size(), before + (p.sameTag ? 0 : 1));
        if (!p.sameTag)
            want << p.second;
        // The next name, typed and ended by Return, is a tag of its own.
        typeNextName(line, next[i], want);
    }
    shot(QStringLiteral("tag-return-typed"));
    saveAndExpectTags(note.idx(), want);
}

// A tag of the store picked from the suggestions for the first letters typed:
// added when the note has not got it, refused when it has; either way the line
// is left empty, so the name typed next ("shop") becomes a tag of its own
// rather than joining the picked one ("workshop").
TEST_P(EditorTagPairsTurned, ANamePickedFromTheSuggestionsLeavesTheLineAddedOrRefused)
{
    enum class Pick { DownReturn, DownTab, Click };
    struct Row {
        const char* label;
        Pick pick;
        QString typed;    // the first letters, which only `picked` starts with
        QString picked;
        bool onTheNote;   // refused: the note has it already
        QString next;     // typed and ended by Return after the pick
    };
    const Row rows[] = {
        {"Down and Return, added", Pick::DownReturn, QStringLiteral("wo"), QStringLiteral("work"), false,
         QStringLiteral("shop")},
        {"Down and Return, refused", Pick::DownReturn, QStringLiteral("tr"), QStringLiteral("Trip2Z"), true,
         QStringLiteral("Beach")},
        {"Down and Tab, added", Pick::DownTab, QStringLiteral("ga"), QStringLiteral("garden"), false,
         QStringLiteral("path")},
        {"Down and Tab, refused", Pick::DownTab, QStringLiteral("fe"), QStringLiteral("Ferry"), true,
         QStringLiteral("dock")},
        {"a click on the row, added", Pick::Click, QStringLiteral("ha"), QStringLiteral("harbor"), false,
         QStringLiteral("light")},
        {"a click on the row, refused", Pick::Click, QStringLiteral("la"), QStringLiteral("Lantern"), true,
         QStringLiteral("post")},
    };
    QStringList elsewhere;
    QStringList firsts;
    for (const Row& r : rows)
        (r.onTheNote ? firsts : elsewhere) << r.picked;
    Data_Note other = typedItem(0, QStringLiteral("Seeds"));
    other.setTags(gDBAccess->getTagInfoStrFromTagsStr(elsewhere.join(QLatin1Char(','))));
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(other, QStringLiteral("Seeds\nto sow"), QString()));
    Data_Note note = typedItem(0, QStringLiteral("Summer"));
    note.setTags(gDBAccess->getTagInfoStrFromTagsStr(firsts.join(QLatin1Char(','))));
    ASSERT_TRUE(openStored(note, QStringLiteral("Summer\nthe plans")));
    ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
    ASSERT_EQ(editor()->tagField()->tokens(), firsts);
    QLineEdit* line = editor()->tagField()->lineEdit();
    ASSERT_NE(line->completer(), nullptr);
    QAbstractItemView* popup = line->completer()->popup();
    tap(line);
    ASSERT_TRUE(line->hasFocus());

    QStringList want = firsts;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        type(r.typed);
        ASSERT_EVENTUALLY(popup->isVisible());
        if (r.pick == Pick::Click) {
            clickSuggestion(popup, r.picked);
        } else {
            press(Qt::Key_Down);
            ASSERT_EQ(popup->currentIndex().data().toString(), r.picked);
            EXPECT_EQ(line->text(), r.picked) << "the line shows the highlighted row, after earlier picks too";
            press(r.pick == Pick::DownTab ? Qt::Key_Tab : Qt::Key_Return);
        }
        ASSERT_EVENTUALLY(!popup->isVisible());
        if (r.pick == Pick::Click && !r.onTheNote)
            shot(QStringLiteral("tag-picked-by-click"));
        EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
        if (!r.onTheNote)
            want << r.picked;
        EXPECT_EQ(editor()->tagField()->tokens(), want)
            << editor()->tagField()->tokens().join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(line->hasFocus()) << "the line takes the next name";

        typeNextName(line, r.next, want);
    }
    shot(QStringLiteral("tag-picked-then-typed"));
    saveAndExpectTags(note.idx(), want);
}

VQ_IN_BOTH_ORIENTATIONS(EditorTagPairsTurned);
