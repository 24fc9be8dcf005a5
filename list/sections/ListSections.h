#pragma once
// The sections of a loaded list: each section a run of positions into the
// list's items (the loaded array stays the one owner of the items), with its
// title, its slot type (to-do mode) and its number (diary month key, folder
// theme). Built once per completed load.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class FunctionDates;

struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

struct ListSections {
    QList<QList<int>> rows;   // per section: positions in the item array, display order
    QStringList titles;       // one per section
    QList<int> types;         // to-do mode: the slot (or chosen-day group) of each section
    QList<int> keys;          // diary: month key (0 undated); folders: themeidx, -2 calendar
    int completedCount = 0;   // to-do mode: done to-dos and reminders
    std::optional<IndexPath> todayIndexPath;

    int sectionCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    int rowCount() const;
};

// How a view mode groups its list.
enum class SectionMode { None, Folder, Diary, Todo };

// To-do (2) and diary (3) modes always; list (1) and detail (4) in All notes (0).
SectionMode sectionModeFor(int viewMode, int folderIdx);

struct SectionInput {
    int viewMode = 0;
    int folderIdx = 0;
    int listorder2 = 0;
    // The Today folder with a tab other than "all".
    bool statusMode = false;
    // The day chosen in the open month calendar; nullopt when none.
    std::optional<double> chosenDay;
    double now = 0;
    bool passcodeOn = false;
    double platformVersion = 7.0;
    // The store's folder list (position 0 the all-notes folder) for the folder grouping.
    QList<std::shared_ptr<Data_Folder>> folders;
};

namespace SectionBuilder {

// The to-do slots 0..12 and their titles.
inline constexpr int kTodoSlots = 13;
struct TodoBounds {
    double b, e, b2, e2;   // today and tomorrow, first and last second
};
TodoBounds boundsFor(double now, const FunctionDates& dates);
// The slot of one item; *counted set when it counts as completed.
int todoSlot(const Data_Note& item, const TodoBounds& bounds, bool statusMode, bool* counted);
QString todoSlotTitle(int slot, bool statusMode);
// The chosen-day group 0..3 of one item.
int chosenDayGroup(const Data_Note& item, bool* counted);

// Builds the sections of the mode. The diary mode sorts `items` in place and
// sets isShowDate; other modes leave the items as they are. SectionMode::None
// gives no sections.
ListSections build(QList<Data_Note>& items, const SectionInput& in, const FunctionDates& dates);

// The row a scroll to today goes to.
std::optional<IndexPath> findTodayIndexPath(const ListSections& s, const QList<Data_Note>& items,
                                            SectionMode mode, int listorder2, double now,
                                            const FunctionDates& dates);

} // namespace SectionBuilder
