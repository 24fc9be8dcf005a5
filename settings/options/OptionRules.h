#pragma once
// The rules of the option screens, apart from their widgets: the texts of
// each value (empty outside the known range), the picture-size row order, the
// switches that show the opposite of their stored flag, and the background
// buttons' frames.

#include <QRect>
#include <QString>

namespace OptionRules {

// Badge modes 0..2: "13_03".."13_05".
QString badgeKey(int mode);
// To-do sounds 0..4: "39_05".."39_09"; anniversary sounds 0..2: "39_10".."39_12".
QString todoSoundKey(int sound);
QString anniversarySoundKey(int sound);

// Picture size: the picker lists the sizes from small to large, so qualities
// 2, 0, 1 are its rows 0, 1, 2. Any other quality ticks no row.
int qualityToRow(int quality);
// The row back to the quality; any other row keeps `current`.
int rowToQuality(int row, int current);
// The general settings' value text of a quality: 0 "39_26", 1 "39_27", 2 "39_25".
QString qualityKey(int quality);

// "OPT_NOAUTOALARM", "OPT_SAVEPHOTOALBUM" and "OPT_HIDEUNDOREDO" are YES when
// their switch is off, so a missing key shows the switch on.
inline bool switchShows(bool storedFlag) { return !storedFlag; }
inline bool flagFor(bool switchOn) { return !switchOn; }

// Background button n (1..6): 80 x 130 at y 18.
inline constexpr int kBackgroundCount = 6;
QRect backgroundButtonFrame(int n);
inline constexpr int kBackgroundRowHeight = 166;

} // namespace OptionRules
