#pragma once
// Character references: decoding of HTML 4 named references and numeric
// references, the one-pass decoding of the five XML entities, and escaping.

#include <QString>

namespace vqtext {

// Decodes "&name;" for the HTML 4 names (and "apos"), "&#NNN;" and "&#xHH;".
// One pass: decoded text is not decoded again ("&amp;lt;" gives "&lt;").
// Unknown names and malformed references stay as they are; a numeric
// reference to 0, a surrogate or beyond U+10FFFF gives U+FFFD.
QString decodeHtmlEntities(const QString& text);

// Decodes only "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;", one pass.
QString decodeXmlEntities(const QString& text);

// True when name (without "&" and ";") is an HTML 4 entity name or "apos".
bool isHtmlEntityName(QStringView name);

// True for the five names XML itself knows: amp, lt, gt, quot and apos.
bool isXmlEntityName(QStringView name);

// Escapes "&", "<", ">" and the double quote for text or attribute values of
// XML and HTML.
QString escapeXml(const QString& text);

} // namespace vqtext
