// Drive's answers as the client reads them: the quick reader (JsonCursor,
// DriveAnswerReader) beside Qt's QJsonDocument. Wherever the quick reader
// takes the bytes on, the document must take them too and give the same
// values; and every file read goes back out as the metadata the client
// sends, which must be what QJsonDocument writes for it.

#include "FuzzSupport.h"

#include "drive/model/DriveAnswerReader.h"
#include "drive/model/DriveMetadataJson.h"
#include "drive/model/JsonCursor.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

std::optional<QJsonObject> document(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

void check(bool ok)
{
    if (!ok)
        abort();
}

void sameFile(const DriveFile& a, const DriveFile& b)
{
    check(a.id == b.id && a.title == b.title && a.description == b.description
          && a.description.isNull() == b.description.isNull() && a.mimeType == b.mimeType && a.trashed == b.trashed
          && a.modifiedDate == b.modifiedDate && a.modifiedDate.isValid() == b.modifiedDate.isValid()
          && a.lastViewedByMeDate == b.lastViewedByMeDate && a.parents == b.parents && a.downloadUrl == b.downloadUrl
          && a.exportLinks == b.exportLinks && a.fileSize == b.fileSize);
    check(driveInsertJson(a) == QJsonDocument(a.toInsertJson()).toJson(QJsonDocument::Compact));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<std::optional<QJsonObject>> parsed;   // the document's reading, once needed
    auto slow = [&]() -> const std::optional<QJsonObject>& {
        if (!parsed)
            parsed = document(json);
        return *parsed;
    };

    // The cursor alone: any object or array it walks to the end is JSON to
    // the document (which holds nothing else).
    if (const QByteArray t = json.trimmed(); t.startsWith('{') || t.startsWith('[')) {
        JsonCursor cursor(json);
        if (cursor.skipValue() && cursor.atEnd() && !cursor.failed()) {
            QJsonParseError error;
            (void)QJsonDocument::fromJson(json, &error);
            check(error.error == QJsonParseError::NoError);
        }
    }
    if (const std::optional<DriveFile> fast = readDriveFileAnswer(json)) {
        check(slow().has_value());
        sameFile(*fast, DriveFile::fromJson(*slow()));
    }
    if (const std::optional<DriveFileList> fast = readDriveFileListAnswer(json)) {
        check(slow().has_value());
        const DriveFileList doc = DriveFileList::fromJson(*slow());
        check(fast->nextPageToken == doc.nextPageToken && fast->items.size() == doc.items.size());
        for (qsizetype i = 0; i < doc.items.size(); ++i)
            sameFile(fast->items[i], doc.items[i]);
    }
    if (const std::optional<DriveChangeList> fast = readDriveChangeListAnswer(json)) {
        check(slow().has_value());
        const DriveChangeList doc = DriveChangeList::fromJson(*slow());
        check(fast->nextPageToken == doc.nextPageToken && fast->largestChangeId == doc.largestChangeId
              && fast->items.size() == doc.items.size());
        for (qsizetype i = 0; i < doc.items.size(); ++i) {
            check(fast->items[i].id == doc.items[i].id && fast->items[i].fileId == doc.items[i].fileId
                  && fast->items[i].deleted == doc.items[i].deleted);
            sameFile(fast->items[i].file, doc.items[i].file);
        }
    }
    return 0;
}
