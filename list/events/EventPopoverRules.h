#pragma once
// Whether a tap outside closes a popover of the list, for the reminder
// editor: never while the reminder has unsaved changes; a viewed reminder
// goes on the recent list as it closes unless it is new or already there.

namespace EventPopoverRules {

enum class Dismiss { Keep, Close, CloseAndRecordViewed };

inline Dismiss reminderPopover(bool isModified, bool alreadyOnRecentList, bool isNew)
{
    if (isModified)
        return Dismiss::Keep;
    if (alreadyOnRecentList || isNew)
        return Dismiss::Close;
    return Dismiss::CloseAndRecordViewed;
}

} // namespace EventPopoverRules
