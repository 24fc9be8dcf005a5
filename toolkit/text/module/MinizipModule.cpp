// The minizip module: the calls of MinizipCalls.h, linking minizip only, so
// that nothing of the program's own state is duplicated in it.

#include "toolkit/text/MinizipCalls.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const MinizipCalls* vq_minizip_calls()
{
    static const MinizipCalls calls{
        &::zipOpen64, &::zipOpen2_64, &::zipOpenNewFileInZip4_64, &::zipWriteInFileInZip,
        &::zipCloseFileInZipRaw64, &::zipClose, &::unzOpen64, &::unzOpen2_64, &::unzGoToFirstFile,
        &::unzGoToNextFile, &::unzGetCurrentFileInfo64, &::unzGetFilePos64, &::unzGoToFilePos64,
        &::unzOpenCurrentFile3, &::unzReadCurrentFile, &::unzCloseCurrentFile, &::unzClose,
    };
    return &calls;
}
