// A downloaded ODT package: its content.xml found, read (bounded) and turned
// into note text.

#include "FuzzSupport.h"

#include "toolkit/text/FunctionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    static const FunctionText text;
    const QString xml = text.readOdtContentXml(fuzz::scratchFile(data, size, QStringLiteral("note.odt")));
    if (!xml.isEmpty())
        (void)text.getPlainTextFromODTforGoogleDocs(xml);
    return 0;
}
