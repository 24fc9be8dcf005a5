#pragma once
// The XML of a note item as the full backup's "noteinfo.xml" and the note
// transfer package carry it: the children in their fixed order, the escaping
// of their values, and reading one child back into a note. Written without
// whitespace between elements.
//
// Every text value is XML-escaped; titles are in addition percent-encoded
// (after "&" became "&amp;"), so that older readers, which percent-decode
// titles, read them as before. Readers run escapeBareAmpersands over the whole
// text first: archives of older writers hold raw "&" in tags, addresses and
// other texts.

#include "model/Data_Note.h"
#include "store/TagText.h"

#include <QString>

#include <functional>

namespace NoteIndexXml {

// The attachment texts that travel beside a note's fields.
struct NoteFiles {
    QString mapinfo;     // latitude|longitude|address|file name, or empty
    QString imageinfo;   // photo file names joined by "|"
    QString drawinfo;    // drawing file names joined by "|"
    QString attachinfo;  // the attachinfo column as stored
};

// The longest title a reader keeps (UTF-16 code units); a longer one is cut.
// The editor makes titles of at most 60, the note service allows 255; the
// bound leaves room for any title a synced note brings.
constexpr qsizetype kMaxTitleLength = 1024;
// Escaped, a title character takes at most this many characters ("%XX" for
// each of three UTF-8 bytes; four bytes make two code units).
constexpr qsizetype kEscapedPerTitleChar = 9;
// The longest value of any other element a reader takes (characters after
// XML decoding): lists of picture names, tags, addresses, numbers. Far above
// what the app writes; an index holding a longer one is refused.
constexpr qsizetype kMaxValueLength = 256 * 1024;

// The dates a reader takes, in seconds since 1970: the years the app's date
// wheels offer (1900 to 2100), with a day to spare either side for the time
// zones. A date that is not a number, is infinite or lies outside them leaves
// the field as a new note has it: nothing the app writes is outside.
constexpr double kEarliestDate = -2208988800.0 - 86400.0;   // 31 December 1899
constexpr double kLatestDate = 4133980800.0 + 86400.0;      // 2 January 2101
// The most tags a note takes (the editor's bound): the first this many
// different names are kept, the rest left out, and the reader says so.
constexpr int kMaxTagsPerNote = TagText::kMaxTagsPerNote;

// "&" becomes "&amp;", then every UTF-8 byte outside the URL character set
// (letters, digits and !#$&'()*+,-./:;=?@_~ stay) becomes "%XX".
QString escapeTitle(const QString& title);
// Percent-decoding of the UTF-8 bytes; a "%" not followed by two hex digits
// stays as it is. At most kMaxTitleLength code units, never half a character.
QString decodeTitle(const QString& text);
// "&", "<" and ">" as entity references. Characters that XML 1.0 cannot carry
// (controls other than tab and line breaks, lone surrogates, U+FFFE/U+FFFF)
// are left out.
QString escapeText(const QString& text);
// Turns every "&" that does not begin an entity or character reference
// ("&name;", "&#123;", "&#x1F;") into "&amp;".
QString escapeBareAmpersands(const QString& xml);
// The length of the reference that begins at text[at] (an "&"), or 0 when
// that "&" begins none. No reference is longer than kLongestReference: with
// fewer characters left, more text may change the answer.
constexpr qsizetype kLongestReference = 34;
qsizetype referenceLength(QStringView text, qsizetype at);

// The map column as the index carries it: its first four parts joined by
// "|", or empty when it has fewer than four.
QString mapInfoOfColumn(const QString& mapColumn);

// Appends the children of a note item: "idx", then "folderidx" when asked,
// then the fields from "regdate" to "alarmvalcount", then "status",
// "editlock" and "alarmeveryday" (older readers ignore these three).
// tagNames: the note's tag names joined by ",".
void appendNoteChildren(QString& out, const Data_Note& note, const NoteFiles& files, const QString& tagNames,
                        bool withFolderIdx);

// Converts the tag names of a "tags" element (joined by ",") to the store's
// tag-info form.
using TagInfoFromNames = std::function<QString(const QString& names)>;

// The names of a "tags" element as a note takes them, still joined by ",":
// the first kMaxTagsPerNote different ones. A name that the store cleans to
// nothing, or to an earlier one's name as the store compares names
// (TagText::nameKey: ASCII case only), is left out (the store would make
// nothing of it, or the same tag again). A text of different names within
// the bound comes back as it is. `cut`: a different name past the bound was
// left out.
struct BoundedTags {
    QString names;
    bool cut = false;
};
BoundedTags boundedTagNames(const QString& names);
// A date element's text as seconds since 1970, or nothing when it is not a
// finite number from kEarliestDate to kLatestDate.
NoteDate dateOfText(const QString& text);

// Applies one child element (name in lower case, text as the XML parser gave
// it) to the note or to its attachment texts. False when the element is
// ignored: no such field, or an empty value for a number or date field. A
// date that dateOfText does not take sets the field to a new note's value
// (and counts as ignored); tags are cut by boundedTagNames, and *tagsCut
// (when given) becomes true when names past the bound were left out.
bool applyNoteChild(Data_Note& note, NoteFiles& files, const QString& name, const QString& text,
                    const TagInfoFromNames& tagInfoFromNames, bool* tagsCut = nullptr);

} // namespace NoteIndexXml
