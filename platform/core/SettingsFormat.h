#pragma once
// The format of our settings files: INI text as Qt's INI format writes it
// (sections, escaped keys, quoted and escaped values, lists), so files written
// by earlier versions read with the same keys and values, but read by our own
// reader. Qt's INI reader decodes "@Variant(...)" and "@DateTime(...)" with
// QDataStream, which trusts the lengths it reads; this reader never decodes
// anything: a value is a string, a list of strings, or (for "@Invalid()") no
// value. A value that starts with a single "@" is of a type we never store
// and is left out, however it was quoted or escaped.
//
// Our settings hold texts, integers and flags (integers and flags are written
// as their text, as Qt writes them); the typed readers parse that text.

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

namespace SettingsFormat {

// The format to open our settings files with. Registered on first use;
// registering makes no QObject, so this may run before the application object.
QSettings::Format format();

// What the reader makes of text: keys "section/key" (keys of [General] without
// a section) to QString, QStringList or invalid values.
QSettings::SettingsMap read(QByteArrayView text);

// The text of settings, as Qt's INI format writes them.
QByteArray write(const QSettings::SettingsMap& settings);

} // namespace SettingsFormat
