// Character references and the well-formedness gate in front of the readers.

#include "FuzzSupport.h"

#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/XmlSafety.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    const QString s = fuzz::utf8(data, size);
    (void)vqtext::decodeHtmlEntities(s);
    (void)vqtext::decodeXmlEntities(s);
    (void)vqtext::escapeXml(s);
    (void)vqtext::isSafeXmlContent(s, true);
    (void)vqtext::isSafeXmlContent(s, false);
    return 0;
}
