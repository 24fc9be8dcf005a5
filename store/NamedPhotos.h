#pragma once
// Which photo files the stored notes name: how the keeping of a picture
// handed over learns whether its note was stored. A read that failed is an
// answer of its own, never "none": nothing may be let go, or made again, on it.

#include <QStringList>

#include <optional>

class DBAccess;

namespace NamedPhotos {

// Of these photo file names, the ones a stored note names (empty: none);
// nullopt when the notes could not be read.
[[nodiscard]] std::optional<QStringList> among(DBAccess& db, const QStringList& names);

} // namespace NamedPhotos
