/*
 * Holds the state behind the basic settings page and edits the dialog's folder copy in place.
 * Opening a picker creates or reopens a state filled from that copy, and isModifiedSettings later
 * folds the picked values back. The default note folder is kept apart, because it is compared with
 * the global settings and not with the folder. Locking and deleting may first return a keypad
 * request, whose answer comes back through passcodeAnswer.
 */
#include "settings/folders/FolderBasicModel.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"

namespace FolderSettings {

namespace {

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

QString fill(QString text, const QString& title)
{
    return text.replace(QLatin1String("%@"), title);
}

} // namespace

FolderBasicModel::FolderBasicModel(std::shared_ptr<Data_Folder> folder, FolderKind kind,
                                   const DeviceCalendars& calendars)
    : folder_(std::move(folder)), kind_(kind), calendars_(calendars)
{
    // The rows show the bound calendar, or the device's default for new items.
    const QString cal = folder_->defaultCalendar();
    defaultCalendarTitle_ = cal.isEmpty() ? calendars_.calendarTitle(calendars_.defaultCalendarId)
                                          : calendars_.calendarTitle(cal);
    const QString list = folder_->defaultReminderList();
    defaultReminderListTitle_ = list.isEmpty() ? calendars_.reminderListTitle(calendars_.defaultReminderListId)
                                               : calendars_.reminderListTitle(list);
    // Stored folders and mirrors show no default-folder row, so their value stays 0.
    if (kind_ != FolderKind::Stored && !isMirror(kind_))
        defaultNoteFolder_ = settingNoteFolder();
}

int FolderBasicModel::settingNoteFolder() const
{
    return kind_ == FolderKind::Today ? gSettings.OPT_TODAYNOTEFOLDER : gSettings.OPT_DEFAULTNOTEFOLDER;
}

// ---- Rows and texts ---------------------------------------------------------------

QList<BasicSection> FolderBasicModel::sections() const
{
    // rowHeight goes by position: in section 0, row 0 (title) is 54 high and row 2 (colour) is 70.
    // Reordering these rows means changing rowHeight as well.
    if (isMirror(kind_))
        return {{kind_ == FolderKind::CalendarMirror ? QStringLiteral("103_03") : QStringLiteral("108_01"), {},
                 {BasicRow::Title, BasicRow::Icon, BasicRow::Color}}};
    if (isVirtual(kind_))
        return {{{}, {}, {BasicRow::Title}},
                {QStringLiteral("103_10"), QStringLiteral("111_03"),
                 {BasicRow::NoteType, BasicRow::Theme, BasicRow::DefaultFolder, BasicRow::DefaultCalendar,
                  BasicRow::DefaultReminderList}}};
    return {{{}, {}, {BasicRow::Title, BasicRow::Icon, BasicRow::Color}},
            {QStringLiteral("103_10"), QStringLiteral("111_03"),
             {BasicRow::NoteType, BasicRow::Theme, BasicRow::DefaultCalendar, BasicRow::DefaultReminderList}},
            {QStringLiteral("103_11"), {}, {BasicRow::Lock, BasicRow::Sync}}};
}

bool FolderBasicModel::opensScreen(BasicRow row) const
{
    switch (row) {
    case BasicRow::Title:
    case BasicRow::Lock:
    case BasicRow::Sync: return false;
    // A calendar mirror takes its colour from the device calendar.
    case BasicRow::Color: return kind_ != FolderKind::CalendarMirror;
    default: return true;
    }
}

QString FolderBasicModel::noteTypeDetail() const
{
    // Virtual folders show the bare type name; for types 2 and 7 the others add a second text in
    // brackets. An unlisted type number falls back to the default text.
    const bool plain = isVirtual(kind_);
    switch (folder_->type()) {
    case -1: return L("103_04");
    case 1: return L("21_19");
    case 2: return plain ? L("103_02") : QStringLiteral("%1 (%2)").arg(L("103_02"), L("103_03"));
    case 3: return L("38_01");
    case 4: return L("38_02");
    case 7: return plain ? L("108_02") : QStringLiteral("%1 (%2)").arg(L("108_02"), L("108_01"));
    default: return L("21_18");
    }
}

QString FolderBasicModel::themeDetail() const
{
    return folder_->themetype() == 0 ? L("14_08") : L("14_07");
}

QString FolderBasicModel::noFolderName()
{
    // The name may be split over two texts; when the second is empty it is left out, so no
    // trailing space remains.
    const QString second = L("05_07");
    return second.isEmpty() ? L("05_06") : QStringLiteral("%1 %2").arg(L("05_06"), second);
}

QString FolderBasicModel::defaultFolderTitle() const
{
    // An index below 1, a database that is not open and a folder that is not found all end in the
    // same "no folder" text.
    if (defaultNoteFolder_ < 1 || !gDBAccess)
        return noFolderName();
    const DBAccess::FolderRef f = gDBAccess->getFolderFromDic(defaultNoteFolder_);
    return f ? f->title() : noFolderName();
}

QString FolderBasicModel::titleFieldText() const
{
    if (kind_ == FolderKind::AllNotes)
        return QStringLiteral("%1 / %2").arg(L("05_02"), noFolderName());
    return folder_->title();
}

// ---- Pickers ------------------------------------------------------------------------

FolderPickers::IconState& FolderBasicModel::openIcon()
{
    modified_ = true;
    // The state starts from the folder copy, so a pick already folded in by isModifiedSettings is
    // what the picker shows. The returned reference is valid only until the next opening, which
    // replaces the object.
    icon_ = std::make_unique<FolderPickers::IconState>(folder_->iconidx());
    return *icon_;
}

FolderPickers::ColorState& FolderBasicModel::openColor()
{
    modified_ = true;
    if (!color_)
        color_ = std::make_unique<FolderPickers::ColorState>(folder_->themeidx());
    else
        color_->reopen();
    return *color_;
}

FolderPickers::NoteTypeState& FolderBasicModel::openNoteType()
{
    modified_ = true;
    noteType_ = std::make_unique<FolderPickers::NoteTypeState>(folder_->type(), kind_ == FolderKind::Today);
    return *noteType_;
}

FolderPickers::ThemeState& FolderBasicModel::openTheme()
{
    modified_ = true;
    theme_ = std::make_unique<FolderPickers::ThemeState>(folder_->themetype(), folder_->bgidx(), folder_->fontidx(),
                                                         folder_->fontsize());
    return *theme_;
}

Reminders::CalendarChooserState FolderBasicModel::openCalendarChooser()
{
    modified_ = true;
    // Drops the result of an earlier visit, so it cannot be folded while the new chooser is open.
    // The caller gets its own state object and must hand it back through calendarChooserLeft for
    // the choice to count.
    calendarChooser_.reset();
    return Reminders::CalendarChooserState(Reminders::CalendarChooserState::Mode::Calendar, calendars_.calendars,
                                           folder_->defaultCalendar(), calendars_.defaultCalendarId);
}

Reminders::CalendarChooserState FolderBasicModel::openReminderChooser()
{
    modified_ = true;
    reminderChooser_.reset();
    return Reminders::CalendarChooserState(Reminders::CalendarChooserState::Mode::ReminderList,
                                           calendars_.reminderLists, folder_->defaultReminderList());
}

void FolderBasicModel::doneEdit(const QString& text)
{
    // An unchanged text returns early, so leaving the field without typing does not mark the page
    // as modified.
    if (!titleEditable() || text == folder_->title())
        return;
    folder_->setTitle(text);
    modified_ = true;
}

// ---- Evaluation -----------------------------------------------------------------------

bool FolderBasicModel::defaultNoteFolderChanged() const
{
    // Only the two virtual folders have a setting to compare with. A new folder also reads one in
    // the constructor, but it must not count as a change.
    if (kind_ != FolderKind::AllNotes && kind_ != FolderKind::Today)
        return false;
    return defaultNoteFolder_ != settingNoteFolder();
}

bool FolderBasicModel::isModifiedSettings(const QString& titleText)
{
    // The default folder is compared afresh on every call, so it needs no lasting flag. Picker
    // results do, because folding clears their own flag: after icon 5 is picked, the first call
    // writes 5 and clears the flag, and a second call still returns true through modified_.
    bool changed = defaultNoteFolderChanged();
    if (icon_ && icon_->isModified()) {
        folder_->setIconidx(icon_->iconIdx());
        icon_->setIsModified(false);
        changed = true;
    }
    if (color_ && color_->isModified()) {
        folder_->setThemeidx(color_->colorIdx());
        color_->setIsModified(false);
        changed = true;
    }
    if (noteType_ && noteType_->isModified()) {
        folder_->setType(noteType_->type());
        noteType_->setIsModified(false);
        changed = true;
    }
    if (theme_ && theme_->isModified()) {
        folder_->setThemetype(theme_->type());
        folder_->setBgidx(theme_->bgidx());
        folder_->setFontidx(theme_->fontidx());
        folder_->setFontsize(theme_->fontsize());
        theme_->setIsModified(false);
        changed = true;
    }
    // The chosen title is taken along with the identifier, because the row shows the cached title
    // and does not look it up again.
    if (calendarChooser_ && calendarChooser_->isModified()) {
        folder_->setDefaultCalendar(calendarChooser_->defaultCal());
        defaultCalendarTitle_ = calendarChooser_->defaultCalTitle();
        calendarChooser_->setIsModified(false);
        changed = true;
    }
    if (reminderChooser_ && reminderChooser_->isModified()) {
        folder_->setDefaultReminderList(reminderChooser_->defaultCal());
        defaultReminderListTitle_ = reminderChooser_->defaultCalTitle();
        reminderChooser_->setIsModified(false);
        changed = true;
    }
    // Virtual and mirror folders are excluded: the all-notes field, for instance, holds a composed
    // text that must not become the folder's title.
    if (titleEditable() && titleText != folder_->title()) {
        folder_->setTitle(titleText);
        changed = true;
    }
    // A folded change stays a change until the dialog saves or drops the copy,
    // so a later evaluation (Done, or Done again after a failed save) sees it.
    if (changed && !defaultNoteFolderChanged())
        modified_ = true;
    return changed || modified_;
}

// ---- Lock and sync ----------------------------------------------------------------------

bool FolderBasicModel::lockSwitchOn() const { return folder_->lock() && gSettings.passcodeLockOn(); }

std::optional<FolderBasicModel::KeypadRequest> FolderBasicModel::switchPasscode(bool on)
{
    modified_ = true;
    if (on && gSettings.passcodeLockOn()) {
        folder_->setLock(true);
        return std::nullopt;
    }
    // The folder's lock stays unchanged until the keypad answers, so the wanted position is
    // remembered here. Switching on without a passcode asks to create one (mode 1); switching off
    // asks to check it (mode 0).
    switchWanted_ = on;
    return KeypadRequest{on ? 1 : 0, 0};
}

FolderBasicModel::AfterKeypad FolderBasicModel::passcodeAnswer(int result, int extraInfo, const QString& passcode)
{
    if (result == 4)
        return AfterKeypad::KeypadStays;
    // The lock is not set here: the caller first writes the passcode to the settings file, then
    // calls passcodeKept.
    if (result == 2) {
        gSettings.OPT_PASSCODELOCK = passcode;
        return AfterKeypad::KeepPasscode;
    }
    if (result == 1) {
        // The keypad serves two purposes. With extraInfo 1 it was opened by requestDelete, so a
        // right passcode leads to the delete question and must leave the lock alone.
        if (extraInfo == 1)
            return AfterKeypad::ConfirmDelete;
        folder_->setLock(switchWanted_);
        modified_ = true;
    }
    return AfterKeypad::Nothing;
}

void FolderBasicModel::passcodeKept(bool kept)
{
    if (!kept)
        return;
    folder_->setLock(true);
    modified_ = true;
}

void FolderBasicModel::switchSync(bool on)
{
    modified_ = true;
    folder_->setSync(on);
}

// ---- Delete -----------------------------------------------------------------------------

std::optional<FolderBasicModel::KeypadRequest> FolderBasicModel::requestDelete() const
{
    // No value means no keypad is needed and the question can follow at once. That includes a
    // folder marked locked while no passcode is set, as there would be nothing to check against.
    if (folder_->lock() && gSettings.passcodeLockOn())
        return KeypadRequest{0, 1};
    return std::nullopt;
}

FolderBasicModel::DeleteQuestion FolderBasicModel::deleteQuestion() const
{
    // The button order must match deleteCode, which goes by index. Mirrors offer two buttons, so
    // code 2, delete with notes, cannot come from their question.
    DeleteQuestion q;
    if (isMirror(kind_)) {
        q.title = fill(L("108_05"), folder_->title());
        q.buttons = {L("31_06"), L("108_04")};
    } else {
        q.title = fill(L("20_01"), folder_->title());
        q.buttons = {L("31_06"), L("20_02"), L("20_03")};
    }
    return q;
}

int FolderBasicModel::deleteCode(int buttonIndex)
{
    // Any other index, such as -1 for a question closed without a button, counts as cancel.
    return buttonIndex == 1 ? 1 : buttonIndex == 2 ? 2 : 0;
}

} // namespace FolderSettings
