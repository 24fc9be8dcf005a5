/*
 * Maps stored option numbers to text keys, picker rows and button frames, with no state of its
 * own; a number outside its range gives an empty result, row -1 or the current choice.
 */
#include "settings/options/OptionRules.h"

namespace OptionRules {

namespace {
// The first key is packed into one number: 3905 with value 4 splits into 39 and 05 + 4, so the
// result is "39_09".
QString keyIn(int value, int count, int first)
{
    if (value < 0 || value >= count)
        return {};
    return QStringLiteral("%1_%2").arg(first / 100, 2, 10, QLatin1Char('0')).arg(first % 100 + value, 2, 10, QLatin1Char('0'));
}
}

QString badgeKey(int mode) { return keyIn(mode, 3, 1303); }
QString todoSoundKey(int sound) { return keyIn(sound, 5, 3905); }
QString anniversarySoundKey(int sound) { return keyIn(sound, 3, 3910); }

int qualityToRow(int quality)
{
    switch (quality) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    default: return -1;
    }
}

int rowToQuality(int row, int current)
{
    switch (row) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return current;
    }
}

QString qualityKey(int quality)
{
    switch (quality) {
    case 0: return QStringLiteral("39_26");
    case 1: return QStringLiteral("39_27");
    case 2: return QStringLiteral("39_25");
    default: return {};
    }
}

QRect backgroundButtonFrame(int n)
{
    if (n < 1 || n > kBackgroundCount)
        return {};
    // Buttons are 80 wide with gaps of 7, so button 6 starts at 14 + 87 * 5 = 449.
    return QRect(14 + 87 * (n - 1), 18, 80, 130);
}

} // namespace OptionRules
