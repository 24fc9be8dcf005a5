#pragma once
// The font table that folders and notes index into (fontidx), and the mapping
// of its names onto the fonts installed here. Names are the ones stored with
// older data; a Linux desktop has none of them, so each name maps to a
// fontconfig family of the same character (sans, serif, mono, script, Korean)
// with its weight and slant.

#include <QFont>
#include <QString>
#include <QStringList>

namespace FontTable {

inline constexpr int kFontCount = 139;

// Font names by index, kFontCount entries; entry 0 is the system default.
const QStringList& names();
// Display titles for the font chooser, same order. Entry 0 is the
// localised text of "15_03", read when the list is first built.
QStringList titles();

// A font for a stored font name at a size in points (1 point = 1 pixel).
// Unknown names give the default sans family. Every font falls back to a
// Korean-capable family for glyphs its own family lacks.
QFont fontForName(const QString& name, double size);

// The installed family a name maps to (for tests and the font chooser).
QString familyForName(const QString& name);

// The Korean-capable family every font falls back to.
QString koreanFallbackFamily();

} // namespace FontTable
