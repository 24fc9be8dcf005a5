#pragma once
// Decisions of the list panel that do not need its widgets: the table's
// background and separators, and what the add button does.

namespace ListScreenRules {

enum class Background {
    TodayEmpty,          // Today, tab "today", nothing due, no search: the empty-state block
    TodayStretched,      // Today otherwise: the stretched to-do picture
    NoCalendarAccess,    // calendar folder without calendar access: the explanatory block
    NoReminderAccess,    // reminder-list folder without reminder access
    Clear,               // tile and photo modes
    TodoStretched,       // to-do mode
    White,               // list, diary and detail modes
};

struct BackgroundInput {
    int folderIdx = 0;
    int folderType = 0;
    int viewMode = 0;
    bool calendarOpen = false;
    int todayTab = 0;
    bool searchEmpty = true;
    bool hasSections = false;
    int calendarGrant = 0;
    int reminderGrant = 0;
    double platformVersion = 7.0;
};

struct BackgroundPlan {
    Background kind = Background::White;
    bool separators = true;
    bool quickEntryEnabled = true;
};

BackgroundPlan backgroundFor(const BackgroundInput& in);

enum class AddAction {
    SubmitQuickEntry,   // Today without the month calendar: the quick-entry line is the new item
    RefuseCalendar,     // calendar folder whose calendar cannot be changed
    AddEvent,
    AddReminder,
    KindMenu,           // the folder asks for the kind
    NewNote,            // the editor with the folder's kind
};

AddAction addActionFor(int folderIdx, int folderType, bool calendarOpen, bool allowsContentModifications,
                       double platformVersion = 7.0);

} // namespace ListScreenRules
