// Note-service markup back to note text.

#include "FuzzSupport.h"

#include "toolkit/text/FunctionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    static const FunctionText text;
    (void)text.getPlainTextFromHTMLforEvernote(fuzz::utf8(data, size));
    return 0;
}
