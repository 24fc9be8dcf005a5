#pragma once
// Standard Base64 (RFC 4648: A-Z a-z 0-9 + /, padding '=').

#include <QByteArray>
#include <QString>

namespace Base64 {

// Encodes without line breaks.
QString encode(const QByteArray& data);

// Encodes, adding "\n" before a group of four whenever the output has grown by
// at least lineLength characters since the last break. 0 means no breaks.
QString encodeWithLineLength(const QByteArray& data, int lineLength);

// Decodes, skipping characters outside the alphabet (line breaks, blanks) and
// stopping at the first padding character.
QByteArray decode(const QString& text);

} // namespace Base64
