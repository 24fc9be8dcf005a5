// The tag line of the running app's editor: typing a tag suggests the tags
// already in use, and the "No names found" status lies inside the line's row
// where it can be seen.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/MockSearchDataSource.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagSuggestions.h"
#include "store/DBAccess.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

// Runs the tag line through a match and a miss: letters that start a tag in use must bring a
// suggestion, and letters that start none must bring the status text. The helpers send keys to the
// top window, so the line needs the focus before either is called. The geometry checks then
// compare everything in the status label's parent coordinates.
class EditorTagLine : public AppFixture {
protected:
    void type(const QString& ascii)
    {
        // QChar::toLatin1 gives 0 for a character outside Latin-1, so only plain ASCII can be
        // typed this way.
        for (QChar c : ascii)
            QTest::keyClick(top()->windowHandle(), c.toLatin1());
        QCoreApplication::processEvents();
    }
    void eraseTyped(int n)
    {
        for (int i = 0; i < n; ++i)
            QTest::keyClick(top()->windowHandle(), Qt::Key_Backspace);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(EditorTagLine, TypingSuggestsTheTagsInUseAndTheStatusLiesInTheRow)
{
    Data_Note other = typedItem(0, QStringLiteral("Seeds"));
    other.setTags(QStringLiteral("00000|garden"));
    // Storing this note first puts "garden" in use, while the note opened next has only "home".
    ASSERT_TRUE(openStored(other, QStringLiteral("Seeds\nto sow")));
    Data_Note note = typedItem(0, QStringLiteral("Errands"));
    note.setTags(QStringLiteral("00000|home"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Errands\nthe list")));
    ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
    QLineEdit* line = editor()->tagField()->lineEdit();
    auto* suggestions = line->findChild<TagSuggestions*>();
    ASSERT_NE(suggestions, nullptr);

    tap(line);
    ASSERT_TRUE(line->hasFocus());
    type(QStringLiteral("ga"));
    EXPECT_EQ(suggestions->suggestions(), QStringList{QStringLiteral("garden")});
    QCompleter* completer = line->completer();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("garden"));
    ASSERT_EVENTUALLY(completer->popup()->isVisible());
    EXPECT_TRUE(suggestions->statusText().isEmpty()) << "a tag in use is found";
    shot(QStringLiteral("tag-line-suggests"));
    completer->popup()->hide();

    // Exactly the two letters of "ga": a Backspace on the empty line would take away the tag
    // "home".
    eraseTyped(2);
    type(QStringLiteral("zq"));
    EXPECT_TRUE(suggestions->suggestions().isEmpty());
    EXPECT_EQ(suggestions->statusText(), MockSearchDataSource::titleForEmpty());
    // Seen: inside its parent (the tag line's row), beside the typed word.
    QLabel* status = suggestions->statusLabel();
    ASSERT_TRUE(status->isVisible());
    const QRect inParent = status->geometry();
    EXPECT_TRUE(status->parentWidget()->rect().contains(inParent))
        << inParent.y() << "+" << inParent.height() << " in " << status->parentWidget()->height();
    // A label narrower than its text would show it cut off, even while lying inside the row.
    EXPECT_GE(inParent.width(), status->fontMetrics().horizontalAdvance(status->text()));
    // Only as wide as the typed word, since the label may cover the line's empty part.
    const QRect typed = QRect(line->mapTo(status->parentWidget(), QPoint(0, 0)),
                              QSize(line->fontMetrics().horizontalAdvance(line->text()), line->height()));
    EXPECT_FALSE(inParent.intersects(typed)) << "the typed word stays readable";
    shot(QStringLiteral("tag-line-no-names"));
}
