#pragma once
// The well-formedness gate in front of the text readers of downloaded markup
// and documents. The readers themselves take text apart by patterns; this gate
// makes sure that what they take apart is XML and that nothing in it asks for
// entity expansion (internal entities of a DTD: the "billion laughs").

#include <QString>

namespace vqtext {

// True when text, after an optional XML declaration and an optional DOCTYPE
// without internal subset, is well-formed XML content (elements, text,
// character references): a whole document or a fragment with several top
// elements or none. A DOCTYPE with an internal subset, any "<!ENTITY", or an
// entity reference other than the five XML ones (and, with htmlNames, the
// HTML 4 names) is refused. Namespace prefixes need not be declared.
bool isSafeXmlContent(const QString& text, bool htmlNames);

} // namespace vqtext
