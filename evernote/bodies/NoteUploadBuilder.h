#pragma once
// The upload side of a note's body, as plain functions: the title, the markup
// document with its "en-media" elements and "en-todo" checkboxes, the picture
// resources (photos as their files, drawings and maps with their EXIF
// markers) and the comparison of a note's pictures with the service's
// resources. Nothing here calls the service or writes the store.

#include "edam/Types_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace NoteUpload {

// The markers put into the text where a picture goes; the markup conversion
// passes them through untouched.
inline constexpr char16_t PhotoMarker = 0x0001;
inline constexpr char16_t MapMarker = 0x0002;
inline constexpr char16_t DrawingMarker = 0x0004;

// The html bit of checkbox lines; any other bit means pictures.
inline constexpr int CheckboxBit = 0x10000;

// The service's document type definition of its markup.
QString markupDoctypeAddress();

// The note's title as sent: the title, or else the text's first 60 UTF-16
// units (never cutting a composed character) without trailing newlines; its
// first line, trimmed and without control characters or U+2029, cut to the
// service's longest title; "no title" when nothing is left.
QString uploadTitle(const QString& title, const QString& text);

// The attachment columns of a note as stored, and where its files live.
struct PictureSource {
    QString image;        // photo file names joined by "|"
    QString draw;         // drawing file names joined by "|"
    QString map;          // latitude|longitude|address|file name
    QString attachinfo;   // kind word and position pairs joined by "|"
    QString imageFolder;
    QString drawFolder;
    QString mapFolder;
};

// The folders of the data home (Library/QuiloFolder/image, draw, map).
PictureSource pictureFolders();

// One picture as sent.
struct UploadPicture {
    QByteArray bytes;     // the file, with the marker for a drawing or map
    QString md5;          // 32 lower-case hex digits of bytes; cameAs when kept
    QString cameAs;       // the MD5 of the bytes the file came down as, when it is kept smaller
    bool kept = false;    // the service's resource of that hash stands for it; bytes are not sent
    QString mime = QStringLiteral("image/jpeg");   // the resource's type: the service's own for a kept one
    int width = 0;        // 0 when bytes do not decode as a picture
    int height = 0;
};

// The bytes a picture goes up as: a photo's file unchanged; a drawing's or
// map's file with marker in its EXIF image description. Empty when the file
// is missing, empty or cannot be marked.
QByteArray pictureBytes(const QString& path, const QString& marker);

// A resource of the service's copy of the note: its data's hash (32 hex
// digits) and its type.
struct ServiceResource {
    QString hash;
    QString mime;
};

// The markup between "<en-note>" and the footer, and the pictures it names,
// in the reverse of their order in the text.
struct UploadBody {
    QString markup;
    QList<UploadPicture> pictures;
};

// The body of a note: html 0 or exactly CheckboxBit gives the text alone;
// any other html places the pictures of src at their attachinfo positions
// (or one after another at the end when attachinfo is empty). Marker
// characters already in the text are removed first, the positions after
// them moved back to match. A picture unchanged since it came down as one of
// service (the resources of the service's copy) is kept: its media element
// names that resource's hash. Every media element names its picture's mime,
// which the service holds to be its resource's own.
UploadBody buildBody(const QString& text, int html, const PictureSource& src,
                     const QList<ServiceResource>& service = {});

// The whole document: declaration, document type, "<en-note>", body, footer,
// "</en-note>".
QString buildContent(const QString& body, const QString& footer);

// The resource sent for a picture, of the picture's mime.
edam::Resource toResource(const UploadPicture& picture);

// The resource's data hash as 32 lower-case hex digits; empty without one.
QString resourceHash(const edam::Resource& resource);

// True when the note's pictures differ from the service's resources: a
// different count, a missing or unmarkable file, or a picture whose MD5 no
// resource has (nor the MD5 it came down as, while unchanged since). A note without pictures differs from any list; so does a
// missing list.
bool picturesDiffer(const PictureSource& src, const std::vector<edam::Resource>* resources);

} // namespace NoteUpload
