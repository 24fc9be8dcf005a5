// The picture marker in a received JPEG's EXIF, and a marker written into it
// and read back.

#include "FuzzSupport.h"

#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureMarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    static const FunctionText text;
    const QByteArray jpeg(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)parseExifMarker(text.getImageExifUserComment(jpeg));
    const QByteArray marked = text.setExifUserCommentWithImageData(jpeg, drawingExifMarker());
    if (!marked.isEmpty())
        (void)text.getImageExifUserComment(marked);
    return 0;
}
