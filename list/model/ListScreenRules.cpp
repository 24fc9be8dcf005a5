/*
 * Settles the look of the list panel and the effect of its add button from plain values, keeping
 * no state between calls. In both decisions the tests are ordered and the first match returns, so
 * a special folder is dealt with before the view mode or the ordinary folder kinds are looked at.
 */
#include "list/model/ListScreenRules.h"

namespace ListScreenRules {

BackgroundPlan backgroundFor(const BackgroundInput& in)
{
    BackgroundPlan p;
    if (in.folderIdx == -2) {
        if (!in.calendarOpen && in.todayTab == 1 && in.searchEmpty && !in.hasSections) {
            p.kind = Background::TodayEmpty;
            p.separators = false;
        } else {
            p.kind = Background::TodayStretched;
        }
        return p;
    }
    // Only a grant of exactly 1 counts as access, so the input's default of 0 gives the
    // explanatory block too.
    if (in.folderType == -3 && in.calendarGrant != 1) {
        p.kind = Background::NoCalendarAccess;
        p.quickEntryEnabled = false;
        return p;
    }
    if (in.platformVersion >= 6 && in.folderType == -4 && in.reminderGrant != 1) {
        p.kind = Background::NoReminderAccess;
        p.quickEntryEnabled = false;
        return p;
    }
    switch (in.viewMode) {
    case 0:
    case 5:
        p.kind = Background::Clear;
        p.separators = false;
        break;
    case 2: p.kind = Background::TodoStretched; break;
    default: p.kind = Background::White; break;
    }
    return p;
}

AddAction addActionFor(int folderIdx, int folderType, bool calendarOpen, bool allowsContentModifications,
                       double platformVersion)
{
    if (folderIdx == -2 && !calendarOpen)
        return AddAction::SubmitQuickEntry;
    if (platformVersion >= 5 && folderType == -3 && !allowsContentModifications)
        return AddAction::RefuseCalendar;
    switch (folderType) {
    case -3:
    case 2: return AddAction::AddEvent;
    case -4:
    case 7: return AddAction::AddReminder;
    case -1: return AddAction::KindMenu;
    default: return AddAction::NewNote;
    }
}

} // namespace ListScreenRules
