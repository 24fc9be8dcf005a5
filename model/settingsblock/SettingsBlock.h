#pragma once
// The settings block: process-wide variables mirroring the "OPT_" keys of the
// user defaults. Read once at start (readAll), changed by the screens while the
// app runs, written back together on resign-active and terminate (writeBack).
// Each variable is named after its key: gSettings.OPT_CALFILTER.

#include "platform/core/AtomicValue.h"
#include "model/settingsblock/SettingsKeys.h"

#include <QString>
#include <cstdint>

class UserDefaults;

// This port builds the behaviour of platform version 7 only.
inline constexpr double platformVersion = 7.0;

namespace settingsdetail {
using Int = int32_t;
using Bool = bool;
using Double = double;
using String = QString;
using Byte = int8_t;
}

// Filter bits of the kinds a folder view shows.
inline constexpr int kCalFilterDefault = 1052945;      // 0x101111
inline constexpr int kTodayCalFilterDefault = 0x1111111;

struct SettingsBlock {
#define VQ_DECLARE_SETTING(type, key) settingsdetail::type key{};
    VQ_SETTINGS_KEYS(VQ_DECLARE_SETTING)
#undef VQ_DECLARE_SETTING

    // Not stored.
    int currentBackground = -1;
    double systemVersion = platformVersion;
    bool cameraAvailable = false;
    bool passcodeShowing = false;
    bool autoSyncPending = false;
    bool userStartedSync = false;
    bool animateTransitions = true;
    // Written by the reminder fetch on a worker, read by the screens.
    AtomicValue<int> allNoteCount = 0;

    // Reads every key, in the table's order. A missing key reads as 0, false, 0.0 or a null string.
    void readAll(const UserDefaults& store);

    // The crash guard: switches off the automatic sync of the service whose sync
    // marker survived a crash (the note service first) and clears both markers,
    // writing each change to the store at once. Returns isPreviousCrash as left
    // (false once one service has taken the blame).
    bool applyCrashGuard(UserDefaults& store, bool isPreviousCrash);

    // First-run fixes; change the variables only.
    void applyFirstRunFixes(bool hasCamera);

    // Writes every key back except the two last sync times and the Drive sync
    // marker, then synchronises the store once.
    void writeBack(UserDefaults& store);

    // A passcode lock is in force when the passcode has exactly four characters.
    bool passcodeLockOn() const { return OPT_PASSCODELOCK.size() == 4; }

    // Restores every variable to its value before readAll (tests).
    void clear() { *this = SettingsBlock(); }
};

extern SettingsBlock gSettings;
