/*
 * Walks a Drive answer once, front to back, and fills a file, a file list or a change list from
 * it. One JsonCursor is handed down through the helpers, which take members in whatever order they
 * come and read or skip each value before asking for the next key. A false from a helper passes
 * straight up until the public function returns nullopt, so a half-filled result never reaches the
 * caller.
 */
#include "drive/model/DriveAnswerReader.h"

#include "drive/model/JsonCursor.h"

namespace {

// A member met twice counts as its last, as in the parsed document.

bool readTrashed(JsonCursor& c, bool* trashed)
{
    *trashed = false;
    if (!c.beginObject())
        return false;
    QByteArrayView key;
    while (c.nextMember(&key)) {
        const bool ok = key == "trashed" ? c.readBool(trashed) : c.skipValue();
        if (!ok)
            return false;
    }
    // nextMember() ends the loop both at the closing brace and on malformed input; failed() tells
    // the two apart. The other loops here end with the same check.
    return !c.failed();
}

bool readParents(JsonCursor& c, QStringList* parents)
{
    // Clearing first makes a repeated "parents" replace the earlier list instead of adding to it.
    parents->clear();
    if (!c.beginArray())
        return false;
    while (c.nextElement()) {
        if (!c.beginObject())
            return false;
        // Declared inside the loop so that an element without an id cannot inherit the one before
        // it.
        QString id;
        QByteArrayView key;
        while (c.nextMember(&key)) {
            const bool ok = key == "id" ? c.readString(&id) : c.skipValue();
            if (!ok)
                return false;
        }
        if (c.failed())
            return false;
        // Parents without a usable id are dropped, not treated as errors:
        // [{"id":"a"},{},{"id":"b"}] gives a, b.
        if (!id.isEmpty())
            parents->append(id);
    }
    return !c.failed();
}

bool readLinks(JsonCursor& c, QMap<QString, QString>* links)
{
    links->clear();
    if (!c.beginObject())
        return false;
    QByteArrayView key;
    while (c.nextMember(&key)) {
        QString url;
        // One link that is not a string fails the whole answer, not just that entry.
        if (!c.readString(&url))
            return false;
        // The two types the sync asks for share their text rather than copy it.
        if (key == QByteArrayView("application/vnd.oasis.opendocument.text"))
            links->insert(kOdtMimeType, url);
        else if (key == QByteArrayView("application/vnd.openxmlformats-officedocument.wordprocessingml.document"))
            links->insert(kDocxMimeType, url);
        else
            links->insert(QString::fromUtf8(key), url);
    }
    return !c.failed();
}

// Fails only when the value cannot be read as a string. The result of parseDriveDate() is stored
// unchecked, so odd date text does not reject the answer.
bool readDate(JsonCursor& c, QDateTime* when)
{
    QString text;
    if (!c.readString(&text))
        return false;
    *when = parseDriveDate(text);
    return true;
}

// Starts from a fresh DriveFile, so members absent from the JSON keep their defaults and a second
// "file" in a change leaves nothing of the first.
bool readFile(JsonCursor& c, DriveFile* f)
{
    *f = DriveFile{};
    if (!c.beginObject())
        return false;
    QByteArrayView key;
    while (c.nextMember(&key)) {
        bool ok;
        if (key == "id")
            ok = c.readString(&f->id);
        else if (key == "title")
            ok = c.readString(&f->title);
        else if (key == "description")
            ok = c.readString(&f->description);
        else if (key == "mimeType")
            ok = c.readString(&f->mimeType);
        else if (key == "labels")
            ok = readTrashed(c, &f->trashed);
        else if (key == "modifiedDate")
            ok = readDate(c, &f->modifiedDate);
        else if (key == "lastViewedByMeDate")
            ok = readDate(c, &f->lastViewedByMeDate);
        else if (key == "parents")
            ok = readParents(c, &f->parents);
        else if (key == "downloadUrl")
            ok = c.readString(&f->downloadUrl);
        else if (key == "exportLinks")
            ok = readLinks(c, &f->exportLinks);
        else if (key == "fileSize")
            ok = c.readInt64(&f->fileSize);
        else
            ok = c.skipValue();
        if (!ok)
            return false;
    }
    return !c.failed();
}

bool readChange(JsonCursor& c, DriveChange* ch)
{
    *ch = DriveChange{};
    if (!c.beginObject())
        return false;
    QByteArrayView key;
    while (c.nextMember(&key)) {
        bool ok;
        if (key == "id")
            ok = c.readInt64(&ch->id);
        else if (key == "fileId")
            ok = c.readString(&ch->fileId);
        else if (key == "deleted")
            ok = c.readBool(&ch->deleted);
        else if (key == "modificationDate")
            ok = readDate(c, &ch->modificationDate);
        else if (key == "file")
            ok = readFile(c, &ch->file);
        else
            ok = c.skipValue();
        // Checked after every member, since going on after a failed read would take the next key
        // from an unknown position.
        if (!ok)
            return false;
    }
    return !c.failed();
}

// {"items": [...], "nextPageToken": "...", ...} with each item read by item.
template <class List, class Item, class ReadItem>
std::optional<List> readList(QByteArrayView json, ReadItem readItem, qint64* largestChangeId)
{
    JsonCursor c(json);
    List list;
    if (!c.beginObject())
        return std::nullopt;
    QByteArrayView key;
    while (c.nextMember(&key)) {
        bool ok = true;
        if (key == "items") {
            // A repeated "items" starts over, so the last array wins. Without any "items" the list
            // stays empty and still counts as a success.
            list.items.clear();
            if (!c.beginArray())
                return std::nullopt;
            while (c.nextElement()) {
                Item item;
                if (!readItem(c, &item))
                    return std::nullopt;
                list.items.append(std::move(item));
            }
            ok = !c.failed();
        } else if (key == "nextPageToken") {
            ok = c.readString(&list.nextPageToken);
        } else if (key == "largestChangeId" && largestChangeId) {
            // Reached only when the caller passed a pointer; for file lists it is null and the
            // member is skipped like any unknown one.
            ok = c.readInt64(largestChangeId);
        } else {
            ok = c.skipValue();
        }
        if (!ok)
            return std::nullopt;
    }
    // atEnd() also rejects input that goes on after the closing brace, such as a second object.
    if (c.failed() || !c.atEnd())
        return std::nullopt;
    return list;
}

} // namespace

std::optional<DriveFile> readDriveFileAnswer(QByteArrayView json)
{
    JsonCursor c(json);
    DriveFile f;
    if (!readFile(c, &f) || !c.atEnd())
        return std::nullopt;
    return f;
}

std::optional<DriveFileList> readDriveFileListAnswer(QByteArrayView json)
{
    return readList<DriveFileList, DriveFile>(json, readFile, nullptr);
}

std::optional<DriveChangeList> readDriveChangeListAnswer(QByteArrayView json)
{
    // Stays 0 when the answer has no largestChangeId, so 0 can mean that none was sent.
    qint64 largest = 0;
    std::optional<DriveChangeList> list = readList<DriveChangeList, DriveChange>(json, readChange, &largest);
    if (list)
        list->largestChangeId = largest;
    return list;
}
