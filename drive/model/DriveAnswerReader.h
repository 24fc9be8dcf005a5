#pragma once
// Drive's answers read straight from their bytes with JsonCursor: the same
// values as DriveFile::fromJson and its siblings give for the parsed
// document, without building it. nullopt when the bytes are not for this
// reader (see JsonCursor.h), or a field the sync reads has an unexpected
// type: the caller then reads them with QJsonDocument, which also decides
// whether they are JSON at all.

#include "drive/model/DriveFile.h"

#include <QByteArrayView>

#include <optional>

std::optional<DriveFile> readDriveFileAnswer(QByteArrayView json);
std::optional<DriveFileList> readDriveFileListAnswer(QByteArrayView json);
std::optional<DriveChangeList> readDriveChangeListAnswer(QByteArrayView json);
