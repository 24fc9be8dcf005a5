#pragma once
// The one definition of what a note's content columns hold, and the codec
// between them and the editor's body. Pure functions, no widgets, no store.
//
// Columns of the note row:
//   text        plain text, lines split by "\n"; checkbox glyphs "☑" / "◻"
//               stand for checkboxes; pictures are not in it.
//   attachinfo  "KIND|pos" pairs joined by "|" (KIND: IMAGE, DRAW, MAP; pos:
//               UTF-16 offset into text, the picture sits before text[pos]).
//   image/draw  photo / drawing file names in document order, joined by "|".
//   map         "lat|lon|address|file", or null when the note has no map.
//   html        bits: 0x1 photos, 0x10 map, 0x100 drawings, 0x10000 checkboxes.
//
// The body is seen here as Body: its text with one U+FFFC per attachment and
// the attachments in text order. The editor's widget body converts to and
// from it; everything the stored form decides happens here.

#include <QList>
#include <QString>
#include <QStringList>

namespace NoteContent {

inline constexpr int kHtmlPhotos = 0x1;
inline constexpr int kHtmlMap = 0x10;
inline constexpr int kHtmlDrawings = 0x100;
inline constexpr int kHtmlCheckboxes = 0x10000;

inline constexpr char16_t kChecked = 0x2611;     // ☑
inline constexpr char16_t kUnchecked = 0x25FB;   // ◻
inline constexpr char16_t kObject = 0xFFFC;      // an attachment's place in the body
inline constexpr char16_t kNbsp = 0x00A0;

// Kinds of attachment files: 0 unknown, 1 photo, 2 map, 3 drawing.
enum Kind { KindNone = 0, KindPhoto = 1, KindMap = 2, KindDrawing = 3 };

// The kind a file name tells: case-insensitive search for "IMG" (photo),
// then "DRAW" (drawing), then "MAP" (map); 0 for anything else or empty.
int typeFromAttachFileName(const QString& name);

struct Attachment {
    enum class Type { Unchecked, Checked, Picture };
    Type type = Type::Picture;
    int pos = 0;           // index of its U+FFFC in Body::text
    QString fileName;      // pictures: the photo's, drawing's or map picture's file name
    int column = KindNone; // pictures read from a column: the column's kind (kept on save)

    bool isCheckbox() const { return type != Type::Picture; }
    // The kind written on save: the column it was read from, else the name's.
    int kind() const;
    bool operator==(const Attachment&) const = default;
};

struct Body {
    QString text;                    // one U+FFFC at every attachment's pos
    QList<Attachment> attachments;   // ascending pos
    QString mapInfo;                 // the map's four-field value; null when no map

    bool hasText() const { return !text.isEmpty(); }
    bool operator==(const Body&) const = default;
};

struct Columns {
    QString text;
    QString attachinfo;    // "" when no picture
    QStringList image;
    QStringList draw;
    QString map;           // null when none
    int html = 0;
    bool operator==(const Columns&) const = default;
};

// Builds the columns from the body. oldHtml's checkbox bit is kept (it is
// never cleared); the picture bits come from what the body holds. A body
// holding checkboxes sets the checkbox bit. Every U+00A0 becomes a space.
Columns buildColumns(const Body& body, int oldHtml);

// The body of stored columns. Columns whose html bit is clear are ignored
// (pass them anyway; the bits decide). Pictures are placed by attachinfo from
// its last pair to its first; without attachinfo (older notes) photos, then
// drawings, then the map are appended at the end. With the checkbox bit every
// glyph becomes a checkbox. Never drops a name that attachinfo places: an
// unreadable or negative pos counts as 0, one past the end as the end, and a
// pos inside a surrogate pair as the pair's end.
Body loadBody(const QString& text, const QString& attachinfo, const QString& image,
              const QString& draw, const QString& map, int html);

// Pictures the stored columns name that their loaded body does not show:
// the names before the ones a kind's pairs take (pairs take the last names),
// a column whose html bit is clear, a map without its pair. The editor never
// showed them, so its saves name them again (keepUnshown).
struct Unshown {
    QStringList image;   // in column order
    QStringList draw;
    QString map;         // the map value; null when shown or none
    int html = 0;        // the bits the loaded note had for the kinds above

    bool isEmpty() const { return image.isEmpty() && draw.isEmpty() && map.isEmpty(); }
    // Their file names (the map's: its picture's).
    QStringList fileNames() const;
    bool operator==(const Unshown&) const = default;
};
Unshown unshownPictures(const Body& loaded, const QString& image, const QString& draw, const QString& map, int html);

// Columns built from the body, naming the unshown pictures again: a kind's
// unshown names go before its saved ones, so that its pairs take the same
// names as before; the unshown map stays unless the body wrote a map; a kind
// kept keeps the bit it was loaded with.
void keepUnshown(Columns& columns, const Unshown& unshown);

// The map picture's file name of a map value: the fourth field when the value
// has exactly four, else the whole value.
QString mapFileName(const QString& mapInfo);

// Title source: the body text, attachments as U+FFFC (the title clean-up drops them).
QString titleSource(const Body& body);
// Summary source: checkboxes as glyphs, a space after every glyph, pictures as U+FFFC.
QString summarySource(const Body& body);
// Share text: checkboxes as glyphs, pictures as U+FFFC.
QString shareText(const Body& body);

// A title from a source: its first 60 UTF-16 units (never half a surrogate
// pair), cleaned to one line; "No title" when nothing is left.
QString makeTitle(const QString& source);

// An older map value with an address, rewritten without it
// ("lat|lon||file"); a null string when it needs no rewrite (no address,
// empty, or not four fields).
QString mapWithoutAddress(const QString& mapInfo);

// Columns as the store keeps them: attachinfo pairs text, name lists joined.
QString joinNames(const QStringList& names);

} // namespace NoteContent
