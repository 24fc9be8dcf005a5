/*
 * Moves the process-wide settings between memory and the user defaults by running one key table
 * through macros, while overloads pick the store call from the type of the variable. readAll fills
 * the block and publishes a copy for the worker threads. The crash guard needs readAll to have run
 * first, because it judges by the sync markers in memory.
 */
#include "model/settingsblock/SettingsBlock.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/defaults/UserDefaults.h"

SettingsBlock gSettings;

namespace {

// Reading binds the variable by reference, so a setting type without its own overload fails to
// compile instead of being converted.
void readOne(const UserDefaults& s, const QString& key, int32_t& v) { v = s.integerForKey(key); }
void readOne(const UserDefaults& s, const QString& key, bool& v) { v = s.boolForKey(key); }
void readOne(const UserDefaults& s, const QString& key, double& v) { v = s.doubleForKey(key); }
void readOne(const UserDefaults& s, const QString& key, QString& v) { v = s.stringForKey(key); }
void readOne(const UserDefaults& s, const QString& key, int8_t& v) { v = int8_t(s.integerForKey(key)); }

void writeOne(UserDefaults& s, const QString& key, int32_t v) { s.setInteger(key, v); }
void writeOne(UserDefaults& s, const QString& key, bool v) { s.setBool(key, v); }
void writeOne(UserDefaults& s, const QString& key, double v) { s.setDouble(key, v); }
void writeOne(UserDefaults& s, const QString& key, int8_t v) { s.setInteger(key, v); }
void writeOne(UserDefaults& s, const QString& key, const QString& v)
{
    // Both user names go back as an empty string when missing; any other
    // missing string stays a missing key.
    const bool userName = key == QLatin1String("OPT_EVERNOTEUSERNAME")
        || key == QLatin1String("OPT_GOOGLEUSERNAME");
    if (!v.isNull())
        s.setString(key, v);
    else if (userName)
        s.setString(key, QString(QLatin1String("")));
    else
        s.removeKey(key);
}

// For these keys the store keeps what it holds, even when the variable in memory differs.
bool skippedOnWriteBack(const QString& key)
{
    return key == QLatin1String("OPT_LASTSYNCTIME") || key == QLatin1String("OPT_GOOGLELASTSYNCTIME")
        || key == QLatin1String("OPT_GOOGLESYNCERROR");
}

} // namespace

void SettingsBlock::readAll(const UserDefaults& store)
{
#define VQ_READ_SETTING(type, key) readOne(store, QStringLiteral(#key), key);
    // Each row becomes one readOne call whose key is the variable's own name, so renaming a
    // variable also changes the key it is stored under.
    VQ_SETTINGS_KEYS(VQ_READ_SETTING)
#undef VQ_READ_SETTING
    WorkerSettings::publish();
}

bool SettingsBlock::applyCrashGuard(UserDefaults& store, bool isPreviousCrash)
{
    // One crash is blamed on one service. With both markers set, OPT_AUTOSYNC goes off, the flag
    // turns false, and the second block leaves OPT_GOOGLEAUTOSYNC as it was.
    if (OPT_SYNCERROR && isPreviousCrash) {
        OPT_AUTOSYNC = false;
        store.setBool(QStringLiteral("OPT_AUTOSYNC"), false);
        isPreviousCrash = false;
    }
    // Cleared with or without a crash: a marker left set would put the blame on this service after
    // a later, unrelated crash.
    OPT_SYNCERROR = false;
    store.setBool(QStringLiteral("OPT_SYNCERROR"), false);
    store.synchronize();

    if (OPT_GOOGLESYNCERROR && isPreviousCrash) {
        OPT_GOOGLEAUTOSYNC = false;
        store.setBool(QStringLiteral("OPT_GOOGLEAUTOSYNC"), false);
        isPreviousCrash = false;
    }
    OPT_GOOGLESYNCERROR = false;
    store.setBool(QStringLiteral("OPT_GOOGLESYNCERROR"), false);
    store.synchronize();
    return isPreviousCrash;
}

void SettingsBlock::applyFirstRunFixes(bool hasCamera)
{
    // A missing key reads as 0, so here and for the two filters below 0 counts as never chosen.
    if (OPT_TODAYDEFAULTFOLDERTYPE == 0)
        OPT_TODAYDEFAULTFOLDERTYPE = 1;
    // The desktop background is applied by the main window once it exists.
    if (OPT_CALFILTER == 0)
        OPT_CALFILTER = kCalFilterDefault;
    if (OPT_TODAYCALFILTER == 0)
        OPT_TODAYCALFILTER = kTodayCalFilterDefault;
    animateTransitions = true;
    // A missing size reads as 0 and lands here too. Theme and background are reset together with
    // the size: 9 becomes 16 and loses both, 10 keeps everything.
    if (OPT_DEFAULTFONTSIZE <= 9) {
        OPT_DEFAULTFONTSIZE = 16;
        OPT_DEFAULTFOLDERTHEMETYPE = 1;
        OPT_DEFAULTBGIDX = -1;
    }
    if (OPT_TODAYDEFAULTFONTSIZE <= 9) {
        OPT_TODAYDEFAULTFONTSIZE = 16;
        OPT_TODAYDEFAULTFOLDERTHEMETYPE = 1;
        OPT_TODAYDEFAULTBGIDX = -1;
    }
    cameraAvailable = hasCamera;
}

void SettingsBlock::writeBack(UserDefaults& store)
{
    if (OPT_EVERNOTEUSERNAME.isNull())
        OPT_EVERNOTEUSERNAME = QLatin1String("");
    if (OPT_GOOGLEUSERNAME.isNull())
        OPT_GOOGLEUSERNAME = QLatin1String("");
#define VQ_WRITE_SETTING(type, key) \
    if (!skippedOnWriteBack(QStringLiteral(#key))) writeOne(store, QStringLiteral(#key), key);
    VQ_SETTINGS_KEYS(VQ_WRITE_SETTING)
#undef VQ_WRITE_SETTING
    store.setString(QStringLiteral("OPT_GOOGLEPASSWORD"), QString(QLatin1String("")));
    store.synchronize();
}
