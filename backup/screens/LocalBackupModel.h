#pragma once
// The Wi-Fi backup screen's rules without widgets: its states, what each
// shows (texts, which elements, where the labels sit) and the moves between
// them. One choice per visit: once a button was pressed, both stay hidden.
// The restore page takes further uploads after a restore ended: each one
// restored shows its own progress and outcome.
//
//   choosing --backup--> writingBackup --written--> startingServer
//            --restore-------------------------------> startingServer
//   writingBackup --failed--> backupFailed
//   startingServer --server failed--> serverFailed
//   startingServer --address (or none)--> serving
//   serving --restore began--> restoring --ended--> restored | restoreFailed
//   restored | restoreFailed --restore began--> restoring
//
// Frames are in the screen's content coordinates (below the bar).

#include <QRect>
#include <QString>

struct LocalBackupLook {
    QString heading;
    QRect headingFrame;
    QString text;               // label1
    QRect textFrame;
    bool textCentred = false;   // else top-aligned, left
    bool buttonsVisible = false;
    bool browserVisible = false;
    QString address;            // the red address label
    bool addressVisible = false;
    QString fileText;
    bool fileVisible = false;
    bool overlayVisible = false;
    QString overlayText;
    bool overlayBar = false;    // the progress bar at 0 under the indicator
};

class LocalBackupModel {
public:
    enum class State {
        Choosing,
        WritingBackup,
        StartingServer,
        Serving,
        Restoring,
        Restored,
        RestoreFailed,
        BackupFailed,
        ServerFailed,
    };

    State state() const { return state_; }
    bool isBackupServer() const { return isBackupServer_; }
    QString backupFileName() const { return backupFileName_; }
    QString address() const { return address_; }

    // The moves; each answers false (and changes nothing) where it does not apply.
    bool chooseBackup();
    bool chooseRestore();
    bool backupWritten(const QString& fileName);
    // diskFull: the backup failed for want of room on the disk (said so).
    bool backupFailed(bool diskFull = false);
    bool serverFailed(const QString& reason);
    // address: "http://HOST:PORT/?t=TOKEN", or empty when the machine has none.
    bool addressArrived(const QString& address);
    bool restoreBegan();
    // message: what the user is told (RestoreMessages); empty: the plain outcome.
    bool restoreEnded(bool restored, const QString& message = {});

    // The device stays awake from a choice until the restore ends or the screen goes.
    bool keepsAwake() const;
    // The screen may be left (its back, Escape), but not while a restore runs:
    // leaving stops the server and with it the merge part-way.
    bool mayLeave() const { return state_ != State::Restoring; }

    LocalBackupLook look() const;
    // The device's question about an upload: the name the browser sent and
    // its size, so that the user knows which file it is.
    static QString uploadQuestion(const QString& browserName, qint64 bytes);

    // Frames of the elements that do not move.
    static QRect pictureFrame() { return {110, 30, 320, 109}; }
    static QRect backupButtonFrame() { return {85, 360, 370, 46}; }
    static QRect restoreButtonFrame() { return {85, 420, 370, 46}; }
    static QRect browserFrame() { return {123, 335, 295, 92}; }
    // The address carries the access token, so it is too long for the
    // browser picture's address field: it gets a line of the screen's width
    // under the picture, and the file's name moves down below it.
    static QRect addressFrame() { return {10, 434, 520, 22}; }
    static QRect fileFrame() { return {130, 466, 280, 40}; }
    static QRect overlayFrame() { return {0, 0, 540, 580}; }
    static QRect textFrame() { return {70, 215, 400, 300}; }

private:
    State state_ = State::Choosing;
    bool isBackupServer_ = false;
    QString backupFileName_;
    QString address_;
    QString serverError_;
    bool diskFull_ = false;
    QString restoreMessage_;
};
