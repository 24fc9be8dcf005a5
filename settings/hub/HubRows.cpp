/*
 * Describes the settings hub as plain data and decides which rows ask for the passcode first. A
 * guarded row carries a number in extraInfo; actionOfExtraInfo() turns that number back into the
 * action, so the two tables must be changed together.
 */
#include "settings/hub/HubRows.h"

#include "platform/core/Strings.h"

namespace HubRows {

namespace {
QString t(const char* key) { return LocalizedString(QString::fromLatin1(key)); }
}

QList<Section> sections()
{
    Section about;
    // The trailing values spell out extraInfo and disclosure: -1 because the row is never guarded,
    // false for no disclosure. Rows that omit them get -1 and true.
    about.rows << Row{Action::About, QStringLiteral("settings_icon_info.png"),
                      QStringLiteral("%1 & %2").arg(t("08_05"), t("08_08")), -1, false};
    Section settings;
    settings.header = t("07_01");
    settings.rows << Row{Action::General, QStringLiteral("settings_icon_gen.png"), t("39_20")}
                  << Row{Action::Passcode, QStringLiteral("settings_icon_passcode.png"), t("07_03"), 0}
                  << Row{Action::Todo, QStringLiteral("settings_icon_todo.png"), t("07_05")}
                  << Row{Action::Calendars, QStringLiteral("settings_icon_calendar.png"),
                         QStringLiteral("%1/%2").arg(t("108_14"), t("108_02"))}
                  << Row{Action::Tags, QStringLiteral("settings_icon_tag.png"), t("116_01")};
    Section sync;
    sync.header = t("12_01");
    // These numbers are keypad codes, not positions: the first row here has 4 and the second 3.
    sync.rows << Row{Action::NoteSync, QStringLiteral("settings_icon_sync2.png"),
                     QStringLiteral("%1 (%2)").arg(t("07_10_e"), t("07_04")), 4}
              << Row{Action::DriveSync, QStringLiteral("settings_icon_sync.png"),
                     QStringLiteral("%1 (%2)").arg(t("07_10"), t("07_04")), 3}
              << Row{Action::Transfer, QStringLiteral("settings_icon_network.png"), t("35_02"), 1};
    Section backup;
    backup.header = t("12_12");
    backup.rows << Row{Action::FileBackup, QStringLiteral("settings_icon_backup.png"), t("39_44"), 5}
                << Row{Action::WifiBackup, QStringLiteral("settings_icon_backup2.png"), t("39_45"), 2};
    return {about, settings, sync, backup};
}

QString passcodeValueKey(const QString& passcode)
{
    return passcodeSet(passcode) ? QStringLiteral("07_08") : QStringLiteral("07_09");
}

Gate gate(Action action, const QString& passcode, bool transferLock)
{
    switch (action) {
    case Action::Passcode:
        return passcodeSet(passcode) ? Gate::AskPasscode : Gate::Open;
    case Action::NoteSync:
    case Action::DriveSync:
    case Action::Transfer:
    case Action::FileBackup:
    case Action::WifiBackup:
        // Both conditions are needed. With the lock on but a passcode of other than four
        // characters, the row opens directly, as there is no set passcode to ask for.
        return transferLock && passcodeSet(passcode) ? Gate::AskPasscode : Gate::Open;
    default:
        return Gate::Open;
    }
}

Action actionOfExtraInfo(int extraInfo)
{
    switch (extraInfo) {
    case 0: return Action::Passcode;
    case 1: return Action::Transfer;
    case 2: return Action::WifiBackup;
    case 3: return Action::DriveSync;
    case 4: return Action::NoteSync;
    // Code 5 lands here, and so does any other number, including the -1 of unguarded rows. A new
    // guarded row needs a case of its own.
    default: return Action::FileBackup;
    }
}

} // namespace HubRows
