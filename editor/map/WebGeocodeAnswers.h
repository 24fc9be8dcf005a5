#pragma once
// Readers of the map web service's answers: the XML geocoding answer (reverse
// and forward) and the older CSV answer. XML passes the toolkit's safety gate
// first (no DTD subset, no entity but the five XML ones) and must stay under
// kMaxAnswerBytes; an answer that fails either is read as no answer.

#include "editor/map/GeoAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace webgeo {

inline constexpr qsizetype kMaxAnswerBytes = 512 * 1024;

// The text of the first "formatted_address" element; empty when none.
QString firstFormattedAddress(const QByteArray& xml);

// The quoted address of a CSV answer whose first field is "200"; empty otherwise.
QString csvAddress(const QByteArray& text);

// A forward answer: the status as a number (200 success; "OK" and
// "ZERO_RESULTS" are 200) and the results in order, each at the centre of its
// viewport (its location when it has none).
struct ForwardAnswer {
    int status = 0;
    QList<GeoAddress> results;
};
std::optional<ForwardAnswer> parseForwardXml(const QByteArray& xml);

} // namespace webgeo
