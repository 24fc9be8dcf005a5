// Names typed into the tag line beside a note's tags, in both orientations:
// a name the store has as one of those tags is dropped, any other is kept
// and stored as a tag of its own ("été" beside "Été" is a second tag). Ended
// by "," or by Return, a name leaves the line empty, refused or not, so the
// next name typed is a tag of its own.

#include "AppFixture.h"
#include "Eventually.h"
#include "TagPairs.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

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
        type(next[i]);
        pressReturn();
        EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
        want << next[i];
        EXPECT_EQ(editor()->tagField()->tokens(), want)
            << editor()->tagField()->tokens().join(QStringLiteral(", ")).toStdString();
    }
    shot(QStringLiteral("tag-return-typed"));

    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    EXPECT_EQ(gDBAccess->getTagsFromNote(note.idx()), want)
        << gDBAccess->getTagsFromNote(note.idx()).join(QStringLiteral(", ")).toStdString();
}

VQ_IN_BOTH_ORIENTATIONS(EditorTagPairsTurned);
