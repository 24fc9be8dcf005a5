/*
 * Turns a progress report into the next shown phase and its label text, or into nothing when the
 * report is to be ignored. It keeps no state: the caller holds the phase and passes it in.
 */
#include "app/sync/SyncProgressLabel.h"

#include "platform/core/Strings.h"

namespace SyncProgressLabel {

QString withPercent(const QString& text, int percent)
{
    return percent == 0 ? text : QStringLiteral("%1 %2%").arg(text).arg(percent);
}

std::optional<Step> next(int state, int phase, int percent)
{
    switch (phase) {
    case 0:
        return Step{0, LocalizedString(QStringLiteral("19_01"))};
    case 1:
        if (state > 1)
            return std::nullopt;
        return Step{1, withPercent(LocalizedString(QStringLiteral("104_55")), percent)};
    case 2:
        if (state > 2)
            return std::nullopt;
        return Step{2, withPercent(LocalizedString(QStringLiteral("19_08")), percent)};
    case 3:
        return Step{3, withPercent(QStringLiteral("Dowloading..."), percent)};
    case 4:
        return Step{4, withPercent(QStringLiteral("Uploading..."), percent)};
    case 5:
    case 20:
        // Equal phases pass: with 20 shown, another 20 is accepted, while a late 5 is dropped
        // because 5 < 20.
        if (phase < state)
            return std::nullopt;
        return Step{phase, LocalizedString(QStringLiteral("19_18"))};
    default:
        return std::nullopt;
    }
}

} // namespace SyncProgressLabel
