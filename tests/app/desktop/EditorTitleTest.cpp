// The note's title as a user meets it in the running app: typed on dark
// paper it reads dark on the white editing field, a placeholder title is a
// hint that typing replaces, and after Done the note has its title from the
// body, is in the list, and "‹" closes it at the first tap.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/EditorTheme.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/PaperTones.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <QTest>
#include <QWindow>

namespace {

double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The contrast of a colour (its alpha drawn over the ground) against the ground.
double contrastOn(const QColor& c, const QColor& ground)
{
    const auto lum = [](double r, double g, double b) {
        return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const double a = c.alphaF();
    const double top = lum(c.red() * a + ground.red() * (1 - a), c.green() * a + ground.green() * (1 - a),
                           c.blue() * a + ground.blue() * (1 - a));
    const double under = lum(ground.red(), ground.green(), ground.blue());
    return (std::max(top, under) + 0.05) / (std::min(top, under) + 0.05);
}

class EditorTitle : public AppFixture {
protected:
    QWidget* top() const { return window()->window(); }
    // A click as the mouse gives it: on the window, at the control's place.
    void tap(QWidget* control, QPoint at = QPoint(-1, -1))
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        if (at == QPoint(-1, -1))
            at = control->rect().center();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, control->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    std::optional<Data_Note> storedTitled(const QString& title) const
    {
        for (const Data_Note& n : list()->noteArray())
            if (n.title() == title)
                return gDBAccess->getNoteWithIdx(n.idx());
        return std::nullopt;
    }
    bool listed(const QString& title) const { return storedTitled(title).has_value(); }
};

} // namespace

// On every paper, dark ones included, the title being typed is dark on the
// white field, and the automatic "No title" is a hint: typing starts in an
// empty field instead of landing inside it. Shown on the paper (the yellow
// one too), the automatic title and the typed one read.
TEST_F(EditorTitle, TheTitleIsReadableOnTheEditingFieldAndTheHintIsNotText)
{
    for (int paper : {0, 7, 14, 15}) {
        SCOPED_TRACE(testing::Message() << "paper " << paper);
        Data_Note note = typedItem(0, QStringLiteral("No title"));
        note.setSettitle(0);
        note.setBgidx(paper);
        ASSERT_TRUE(openStored(note, QStringLiteral("\nthe words come on the second line")));
        QLineEdit* title = editor()->titleField();
        EXPECT_TRUE(title->text().isEmpty());
        EXPECT_EQ(title->placeholderText(), QStringLiteral("No title"));
        EXPECT_GE(contrastOn(title->palette().color(QPalette::PlaceholderText), PaperTones::tone(paper)), 2.5)
            << "the automatic title on the paper";
        if (paper == 14) {
            // The back button's strokes stand out from the paper too.
            QWidget* back = editor()->backButton();
            const QImage shown = back->grab().toImage();
            double best = 1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (qAlpha(shown.pixel(x, y)) == 255)
                        best = std::max(best, contrastOn(QColor(shown.pixel(x, y)), PaperTones::tone(paper)));
            EXPECT_GE(best, 3.0) << "the back button on the paper";
            shot(QStringLiteral("automatic-title-on-yellow-paper"));
        }

        tap(title);
        ASSERT_TRUE(title->hasFocus());
        type(QString::fromUtf8("회의 메모 Meeting"));
        EXPECT_EQ(title->text(), QString::fromUtf8("회의 메모 Meeting"));
        // Dark text on the white editing field; the hint paler than the text.
        const QColor text = title->palette().color(QPalette::Text);
        EXPECT_LT(qGray(text.rgb()), 110) << text.name().toStdString();
        EXPECT_GT(qGray(title->palette().color(QPalette::PlaceholderText).rgb()), qGray(text.rgb()));
        if (paper == 7)
            shot(QStringLiteral("title-typed-on-dark-paper"));

        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
        const std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(note.idx());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->title(), QString::fromUtf8("회의 메모 Meeting"));
        EXPECT_EQ(stored->settitle(), 1);
        // Viewing again: the paper's title colour, readable on it.
        EXPECT_EQ(title->palette().color(QPalette::Text), EditorTheme::titleColors(paper, false).text);
        EXPECT_GE(contrastOn(title->palette().color(QPalette::Text), PaperTones::tone(paper)), 3.0);
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    }
}

// A new note typed and finished with Done takes its title from the body at
// once and is in the list while it is still open; then the first tap on "‹"
// closes it, and the title stays the automatic one.
TEST_F(EditorTitle, AfterDoneTheNoteIsTitledListedAndBackClosesIt)
{
    Data_Note first = typedItem(0, QStringLiteral("Plan"));
    ASSERT_TRUE(openStored(first, QStringLiteral("Plan\nfirst steps")));
    tap(editor()->button(QStringLiteral("add")));
    ASSERT_EVENTUALLY(editor()->memoData() && !editor()->session().isEditMode && editor()->body()->hasFocus());
    EXPECT_TRUE(editor()->titleField()->text().isEmpty());
    EXPECT_EQ(editor()->titleField()->placeholderText(), QStringLiteral("New"));
    type(QStringLiteral("Shopping list\nmilk"));

    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->isSaving() && editor()->session().isEditMode);
    EXPECT_EQ(editor()->titleField()->text(), QStringLiteral("Shopping list"));
    ASSERT_EVENTUALLY(listed(QStringLiteral("Shopping list")));
    shot(QStringLiteral("new-note-after-done"));

    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    EXPECT_FALSE(editor() && editor()->titleField()->hasFocus());
    const std::optional<Data_Note> stored = storedTitled(QStringLiteral("Shopping list"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->settitle(), 0);
}

// Every paper: the title as typed and as an automatic hint, on the paper's
// tone where the editor shows it.
TEST(EditorTitleColors, ReadOnEveryPaper)
{
    for (int paper = 0; paper < 18; ++paper) {
        SCOPED_TRACE(testing::Message() << "paper " << paper);
        const EditorTheme::TitleColors c = EditorTheme::titleColors(paper, false);
        EXPECT_GE(contrastOn(c.text, PaperTones::tone(paper)), 3.0);
        EXPECT_GE(contrastOn(c.hint, PaperTones::tone(paper)), 2.5);
        EXPECT_LE(c.hint.alphaF(), 1.0);
    }
}
