#pragma once
// Hand-written scans for the few tag patterns the markup and document readers
// apply to whole notes. Each answers exactly what the ICU pattern named beside
// it answers with regexReplaceAll, in one linear pass and without a time limit.

#include <QLatin1String>
#include <QString>

namespace vqtext {

// "<.*?>" replaced by nothing: a tag ends at the first '>' on its line; a '<'
// whose line ends first stays as text. Line ends are those of ICU's '.':
// U+000A to U+000D, U+0085, U+2028 and U+2029.
QString removeTagsWithinLines(const QString& text);

// "<prefix([^>])*/>" replaced by literal: an element starting with prefix
// whose tag closes itself.
QString replaceSelfClosedTags(const QString& text, QLatin1String prefix, const QString& literal);

// "<( )*br([^>])*>" replaced by literal.
QString replaceBreakTags(const QString& text, const QString& literal);

// "<div><( )*br([^>])*></div>" replaced by literal.
QString replaceDivWrappedBreakTags(const QString& text, const QString& literal);

// The line, tab and space elements of a document's text replaced as these
// replacements one after the other would: "<text:p><text:span><text:line-break/>
// </text:span></text:p>" (without the break), "<text:span><text:line-break/>
// </text:span>" and "<text:line-break/>" by a line end; "<text:tab/>" by a
// tab; "<text:s/>" by a space; "</text:p>" by a line end. In one pass.
QString replaceDocumentLineTags(const QString& text);

// The line tags of note markup replaced by line ends, as these replacements
// one after the other would: "<div><br/><div>" by two; "<br clear=\"none\"/></div>",
// "</p></div>" and "</div>" by one; then "<( )*br([^>])*>"; then "<p>" and "</p>".
// In one pass where that gives the same text, which it does unless a break tag
// holds a '<' (found only in comments and character data).
QString replaceLineTags(const QString& text);

} // namespace vqtext
