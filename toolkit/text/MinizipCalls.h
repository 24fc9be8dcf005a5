#pragma once
// The minizip calls ZipArchive makes, from a module loaded at the first
// archive opened or made (ProgramModule.h), so that minizip stays out of the
// program's start. The module links minizip only.

#include <minizip/unzip.h>
#include <minizip/zip.h>

struct MinizipCalls {
    decltype(&::zipOpen64) zipOpen64;
    decltype(&::zipOpen2_64) zipOpen2_64;
    decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip;
    decltype(&::zipCloseFileInZipRaw64) zipCloseFileInZipRaw64;
    decltype(&::zipClose) zipClose;
    decltype(&::unzOpen64) unzOpen64;
    decltype(&::unzOpen2_64) unzOpen2_64;
    decltype(&::unzGoToFirstFile) unzGoToFirstFile;
    decltype(&::unzGoToNextFile) unzGoToNextFile;
    decltype(&::unzGetCurrentFileInfo64) unzGetCurrentFileInfo64;
    decltype(&::unzGetFilePos64) unzGetFilePos64;
    decltype(&::unzGoToFilePos64) unzGoToFilePos64;
    decltype(&::unzOpenCurrentFile3) unzOpenCurrentFile3;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile;
    decltype(&::unzClose) unzClose;
};

namespace MinizipModule {
// The calls, loaded at the first use; null when the module cannot be loaded
// (the reason is logged): archives then fail with ZipStatus::Unavailable.
const MinizipCalls* calls();
// Tests: calls() gives c until restore() (null: as if the module were missing).
void replaceForTesting(const MinizipCalls* c);
void restore();
} // namespace MinizipModule

// The module's one entry point.
using MinizipCallsEntry = const MinizipCalls* (*)();
inline constexpr const char* kMinizipCallsEntry = "vq_minizip_calls";
