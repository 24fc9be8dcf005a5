/*
 * Works out what a sync settings screen shows and what its switches and sync-now row do, for
 * either service. Answers are computed at each call from the variant, the settings and the host's
 * sync state, so the screen has to ask again after any of these change. The variant's member
 * pointers pick the service's own fields in the shared settings block. switchChanged() and
 * syncNow() are the calls that write settings and drive the host, and both look for a running sync
 * first.
 */
#include "sync/settingsmodel/SyncSettingsTwin.h"
#include "model/settingsblock/SyncSite.h"
#include "platform/core/Strings.h"
#include <cmath>

QString syncSizeText(int64_t bytes)
{
    // Integer division drops the remainder: 1536 bytes give k = 1 and show as "1 KB".
    const int64_t k = bytes / 1024;
    const int64_t m = k / 1024;
    if (k < 1)
        return QStringLiteral("%1 Byte").arg(bytes);
    if (k < 1024)
        return QStringLiteral("%1 KB").arg(k);
    if (k < 1048576)
        return QStringLiteral("%1 MB").arg(m);
    // Gigabytes are counted from whole megabytes: 1536 MB give 1.5 and show as "1.50 GB", 2048 MB
    // as "2 GB". The decimals go only when the value is exactly whole, so 2049 MB still show as
    // "2.00 GB".
    const float g = float(m) / 1024.0f;
    if (std::floor(g) == g)
        return QString::asprintf("%.0f GB", double(g));
    return QString::asprintf("%.2f GB", double(g));
}

float syncUsageFraction(int64_t used, int64_t total)
{
    if (total <= 0 || used <= 0)
        return 0.0f;
    // The total is above 0 here, so the division is defined; use beyond the capacity, such as 120
    // of 100, is cut to 1.
    const float f = float(used) / float(total);
    return f > 1.0f ? 1.0f : f;
}

QString syncAccountNameWithMark(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('|'));
    // "name|us" splits into two parts and gives "name". A name without the bar is a single part
    // and gives an empty string, which leaves the account row with its label only.
    return parts.size() >= 2 ? parts.front() : QString();
}

// The values are matched to the fields of SyncSettingsVariant by position. Neighbours of the same
// type, such as the three switches in a row, would still compile if swapped, so a new field must
// go into the same place in both tables.
const SyncSettingsVariant kNoteServiceVariant{
    2, "07_10_e", 2, {1, 1, 3, 2, 2, 1}, "Cell1", 100, 99, 10, "104_04", true, true, true,
    &SettingsBlock::OPT_LASTSYNCTIME, &SettingsBlock::OPT_AUTOSYNC, &SettingsBlock::OPT_AUTOSYNCONWIFI,
    2, false, true, 0.1,
};

// Section 2 has two rows here instead of three, in step with showsRemainDays being false; change
// the two together.
const SyncSettingsVariant kDriveVariant{
    1, "07_10", 0, {1, 1, 2, 2, 2, 1}, "Cell", 10, 9, 20, "104_04_01", false, false, false,
    &SettingsBlock::OPT_GOOGLELASTSYNCTIME, &SettingsBlock::OPT_GOOGLEAUTOSYNC, &SettingsBlock::OPT_GOOGLEAUTOSYNCONWIFI,
    1, true, false, 0.0,
};

namespace {
const QString kChinaName = QStringLiteral(" (\u5370\u8c61\u7b14\u8bb0)");
}

int SyncSettingsTwin::rowsInSection(int section) const
{
    // Checked first because the array has exactly six entries and the index is not checked again.
    if (section < 0 || section >= sectionCount())
        return 0;
    return v_.rowsPerSection[size_t(section)];
}

int SyncSettingsTwin::rowHeight(int section, int row) const
{
    // The usage row is the taller one.
    return section == 2 && row == 1 ? 72 : 44;
}

bool SyncSettingsTwin::canSelect(int section) const
{
    return section == 1 || section == 4 || section == 5;
}

// One setting holds the default for both services, so making one the default takes it from the
// other.
bool SyncSettingsTwin::isDefaultService() const { return s_.OPT_SYNCSITE == v_.syncSite; }

bool SyncSettingsTwin::ownSyncNow() const
{
    return v_.syncSite == SyncSite::NoteService ? host_.evernoteSyncNow() : host_.googleSyncNow();
}

bool SyncSettingsTwin::otherSyncNow() const
{
    return v_.syncSite == SyncSite::NoteService ? host_.googleSyncNow() : host_.evernoteSyncNow();
}

SyncSettingsRowState SyncSettingsTwin::rowState(int section, int row) const
{
    SyncSettingsRowState st;
    const bool isDefault = isDefaultService();
    auto dim = [&st] {
        st.touches = false;
        st.textEnabled = false;
        st.labelEnabled = false;
        st.switchEnabled = false;
        st.alpha = kSyncDimmedAlpha;
    };
    if (section == 1) {
        // The other service's sync does not grey this row; syncNow() answers that tap with
        // AnswerInProgress.
        if (!isDefault || ownSyncNow())
            dim();
    } else if (section == 3) {
        // For a service that is not the default both rows are greyed. Otherwise only row 1 can be,
        // and then it keeps its touches and only its label and switch are disabled.
        if (!isDefault) {
            dim();
        } else if (row == 1 && !(s_.*v_.autoSync)) {
            // Wi-Fi only follows the automatic-sync switch.
            st.labelEnabled = false;
            st.switchEnabled = false;
            st.alpha = kSyncDimmedAlpha;
        }
    }
    return st;
}

bool SyncSettingsTwin::switchOn(SwitchKind kind) const
{
    switch (kind) {
    case SwitchKind::Default: return isDefaultService();
    // The dot binds tighter than the member pointer operator, so this applies the variant's
    // pointer to the settings block.
    case SwitchKind::AutoSync: return s_.*v_.autoSync;
    case SwitchKind::WifiOnly: return s_.*v_.autoSyncOnWifi;
    }
    return false;
}

QString SyncSettingsTwin::title(bool china) const
{
    const QString t = LocalizedString(QString::fromLatin1(v_.titleKey));
    return v_.chinaHeader && china ? t + kChinaName : t;
}

QString SyncSettingsTwin::sectionHeader(int section, bool china) const
{
    if (section != 2)
        return {};
    const QString h = LocalizedString(QStringLiteral("104_09"));
    return v_.chinaHeader && china ? h + kChinaName : h;
}

QString SyncSettingsTwin::sectionFooter(int section) const
{
    // The greyed rows below say nothing themselves: the switch's footer says why.
    if (section == 0)
        return isDefaultService() ? QString()
                                  : LocalizedString(QStringLiteral("sync_not_default"))
                                        .arg(LocalizedString(QString::fromLatin1(v_.titleKey)));
    if (section != 1)
        return {};
    const QString label = LocalizedString(QStringLiteral("104_08"));
    const double t = s_.*v_.lastSyncTime;
    // A time of 0, or no date writer set yet, leaves the label with a bare colon.
    if (t > 0 && dateWriter_)
        return QStringLiteral("%1 : %2").arg(label, dateWriter_(t));
    return QStringLiteral("%1 :").arg(label);
}

QString SyncSettingsTwin::syncNowText() const
{
    return LocalizedString(ownSyncNow() ? QStringLiteral("19_08") : QStringLiteral("12_07"));
}

QString SyncSettingsTwin::rowText(int section, int row, const SyncSettingsAccount& account) const
{
    switch (section) {
    case 0: return LocalizedString(QStringLiteral("17_04"));
    case 1: return syncNowText();
    case 2: {
        if (row == 0) {
            const QString label = LocalizedString(QStringLiteral("104_05"));
            const QString name = v_.nameWithMark ? syncAccountNameWithMark(account.username) : account.username;
            return name.isEmpty() ? label : QStringLiteral("%1 : %2").arg(label, name);
        }
        if (row == 2 && v_.showsRemainDays)
            return QStringLiteral("%1 : %2").arg(LocalizedString(QStringLiteral("104_06"))).arg(account.remainday);
        return {};
    }
    case 3: return {};
    case 4: return LocalizedString(row == 0 ? QStringLiteral("12_08") : QStringLiteral("12_09"));
    case 5: return LocalizedString(QStringLiteral("12_03"));
    }
    return {};
}

QString SyncSettingsTwin::usageSubtitle(const SyncSettingsAccount& account) const
{
    // Before the first good read the counts are 0 and would show as "0 Byte / 0 Byte".
    if (!account.present)
        return {};
    return QStringLiteral("%1 / %2").arg(syncSizeText(account.usedmonth), syncSizeText(account.capacity));
}

float SyncSettingsTwin::usageValue(const SyncSettingsAccount& account) const
{
    return account.present ? syncUsageFraction(account.usedmonth, account.capacity) : 0.0f;
}

SyncSettingsTwin::SwitchAnswer SyncSettingsTwin::switchChanged(SwitchKind kind, bool on)
{
    // A sync of either service blocks all three switches. Nothing has been written yet at this
    // point, so the screen only has to put its switch back.
    if (host_.evernoteSyncNow() || host_.googleSyncNow())
        return SwitchAnswer::Refused;
    switch (kind) {
    case SwitchKind::Default:
        if (on) {
            s_.OPT_SYNCSITE = v_.syncSite;
            if (host_.getSyncButtonState() != 0)
                host_.setSyncButtonState(0);
        } else {
            // Only the default changes: the automatic sync setting stays as it was.
            s_.OPT_SYNCSITE = 0;
        }
        break;
    case SwitchKind::AutoSync:
        s_.*v_.autoSync = on;
        if (on)
            s_.autoSyncPending = true;
        host_.setSyncButtonImage(v_.syncButtonImage);
        break;
    case SwitchKind::WifiOnly:
        s_.*v_.autoSyncOnWifi = on;
        break;
    }
    return SwitchAnswer::Applied;
}

SyncSettingsTwin::SyncNowAnswer SyncSettingsTwin::syncNow()
{
    // Tested before the other service, so a tap during this service's own sync gets no message
    // even if both are running.
    if (ownSyncNow())
        return SyncNowAnswer::Nothing;
    if (otherSyncNow())
        return SyncNowAnswer::AnswerInProgress;
    // The flag and the network indicator are set before performSync(), so they already hold when
    // the sync begins. SyncSettingsSession::syncStopped() turns the indicator off again.
    s_.userStartedSync = true;
    if (v_.networkIndicator)
        host_.setNetworkActivity(true);
    host_.performSync();
    return SyncNowAnswer::Started;
}
