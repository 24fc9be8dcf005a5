#pragma once
// The settings hub's rows and its guard rules, apart from the widgets: eleven
// rows in four sections, which rows ask for the passcode first, and the value
// of the passcode row.

#include <QList>
#include <QString>

namespace HubRows {

enum class Action { About, General, Passcode, Todo, Calendars, Tags, NoteSync, DriveSync, Transfer, FileBackup, WifiBackup };

struct Row {
    Action action;
    QString icon;        // picture name
    QString title;       // display text
    int extraInfo = -1;  // the keypad's extraInfo for guarded rows
    bool disclosure = true;
};

struct Section {
    QString header;
    QList<Row> rows;
};

inline constexpr int kRowHeight = 50;

QList<Section> sections();
// "07_08" when a passcode is set (exactly four characters), else "07_09".
QString passcodeValueKey(const QString& passcode);
inline bool passcodeSet(const QString& passcode) { return passcode.size() == 4; }

// What a tap does first.
enum class Gate { Open, AskPasscode };
// The passcode row asks whenever a passcode is set (else opens its settings
// at once); the sync, transfer and backup rows ask only when the transfer
// lock is on and a passcode is set; the others never ask.
Gate gate(Action action, const QString& passcode, bool transferLock);

// The action of a keypad extraInfo (0 passcode, 1 transfer, 2 Wi-Fi backup,
// 3 drive sync, 4 note-service sync, 5 file backup).
Action actionOfExtraInfo(int extraInfo);

} // namespace HubRows
