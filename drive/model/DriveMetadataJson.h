#pragma once
// The metadata sent with an insert or update, written straight to bytes:
// exactly what QJsonDocument(file.toInsertJson()).toJson(Compact) writes,
// without building the document.

#include "drive/model/DriveFile.h"

#include <QByteArray>

QByteArray driveInsertJson(const DriveFile& file);
