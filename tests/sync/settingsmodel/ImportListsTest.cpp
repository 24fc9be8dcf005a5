/*
 * Checks how the two import lists turn what a service returned into the rows a user can tick.
 * Notes arrive at once through setNotes and Drive documents page by page through addPage;
 * changeListOrder then decides the order of fileList. Ticks, row pictures and details are
 * addressed by row in that current order, which is why a change of order clears the ticks. The
 * sort menus are checked apart from this, through static functions that need no list.
 */
#include "sync/settingsmodel/ImportLists.h"
#include <gtest/gtest.h>

namespace {

using Note = EvernoteImportList::Note;
using Doc = DriveImportList::Document;

QStringList titles(const std::vector<Note>& v)
{
    QStringList out;
    for (const auto& n : v) out << n.title;
    return out;
}

QStringList titles(const std::vector<Doc>& v)
{
    QStringList out;
    for (const auto& d : v) out << d.title;
    return out;
}

// The two numbers are creation and edit time in milliseconds. The first flag marks an active note,
// the second one with a picture. The settings note sits second, so a list that failed to remove it
// would shift the rows after it.
std::vector<Note> serviceNotes()
{
    // The service's order: last edited first.
    return {
        {"g1", "banana", 3000000, 9000000, true, false},
        {"g2", "settings (velvet quilo) - do not delete this note", 1000, 8000000, true, false},
        {"g3", "Apple", 5000000, 7000000, true, true},
        {"g4", "gone", 6000000, 6000000, false, false},
        {"g5", "apple", 1000000, 5000000, true, false},
        {"g6", "Cherry", 4000000, 4000000, true, false},
    };
}

TEST(EvernoteImportList, SettingsNoteNeverListedInAnyOrder)
{
    EvernoteImportList list;
    list.setNotes(serviceNotes());
    // Six notes less the settings note. The inactive "gone" still counts here and is left out
    // later, in fileList, which has four rows.
    EXPECT_EQ(list.noteList().size(), 5u);
    const QStringList want[] = {
        {"banana", "Apple", "apple", "Cherry"},   // the service's order, inactive left out
        {"Apple", "Cherry", "banana", "apple"},   // creation, newest first
        {"apple", "Apple", "banana", "Cherry"},   // title, ignoring case, equal titles together
    };
    for (int order = 0; order < 3; ++order) {
        list.changeListOrder(order);
        EXPECT_EQ(titles(list.fileList()), want[order]) << order;
    }
}

TEST(EvernoteImportList, OnlyTheFirstSettingsNoteIsRemoved)
{
    EvernoteImportList list;
    // Both notes carry the settings title, and one of them is still listed afterwards: removal
    // stops at the first match.
    list.setNotes({{"a", kSettingsNoteTitle, 0, 0, true, false}, {"b", kSettingsNoteTitle, 0, 0, true, false}});
    EXPECT_EQ(list.fileList().size(), 1u);
}

TEST(EvernoteImportList, TicksDetailAndPictures)
{
    EvernoteImportList list;
    list.setNotes(serviceNotes());
    EXPECT_FALSE(list.canImport());
    // Rows count within fileList, not within the notes as delivered: row 1 is Apple and row 3 is
    // Cherry, because the settings note and the inactive one take no row.
    list.flipTick(1);
    list.flipTick(3);
    EXPECT_EQ(list.tickedCount(), 2);
    EXPECT_EQ(titles(list.tickedNotes()), QStringList({"Apple", "Cherry"}));
    list.flipTick(1);
    EXPECT_TRUE(list.canImport());
    list.flipTick(3);
    EXPECT_FALSE(list.canImport());
    list.flipTick(99);  // out of range: nothing
    EXPECT_EQ(list.rowImage(1), "list_image.png");
    EXPECT_EQ(list.rowImage(0), "list.png");
    // The detail follows the order in use. Under the service's order row 0 is banana with its edit
    // time, 9000000 ms or 9000 s; under order 1 it is Apple with its creation time, 5000000 ms or
    // 5000 s.
    EXPECT_DOUBLE_EQ(list.detailSeconds(0), 9000.0);
    list.changeListOrder(1);
    EXPECT_DOUBLE_EQ(list.detailSeconds(0), 5000.0);
    // A new order clears the ticks.
    list.flipTick(0);
    list.changeListOrder(2);
    EXPECT_EQ(list.tickedCount(), 0);
}

TEST(EvernoteImportList, SortMenuRowsAgreeWithTheirTextsAndPictures)
{
    struct { int row; int order; const char* key; const char* image; int preselect; } cases[] = {
        {0, 0, "23_01", "icon_sort_date_e.png", 0},
        {1, 1, "23_02", "icon_sort_date_c.png", 2},
        {2, 2, "23_03", "icon_sort_name.png", 1},
    };
    for (const auto& c : cases) {
        const SortMenuAnswer a = EvernoteImportList::sortMenuAnswer(0, c.row);
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.order, c.order);
        EXPECT_EQ(a.popupKey, c.key);
        EXPECT_EQ(EvernoteImportList::sortButtonImage(c.order), c.image);
        EXPECT_EQ(EvernoteImportList::menuPreselected(c.order), c.preselect);
    }
    // A row outside the menu keeps the order passed in, here 2, and has no popup text.
    const SortMenuAnswer other = EvernoteImportList::sortMenuAnswer(2, 7);
    EXPECT_EQ(other.order, 2);
    EXPECT_TRUE(other.popupKey.isEmpty());
}

TEST(DriveImportList, OwnDocumentsUntitledAndTrashedNeverListed)
{
    DriveImportList list;
    list.addPage({{"1", "zeta", 10, false}, {"2", "VelvetQuilo_Settings", 20, false}, {"3", "", 30, false}});
    // The second page adds to the first. Of the seven documents servNoteArray holds six and
    // fileList three: an app name anywhere in the title hides a document, as "my VelvetQuilo_
    // copy" shows.
    list.addPage({{"4", "Alpha", 40, false}, {"5", "old", 50, true}, {"6", "my VelvetQuilo_ copy", 60, false},
                  {"7", "beta", 70, false}});
    EXPECT_EQ(list.servNoteArray().size(), 6u);
    list.changeListOrder(0);
    EXPECT_EQ(titles(list.fileList()), QStringList({"zeta", "Alpha", "beta"}));
    list.changeListOrder(1);
    EXPECT_EQ(titles(list.fileList()), QStringList({"Alpha", "beta", "zeta"}));
}

TEST(DriveImportList, TicksClearedByAnOrderChange)
{
    DriveImportList list;
    list.addPage({{"1", "b", 0, false}, {"2", "a", 0, false}});
    list.changeListOrder(0);
    list.flipTick(0);
    // Row 0 is "b" in arrival order but would be "a" by title, so a tick kept by row would move to
    // another document.
    EXPECT_EQ(list.tickedDocuments().front().id, "1");
    list.changeListOrder(1);
    EXPECT_EQ(list.tickedCount(), 0);
}

TEST(DriveImportList, SortMenu)
{
    // A negative row is not handled at all, whereas an unknown row such as 5 below is handled but
    // leaves the order as it was.
    EXPECT_FALSE(DriveImportList::sortMenuAnswer(1, -1).handled);
    const SortMenuAnswer date = DriveImportList::sortMenuAnswer(1, 0);
    EXPECT_EQ(date.order, 0);
    EXPECT_EQ(date.popupKey, "23_01");
    const SortMenuAnswer title = DriveImportList::sortMenuAnswer(0, 1);
    EXPECT_EQ(title.order, 1);
    EXPECT_EQ(title.popupKey, "23_03");
    const SortMenuAnswer other = DriveImportList::sortMenuAnswer(1, 5);
    EXPECT_TRUE(other.handled);
    EXPECT_EQ(other.order, 1);
    EXPECT_TRUE(other.popupKey.isEmpty());
    EXPECT_EQ(DriveImportList::sortButtonImage(0), "icon_sort_date_e.png");
    EXPECT_EQ(DriveImportList::sortButtonImage(1), "icon_sort_name.png");
    EXPECT_EQ(DriveImportList::sortButtonImage(2), QString());
}

}  // namespace
