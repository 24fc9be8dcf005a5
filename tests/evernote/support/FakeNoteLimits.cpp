/*
 * Checks note titles, tag and notebook names, content, media references and sizes against the
 * limits in the generated constants and the account's own limits. The checks return nothing when
 * the input passes and otherwise throw an EDAMUserException through refuse(), which carries an
 * error code and the field at fault. They keep no state, and the first failed test ends a check,
 * so the order of tests decides which error a caller sees.
 */
#include "FakeNoteLimits.h"

#include "edam/Errors_types.h"
#include "edam/Limits_constants.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace FakeNoteLimits {

namespace {

[[noreturn]] void refuse(edam::EDAMErrorCode::type code, const std::string& parameter)
{
    edam::EDAMUserException e;
    e.errorCode = code;
    // The setter also marks the optional field as set; a plain assignment would leave it out when
    // the exception is serialized.
    e.__set_parameter(parameter);
    throw e;
}

const edam::LimitsConstants& limits() { return edam::g_Limits_constants; }

} // namespace

// Both length bounds are inclusive. The pattern is searched for anywhere in the text, so it must
// carry its own anchors to constrain the whole of it.
bool fits(const std::string& text, int minLength, int maxLength, const std::string& pattern)
{
    const QString s = QString::fromStdString(text);
    // A letter followed by one emoji outside the basic plane counts as 2 here, though
    // QString::size() would give 3.
    const auto length = qsizetype(s.toUcs4().size());   // Unicode characters, not UTF-16 units
    if (length < minLength || length > maxLength)
        return false;
    const QRegularExpression re(QString::fromStdString(pattern));
    // A pattern that does not compile makes every text fail.
    return re.isValid() && re.match(s).hasMatch();
}

void checkNoteTitle(const std::string& title)
{
    if (!fits(title, limits().EDAM_NOTE_TITLE_LEN_MIN, limits().EDAM_NOTE_TITLE_LEN_MAX,
              limits().EDAM_NOTE_TITLE_REGEX))
        refuse(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.title");
}

void checkTagName(const std::string& name)
{
    if (!fits(name, limits().EDAM_TAG_NAME_LEN_MIN, limits().EDAM_TAG_NAME_LEN_MAX, limits().EDAM_TAG_NAME_REGEX))
        refuse(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Tag.name");
}

void checkNotebookName(const std::string& name)
{
    if (!fits(name, limits().EDAM_NOTEBOOK_NAME_LEN_MIN, limits().EDAM_NOTEBOOK_NAME_LEN_MAX,
              limits().EDAM_NOTEBOOK_NAME_REGEX))
        refuse(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Notebook.name");
}

void checkNoteContent(const std::string& content)
{
    const auto length = QString::fromStdString(content).toUcs4().size();
    if (length < limits().EDAM_NOTE_CONTENT_LEN_MIN || length > limits().EDAM_NOTE_CONTENT_LEN_MAX)
        refuse(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.content");
    // The root element must be en-note (the document type is not fetched, so
    // its entities are not checked).
    QXmlStreamReader xml(QByteArray::fromStdString(content));
    // Skips the XML declaration and document type. Empty input, or an error before the root, ends
    // the loop with no start element and is refused below.
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("en-note"))
        refuse(edam::EDAMErrorCode::ENML_VALIDATION, "Note.content");
}

void checkNoteMedia(const std::string& content, const std::vector<edam::Resource>& resources)
{
    // Prefers the hash sent with the resource and computes MD5 from the body only when none is
    // given. The raw bytes become hex, 16 bytes giving 32 digits, to compare with the hash
    // attribute.
    auto hashOf = [](const edam::Resource& r) {
        const QByteArray hash = r.data.__isset.bodyHash && !r.data.bodyHash.empty()
            ? QByteArray::fromStdString(r.data.bodyHash)
            : QCryptographicHash::hash(QByteArray::fromStdString(r.data.body), QCryptographicHash::Md5);
        return QString::fromLatin1(hash.toHex());
    };
    QXmlStreamReader xml(QByteArray::fromStdString(content));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("en-media"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (!attributes.hasAttribute(QLatin1String("hash")) || !attributes.hasAttribute(QLatin1String("type")))
            refuse(edam::EDAMErrorCode::ENML_VALIDATION, "Note.content");
        const QString hash = attributes.value(QLatin1String("hash")).toString();
        const std::string type = attributes.value(QLatin1String("type")).toString().toStdString();
        // Only a resource with the same hash can cause a refusal here, when its MIME type differs
        // from the element's, letter case included.
        for (const edam::Resource& r : resources)
            if (hashOf(r).compare(hash, Qt::CaseInsensitive) == 0 && r.mime != type)
                refuse(edam::EDAMErrorCode::ENML_VALIDATION, "Note.content");
    }
}

void checkNoteSize(const edam::Note& note, const edam::AccountLimits& account)
{
    // GUIDs and names share one limit: 3 GUIDs and 2 names count as 5, even if a name denotes a
    // tag also given by GUID.
    if (int(note.tagGuids.size() + note.tagNames.size()) > limits().EDAM_NOTE_TAGS_MAX)
        refuse(edam::EDAMErrorCode::LIMIT_REACHED, "Note.tagGuids");
    if (int(note.resources.size()) > limits().EDAM_NOTE_RESOURCES_MAX)
        refuse(edam::EDAMErrorCode::LIMIT_REACHED, "Note.resources");
    // Characters and bytes are added together: 1000 characters with two 400-byte resources make
    // 1800. A total equal to noteSizeMax still passes.
    int64_t size = QString::fromStdString(note.content).toUcs4().size();
    for (const edam::Resource& r : note.resources) {
        const auto bytes = int64_t(r.data.body.size());
        if (bytes > account.resourceSizeMax)
            refuse(edam::EDAMErrorCode::LIMIT_REACHED, "Resource.data.size");
        size += bytes;
    }
    if (size > account.noteSizeMax)
        refuse(edam::EDAMErrorCode::LIMIT_REACHED, "Note.size");
    for (const std::string& name : note.tagNames)
        checkTagName(name);
}

} // namespace FakeNoteLimits
