// The note-info footer found in downloaded text, and the text without it.

#include "FuzzSupport.h"

#include "toolkit/text/FunctionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    static const FunctionText text;
    const QString s = fuzz::utf8(data, size);
    if (const std::optional<Data_Note> info = text.getNoteInfo(s))
        (void)text.getNoteInfoStr(*info, 1);
    (void)text.removeNoteInfo(s);
    return 0;
}
