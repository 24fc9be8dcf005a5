/*
 * Maps a mode and list position to one of eight table entries, and an entry to its title or sound
 * name.
 */
#include "calendar/options/AlarmSounds.h"

#include "platform/core/Strings.h"

namespace {

struct Sound {
    const char* titleKey;
    const char* file;
};

// The index is the file number, so reordering entries changes what stored positions mean.
constexpr Sound kSounds[8] = {
    {"39_05", "alert_43"},   {"39_06", "alert_24"},          {"39_07", "birdSound"},
    {"39_08", "alarmclock"}, {"39_09", "trumpet"},           {"39_10", "musicalStringsChimes"},
    {"39_11", "pianoAccentMelody"}, {"39_12", "happyBirthday"},
};

} // namespace

int AlarmSounds::count(int mode)
{
    return mode == 0 ? 5 : mode == 1 ? 3 : 0;
}

int AlarmSounds::fileIndex(int mode, int index)
{
    // For an unknown mode count() is 0, so every index gives -1 and title() stays empty.
    if (index < 0 || index >= count(mode))
        return -1;
    return mode == 1 ? 5 + index : index;
}

QString AlarmSounds::title(int mode, int index)
{
    const int f = fileIndex(mode, index);
    return f < 0 ? QString() : LocalizedString(QString::fromLatin1(kSounds[f].titleKey));
}

QString AlarmSounds::fileName(int fileIndex)
{
    return fileIndex >= 0 && fileIndex < 8 ? QString::fromLatin1(kSounds[fileIndex].file) : QString();
}
