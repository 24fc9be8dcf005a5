/*
 * Sends one filled-in note through both mappings: struct to model object and back, compared as a
 * whole, then out as HTML footer text and back, where only four fields are compared.
 */
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/NoteInfoMapping.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteInfoMappingTest, ModelObjectThroughTheFooterAndBack)
{
    NoteInfo n;
    n.notetype = 3;
    n.checked = 0;
    n.priority = 4;
    n.bgidx = 2;
    n.fontidx = 5;
    n.fontsize = 22;
    n.tags = QStringLiteral("00000|가족");
    n.nodate = 0;
    n.duedate = 1360767600.0;
    n.repeatmode = 2;
    n.repeatdayofweek = {false, true, false, false, false, false, true};
    n.alarm = true;
    n.alarmvalunit = 1;
    // With extraint1 set the note is all-day, so 660 is a minute of the day, 11:00, and the unit
    // of 1 above means one day before.
    n.alarmvalcount = 660;
    n.extraint1 = 1;
    n.extraint3 = 4;
    n.extratext3 = QStringLiteral("memo");
    n.html = 0x10000;
    n.createdate = 1357344000.0;

    const Data_Note note = dataNoteFromNoteInfo(n);
    EXPECT_EQ(note.notetype(), 3);
    EXPECT_EQ(note.duedate(), n.duedate);
    EXPECT_TRUE(note.repeatdayofweek(6));
    EXPECT_EQ(noteInfoFromDataNote(note), n);

    // Through the HTML footer (no creation date there).
    FunctionText f;
    const auto back = f.getPlainTextFromHTMLforEvernote(
        QStringLiteral("<en-note>x") + f.getNoteInfoStr(noteInfoFromDataNote(note), 1) + QStringLiteral("</en-note>"));
    // The assert form ends the test here when no footer was found, so the dereference below never
    // reads an empty optional.
    ASSERT_TRUE(back.noteInfo.has_value());
    const Data_Note again = dataNoteFromNoteInfo(*back.noteInfo);
    EXPECT_EQ(again.notetype(), 3);
    EXPECT_EQ(again.priority(), 4);
    EXPECT_EQ(again.tags(), QStringLiteral("00000|가족"));
    EXPECT_EQ(again.alarmvalcount(), 660);
}

} // namespace
