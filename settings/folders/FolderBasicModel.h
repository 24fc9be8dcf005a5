#pragma once
// The rules of the folder settings' basic page, without widgets: which rows a
// folder kind shows, the texts they show, the pickers it opens and folds
// back into the dialog's folder copy, the lock and sync switches with their
// keypad steps, and the delete question.
//
// Evaluation (isModifiedSettings) folds the result of every picker that
// changed, all in one go, so a picker closed after another is never lost.

#include "calendar/reminders/CalendarChooser.h"
#include "settings/folders/FolderKind.h"
#include "settings/folders/FolderPickerStates.h"
#include "model/Data_Folder.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace FolderSettings {

enum class BasicRow {
    Title, Icon, Color,
    NoteType, Theme, DefaultFolder, DefaultCalendar, DefaultReminderList,
    Lock, Sync,
};

struct BasicSection {
    QString headerKey;   // empty: none
    QString footerKey;
    QList<BasicRow> rows;
};

class FolderBasicModel {
public:
    // folder: the dialog's copy, changed in place; calendars: read once.
    FolderBasicModel(std::shared_ptr<Data_Folder> folder, FolderKind kind, const DeviceCalendars& calendars);

    FolderKind kind() const { return kind_; }
    const DeviceCalendars& calendars() const { return calendars_; }
    Data_Folder& folder() { return *folder_; }
    const Data_Folder& folder() const { return *folder_; }

    // ---- Rows and texts ----
    QList<BasicSection> sections() const;
    static int rowHeight(int section, int row) { return section == 0 && row == 0 ? 54 : section == 0 && row == 2 ? 70 : 52; }
    int headerHeight(int section) const { return section == 0 ? (isMirror(kind_) ? 46 : 16) : 36; }
    // Rows that open a screen (disclosure mark, tappable).
    bool opensScreen(BasicRow row) const;
    QString noteTypeDetail() const;
    QString themeDetail() const;
    QString defaultFolderTitle() const;   // the default-folder row
    QString defaultCalendarTitle() const { return defaultCalendarTitle_; }
    QString defaultReminderListTitle() const { return defaultReminderListTitle_; }
    // The title field's text and whether it takes touches.
    QString titleFieldText() const;
    bool titleEditable() const { return kind_ == FolderKind::Stored || kind_ == FolderKind::New; }
    // The grey of the composed virtual titles, else the dark button text.
    bool titleGrey() const { return isVirtual(kind_); }
    bool hasDeleteButton() const { return kind_ != FolderKind::AllNotes && kind_ != FolderKind::Today; }
    QString deleteButtonKey() const { return isMirror(kind_) ? QStringLiteral("108_04") : QStringLiteral("20_02"); }
    static QString noFolderName();

    // ---- Pickers ----
    // Each opening counts as a change, even when the picker is cancelled.
    // The colour list is kept from its first opening; the others are made anew.
    FolderPickers::IconState& openIcon();
    FolderPickers::ColorState& openColor();
    FolderPickers::NoteTypeState& openNoteType();
    FolderPickers::ThemeState& openTheme();
    Reminders::CalendarChooserState openCalendarChooser();
    Reminders::CalendarChooserState openReminderChooser();
    // A chooser left (Cancel or Done): its state as it ended.
    void calendarChooserLeft(const Reminders::CalendarChooserState& state) { calendarChooser_ = state; }
    void reminderChooserLeft(const Reminders::CalendarChooserState& state) { reminderChooser_ = state; }
    FolderPickers::IconState* icon() const { return icon_.get(); }
    FolderPickers::ColorState* color() const { return color_.get(); }
    FolderPickers::NoteTypeState* noteType() const { return noteType_.get(); }
    FolderPickers::ThemeState* theme() const { return theme_.get(); }

    // The plain folder chooser's answer (its opening is no change).
    int defaultNoteFolder() const { return defaultNoteFolder_; }
    void setDefaultNoteFolder(int idx) { defaultNoteFolder_ = idx; }

    // The title field's Return or a tap elsewhere: takes the text.
    void doneEdit(const QString& text);

    // ---- Evaluation ----
    // titleText: the title field's text now. Folds every changed picker into
    // the folder copy (clearing its flag) and the title; true when anything
    // differs from the stored state or this page was changed.
    bool isModifiedSettings(const QString& titleText);
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }
    // The default folder differs from the setting of the virtual folder.
    bool defaultNoteFolderChanged() const;

    // ---- Lock and sync ----
    struct KeypadRequest {
        int mode = 0;        // 0 check, 1 create
        int extraInfo = 0;   // 0 the lock switch, 1 delete
    };
    bool lockSwitchOn() const;
    // The switch was flipped to on; a keypad to show, or none (locked at once).
    std::optional<KeypadRequest> switchPasscode(bool on);
    enum class AfterKeypad { Nothing, ConfirmDelete, KeypadStays, KeepPasscode };
    // The keypad's answer (result 0 cancelled, 1 right, 2 created, 4 address
    // registered). A created passcode goes to the settings block; the caller
    // writes it to the settings file (KeepPasscode) and hands the outcome to
    // passcodeKept. Answer 4 comes before the keypad's own closing answer
    // (2), so the keypad stays for it.
    AfterKeypad passcodeAnswer(int result, int extraInfo, const QString& passcode);
    // The created passcode is in the settings file (kept), or the file
    // refused it and the settings block holds the file's again. The folder
    // locks only once the passcode is kept: a folder stored locked while no
    // passcode is stored would open freely at the next start.
    void passcodeKept(bool kept);
    void switchSync(bool on);

    // ---- Delete ----
    // A locked folder while a passcode is set asks for it first.
    std::optional<KeypadRequest> requestDelete() const;
    struct DeleteQuestion {
        QString title;
        QStringList buttons;   // cancel, destructive, [with notes]
        int cancelIndex = 0;
        int destructiveIndex = 1;
    };
    DeleteQuestion deleteQuestion() const;
    // The question's answer as a code for the dialog: 1 delete, 2 with its notes, 0 nothing.
    static int deleteCode(int buttonIndex);

private:
    int settingNoteFolder() const;

    std::shared_ptr<Data_Folder> folder_;
    FolderKind kind_;
    DeviceCalendars calendars_;
    int defaultNoteFolder_ = 0;
    QString defaultCalendarTitle_;
    QString defaultReminderListTitle_;
    std::unique_ptr<FolderPickers::IconState> icon_;
    std::unique_ptr<FolderPickers::ColorState> color_;
    std::unique_ptr<FolderPickers::NoteTypeState> noteType_;
    std::unique_ptr<FolderPickers::ThemeState> theme_;
    std::optional<Reminders::CalendarChooserState> calendarChooser_;
    std::optional<Reminders::CalendarChooserState> reminderChooser_;
    bool switchWanted_ = false;   // the lock switch's position while its keypad is up
    bool modified_ = false;
};

} // namespace FolderSettings
