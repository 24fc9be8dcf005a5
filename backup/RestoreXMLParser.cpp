#include "backup/RestoreXMLParser.h"

#include "backup/IndexTextGate.h"
#include "store/TagText.h"

#include <QRandomGenerator>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Folder fields the index may set from a number (never the calendar ids or
// other texts of the folder row).
bool isFolderNumberField(const QString& name)
{
    static const char* const names[] = {"idx", "iconidx", "themeidx", "fontidx", "fontsize", "bgidx",
                                        "listviewmode", "listorder", "listorder2", "type", "themetype",
                                        "filter", "orderidx"};
    for (const char* n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// What a string kept in the index takes beyond its object (UTF-16 code units).
qint64 textCost(const QString& s)
{
    return 2 * qint64(s.size());
}

// Of a title, no more is kept than the longest title decodes from.
constexpr qsizetype kMaxEscapedTitle = (NoteIndexXml::kMaxTitleLength + 1) * NoteIndexXml::kEscapedPerTitleChar;

// Pieces handed to the reader at a time when a whole text is parsed.
constexpr qsizetype kPiece = 64 * 1024;

// What items kept while they are compact may take per character of text
// read: the bytes of that text as a string.
constexpr qint64 kHeldPerTextChar = 2;

} // namespace

struct RestoreXMLParser::Reading {
    QXmlStreamReader reader;
    IndexTextGate gate;
    QString passed;             // what the gate let through, on its way to the reader
    RestoreIndex index;
    Problem problem = Problem::None;
    bool started = false;       // a piece was fed (the byte-order mark is looked for once)
    bool ended = false;         // the document's end was read
    int state = 0;              // 0 before the first item, 1 folder items, 2 note items
    Data_Folder folder;
    Data_Note note;
    QString value;              // the text of the element being read (a title: its start)
    qsizetype valueLength = 0;  // its length, kept or not
    QStringList open;           // the names of the open elements, lower case, outermost first
    qint64 readBytes = 0;       // what the folders and notes read take
    qint64 textChars = 0;       // the characters of text fed
    qsizetype noteItems = 0;    // the note items begun
    bool noteTagsCut = false;   // the note item being read named tags past the bound
    qsizetype folderItems = 0;  // the folder items begun
    // The different tag names of the notes ended, by a hash of their key: a
    // name may be as long as a value, and a count needs no names. The seed
    // is the reading's own, so no index can be made to collide.
    QSet<size_t> tagKeys;
    size_t tagSeed = size_t(QRandomGenerator::global()->generate64());
    bool keeping = true;        // the items are kept
    bool dropped = false;       // they were, then dropped (ItemsWhileCompact)

    Reading()
    {
        reader.setNamespaceProcessing(false);
        reader.setEntityExpansionLimit(0);
    }
};

RestoreXMLParser::RestoreXMLParser(NoteIndexXml::TagInfoFromNames tagInfoFromNames, Keeps keeps)
    : tagInfoFromNames_(std::move(tagInfoFromNames)), keeps_(keeps), reading_(std::make_unique<Reading>())
{
    reading_->keeping = keeps != Keeps::CountOnly;
}

RestoreXMLParser::~RestoreXMLParser() = default;

RestoreXMLParser::Problem RestoreXMLParser::problem() const
{
    return reading_->problem;
}

qsizetype RestoreXMLParser::noteCount() const
{
    return reading_->noteItems;
}

qsizetype RestoreXMLParser::folderCount() const
{
    return reading_->folderItems;
}

qsizetype RestoreXMLParser::tagCount() const
{
    return reading_->tagKeys.size();
}

bool RestoreXMLParser::dropped() const
{
    return reading_->dropped;
}

namespace {

using Problem = RestoreXMLParser::Problem;

void addFileText(QString& slot, const QString& text, qint64* readBytes)
{
    if (slot.isEmpty()) {
        slot = text;
        *readBytes += textCost(text);
    }
}

} // namespace

bool RestoreXMLParser::feed(QStringView piece)
{
    return pass(piece, false);
}

bool RestoreXMLParser::pass(QStringView piece, bool final)
{
    Reading& r = *reading_;
    if (r.problem != Problem::None)
        return false;
    if (!r.started && !piece.isEmpty()) {
        r.started = true;
        if (piece.startsWith(QChar(0xFEFF)))
            piece = piece.mid(1);
    }
    r.textChars += piece.size();
    r.passed.clear();
    const bool passing = final ? r.gate.finish(&r.passed) : r.gate.feed(piece, &r.passed);
    if (!passing) {
        r.problem = r.gate.verdict() == IndexTextGate::Verdict::Declaration ? Problem::Declaration
                                                                             : Problem::BeyondLimits;
        return false;
    }
    if (!r.passed.isEmpty())
        r.reader.addData(r.passed);
    r.passed.clear();

    auto refuse = [&r](Problem p) {
        r.problem = p;
        return false;
    };
    // The tag names of the note just ended, as the store will take them.
    auto countTags = [&r]() {
        for (const TagText::Pair& pair : TagText::pairs(r.note.tags())) {
            if (!pair.name.isEmpty())
                r.tagKeys.insert(qHash(TagText::nameKey(pair.name), r.tagSeed));
        }
        return r.tagKeys.size() <= kMaxTags;
    };
    while (!r.ended) {
        const QXmlStreamReader::TokenType token = r.reader.readNext();
        switch (token) {
        case QXmlStreamReader::Invalid:
            if (r.reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return true;   // more text to come
            return refuse(Problem::Malformed);
        case QXmlStreamReader::EndDocument:
            r.ended = true;
            break;
        case QXmlStreamReader::DTD:
            return refuse(Problem::Declaration);
        case QXmlStreamReader::EntityReference:
            return refuse(Problem::Malformed);
        case QXmlStreamReader::StartElement: {
            r.value.clear();
            r.valueLength = 0;
            const QString name = r.reader.name().toString().toLower();
            if (r.open.size() >= kMaxDepth)
                return refuse(Problem::BeyondLimits);
            r.open << name;
            if (r.index.errorCode)
                break;
            if (name == QLatin1String("folderitem")) {
                if (++r.folderItems > kMaxFolders)
                    return refuse(Problem::TooManyFolders);
                r.folder = Data_Folder();
                r.state = 1;
            } else if (name == QLatin1String("noteitem")) {
                if (++r.noteItems > kMaxNotes)
                    return refuse(Problem::TooManyNotes);
                r.note = Data_Note();
                r.noteTagsCut = false;
                r.state = 2;
            }
            break;
        }
        case QXmlStreamReader::Characters: {
            const QStringView text = r.reader.text();
            r.valueLength += text.size();
            const bool title = !r.open.isEmpty() && r.open.last() == QLatin1String("title");
            if (!title && r.valueLength > NoteIndexXml::kMaxValueLength)
                return refuse(Problem::BeyondLimits);
            if (!r.keeping
                && (r.open.isEmpty()
                    || (r.open.last() != QLatin1String("packversion")
                        && !(r.state == 2 && r.open.last() == QLatin1String("tags")))))
                break;   // a count needs no value but the version's and the tags'
            if (r.value.size() < kMaxEscapedTitle || !title)
                r.value += text.left(title ? kMaxEscapedTitle - r.value.size() : text.size());
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QString text = r.value;
            r.value.clear();
            r.valueLength = 0;
            if (!r.open.isEmpty())
                r.open.removeLast();
            if (r.index.errorCode)
                break;
            const QString name = r.reader.name().toString().toLower();
            if (name == QLatin1String("folder") || name == QLatin1String("note")
                || name == QLatin1String("velvetquilobackup"))
                break;
            if (name == QLatin1String("packversion")) {
                if (text.trimmed().toInt() > 1)
                    r.index.errorCode = 1;
                break;
            }
            if (!r.keeping) {
                if (r.state == 2 && name == QLatin1String("tags")) {
                    NoteIndexXml::NoteFiles none;
                    NoteIndexXml::applyNoteChild(r.note, none, name, text, tagInfoFromNames_);
                } else if (name == QLatin1String("noteitem") && !countTags()) {
                    return refuse(Problem::TooManyTags);
                }
                break;
            }
            if (name == QLatin1String("folderitem")) {
                r.index.folders << r.folder;
                r.readBytes += qint64(sizeof(Data_Folder)) + textCost(r.folder.title());
            } else if (name == QLatin1String("noteitem")) {
                if (!countTags())
                    return refuse(Problem::TooManyTags);
                // Attachment texts belong to the idx the item carried when
                // they were read (idx is the item's first child).
                r.index.notes << r.note;
                if (r.noteTagsCut)
                    r.index.tagsCut.insert(r.note.idx());
                r.readBytes += qint64(sizeof(Data_Note)) + textCost(r.note.title()) + textCost(r.note.tags())
                             + textCost(r.note.extratext3()) + textCost(r.note.summary());
            } else if (r.state == 1) {
                if (name == QLatin1String("title"))
                    r.folder.setTitle(NoteIndexXml::decodeTitle(text));
                else if (name == QLatin1String("sync"))
                    r.folder.setSync(text.trimmed().isEmpty() || text.trimmed().toInt() != 0);
                else if (isFolderNumberField(name) && !text.trimmed().isEmpty())
                    r.folder.setValueForName(name, text);
            } else if (r.state == 2) {
                NoteIndexXml::NoteFiles one;
                NoteIndexXml::applyNoteChild(r.note, one, name, text, tagInfoFromNames_, &r.noteTagsCut);
                if (one.mapinfo.isEmpty() && one.imageinfo.isEmpty() && one.drawinfo.isEmpty()
                    && one.attachinfo.isEmpty())
                    break;
                const int idx = r.note.idx();
                if (!r.index.files.contains(idx))
                    r.readBytes += qint64(sizeof(NoteIndexXml::NoteFiles)) + 64;   // with the hash's node
                NoteIndexXml::NoteFiles& slot = r.index.files[idx];
                if (!one.mapinfo.isEmpty()) addFileText(slot.mapinfo, one.mapinfo, &r.readBytes);
                if (!one.imageinfo.isEmpty()) addFileText(slot.imageinfo, one.imageinfo, &r.readBytes);
                if (!one.drawinfo.isEmpty()) addFileText(slot.drawinfo, one.drawinfo, &r.readBytes);
                if (!one.attachinfo.isEmpty()) addFileText(slot.attachinfo, one.attachinfo, &r.readBytes);
            }
            if (r.readBytes > kMaxReadBytes)
                return refuse(Problem::TooMuchInAll);
            if (keeps_ == Keeps::ItemsWhileCompact && r.readBytes > kHeldPerTextChar * r.textChars) {
                // Far smaller than what they take: counted on, to be read
                // again once the counts are known to be within bounds.
                r.index = RestoreIndex();
                r.readBytes = 0;
                r.keeping = false;
                r.dropped = true;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;   // what follows the document's end is not read, as before
}

bool RestoreXMLParser::finish(RestoreIndex* out)
{
    *out = RestoreIndex();
    Reading& r = *reading_;
    if (r.problem == Problem::None)
        pass({}, true);   // what the gate held back
    if (r.problem == Problem::None && !r.ended)
        r.problem = Problem::Malformed;
    if (r.problem != Problem::None)
        return false;
    *out = std::move(r.index);
    r.index = RestoreIndex();
    return true;
}

bool RestoreXMLParser::parse(const QString& xml, RestoreIndex* out) const
{
    RestoreXMLParser reading(tagInfoFromNames_, keeps_);
    for (qsizetype at = 0; at < xml.size(); at += kPiece) {
        qsizetype n = qMin(kPiece, xml.size() - at);
        if (!reading.feed(QStringView(xml).mid(at, n))) {
            *out = RestoreIndex();
            return false;
        }
    }
    return reading.finish(out);
}
