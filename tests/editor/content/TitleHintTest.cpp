#include "editor/content/TitleHint.h"

#include "editor/content/NoteEditSession.h"

#include <gtest/gtest.h>

// The placeholder and the automatic "No title" are hints in an empty field;
// a typed or automatic title from words is the field's text. Read back, the
// field gives the same title it was shown.
TEST(TitleHint, PlaceholderTitlesAreHintsAndReadBackUnchanged)
{
    struct Case {
        QString title;
        bool hint;
    };
    const Case cases[] = {
        {NoteEditSession::placeholderTitle(), true},
        {QStringLiteral("No title"), true},
        {QString(), true},
        {QStringLiteral("Shopping list"), false},
        {QString::fromUtf8("회의 메모"), false},
        {QStringLiteral("No title yet"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(TitleHint::isHint(c.title), c.hint);
        const TitleHint::Shown shown = TitleHint::shown(c.title);
        EXPECT_EQ(shown.text.isEmpty(), c.hint);
        EXPECT_EQ(TitleHint::read(shown.text, shown.hint), c.title);
    }
    // Typed over a hint, the typed text counts.
    EXPECT_EQ(TitleHint::read(QStringLiteral("Meeting"), QStringLiteral("No title")), QStringLiteral("Meeting"));
}
