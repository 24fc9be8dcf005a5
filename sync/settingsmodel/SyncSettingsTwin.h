#pragma once
// The rules shared by the note-service and the Drive sync settings screens:
// sections and rows, which rows take touches, the enabled states, the texts
// and the switches. The two services differ only in the SyncSettingsVariant
// they are built with (the table at kNoteServiceVariant / kDriveVariant).
#include "model/settingsblock/SettingsBlock.h"
#include "sync/settingsmodel/SyncFailureWords.h"
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QObject;

// A byte count as the screens show it: "1023 Byte", "1 KB", "1 MB", "1 GB",
// "1.50 GB" (whole kilobytes and megabytes truncated).
QString syncSizeText(int64_t bytes);

// The usage bar's value: used / total, 0 when the total is 0 or below (no
// division by zero), clamped to 0..1.
float syncUsageFraction(int64_t used, int64_t total);

// The account name shown in the account row: the part before "|" when the
// stored name has one, else none.
QString syncAccountNameWithMark(const QString& stored);

struct SyncSettingsVariant {
    int syncSite;                        // the "OPT_SYNCSITE" value that makes it the default
    const char* titleKey;                // screen title
    int isLoginAfterInit;
    std::array<int, 6> rowsPerSection;
    const char* cellReuseId;
    int switchTag;
    int labelTag;
    int overlayTag;
    const char* usageTitleKey;
    bool showsRemainDays;                // section 2 has the days row
    bool chinaHeader;                    // header and title get the China variant
    bool nameWithMark;                   // the stored name carries "|us"/"|ch"
    double SettingsBlock::*lastSyncTime;
    bool SettingsBlock::*autoSync;
    bool SettingsBlock::*autoSyncOnWifi;
    int syncButtonImage;                 // image set after the automatic-sync switch
    bool networkIndicator;               // on at sync now, off at the end of a sync
    bool portraitOnly;
    double openDelaySeconds;             // account read delay after a fresh sign-in
};

extern const SyncSettingsVariant kNoteServiceVariant;
extern const SyncSettingsVariant kDriveVariant;

// The account as last read (Data_SyncUser's shown fields).
struct SyncSettingsAccount {
    bool present = false;
    QString username;
    int64_t usedmonth = 0;
    int64_t capacity = 0;
    int remainday = 0;
};

// What an account read brings: the account, or a failure with the HTTP
// status of a failed Drive query (0: no answer) and, for the note service,
// what happened.
struct SyncAccountRead {
    bool ok = false;
    SyncSettingsAccount account;
    bool chinaHost = false;   // the note service's session is on the China host
    int httpStatus = 0;
    SyncFailure failure = SyncFailure::None;
};

// What the screens ask of the main screen's sync control. Sites: 1 Drive,
// 2 the note service.
class SyncSettingsHost {
public:
    virtual ~SyncSettingsHost() = default;
    virtual bool evernoteSyncNow() const = 0;
    virtual bool googleSyncNow() const = 0;
    virtual bool getSyncButtonState() const = 0;
    virtual void setSyncButtonState(int state) = 0;
    virtual void setSyncButtonImage(int service) = 0;
    virtual void performSync() = 0;
    virtual void setNetworkActivity(bool on) = 0;
    // Sets up the site's shared session and answers whether it is signed in.
    virtual bool signedIn(int site) = 0;
    // Reads the signed-in account (the note service off the main thread,
    // Drive through its about query); done runs on the main thread while
    // context lives.
    virtual void readAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done) = 0;
    // The read after a sign-in: the account's row is stored too (a new one
    // gets its sync rows and asks for a first full sync; a first Drive account
    // takes over the Drive rows made before any sign-in), and the service's
    // user name setting follows it. A failed read stores nothing.
    virtual void checkAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done) = 0;
    // Stops the site's running sync and signs its session out; the account
    // row and the settings stay.
    virtual void signOut(int site) = 0;
};

struct SyncSettingsRowState {
    bool touches = true;  // the cell takes touches
    bool textEnabled = true;
    bool labelEnabled = true;   // the row's title label (section 3)
    bool switchEnabled = true;  // the row's switch (sections 0 and 3)
    double alpha = 1.0;
};

inline constexpr double kSyncDimmedAlpha = 112.0 / 255.0;

class SyncSettingsTwin {
public:
    enum class SwitchKind { Default, AutoSync, WifiOnly };
    enum class SwitchAnswer { Applied, Refused };  // Refused: put it back, show "104_15"
    enum class SyncNowAnswer { Nothing, AnswerInProgress, Started };

    SyncSettingsTwin(const SyncSettingsVariant& variant, SettingsBlock& settings, SyncSettingsHost& host)
        : v_(variant), s_(settings), host_(host) {}

    const SyncSettingsVariant& variant() const { return v_; }
    static constexpr int sectionCount() { return 6; }
    int rowsInSection(int section) const;
    int rowHeight(int section, int row) const;
    // Rows of sections 1, 4 and 5 can be selected; 0, 2 and 3 answer none.
    bool canSelect(int section) const;

    bool isDefaultService() const;
    bool ownSyncNow() const;    // this service's engine syncs
    bool otherSyncNow() const;  // the other service's engine syncs

    // The state applied after a cell is filled.
    SyncSettingsRowState rowState(int section, int row) const;
    bool switchOn(SwitchKind kind) const;

    // Texts: the screen title and headers (china: signed in on the China host).
    QString title(bool china) const;
    QString sectionHeader(int section, bool china) const;
    QString sectionFooter(int section) const;  // section 0: why the rows are greyed; 1: last sync time
    QString syncNowText() const;
    // The cell text of a plain row (not the usage row; empty for switch rows of section 3).
    QString rowText(int section, int row, const SyncSettingsAccount& account) const;
    QString usageSubtitle(const SyncSettingsAccount& account) const;
    float usageValue(const SyncSettingsAccount& account) const;

    // A switch changed to on. Refused while either engine syncs.
    SwitchAnswer switchChanged(SwitchKind kind, bool on);
    // A tap on sync now.
    SyncNowAnswer syncNow();
    // Writes the footer's last sync time (the screen gives the toolkit's date text).
    void setDateWriter(std::function<QString(double secondsSince1970)> writer) { dateWriter_ = std::move(writer); }

private:
    const SyncSettingsVariant& v_;
    SettingsBlock& s_;
    SyncSettingsHost& host_;
    std::function<QString(double)> dateWriter_;
};
