#pragma once
// A Drive document's OpenDocument export turned into a note: the package's
// entries read straight from it (entry names checked, each read bounded), its
// content.xml read, its pictures told apart (EXIF marker first, then the
// text's markers) and stored under names of their time of arrival, and the
// note's fields and attachment columns built from what was read.
//
// Plain functions; no Drive calls, no store writes.

#include "model/Data_Note.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/ZipArchive.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace DriveExport {

// html bits of what a note holds.
inline constexpr int PhotoBit = 0x1;
inline constexpr int MapBit = 0x10;
inline constexpr int DrawingBit = 0x100;
inline constexpr int CheckboxBit = 0x10000;

// An export package open for reading. Its entries are looked up by their
// checked names (safePackageEntryName; a later entry of the same name wins),
// so a path of the document never reaches outside the package.
class ExportPackage {
public:
    explicit ExportPackage(const QString& zipPath);
    explicit ExportPackage(const QByteArray& bytes);
    bool isOpen() const { return open_; }
    // The bytes of the entry a package path names, at most maxBytes; nothing
    // for an unsafe or unknown name, a directory, a damaged or larger entry.
    std::optional<QByteArray> entry(const QString& packagePath, qint64 maxBytes) const;

private:
    void indexEntries();

    ZipReader zip_;
    QHash<QString, QString> bySafeName_;
    bool open_ = false;
};

// Reads the package's content.xml as UTF-8 and runs the reader. Nothing, with
// *why set, when the package is not open, content.xml is missing, not UTF-8,
// or refused by the reader.
std::optional<OdtReadResult> readExport(const FunctionText& text, const ExportPackage& package, QString* why);

struct StoredPicture {
    enum Kind { Photo, Drawing, Map } kind = Photo;
    int index = 0;          // its place among the document's pictures (k)
    QString fileName;       // in the kind's folder
    QString latitude;       // maps only
    QString longitude;
};

// The kind of picture k: its EXIF description when it has one, else the
// marker list's entry for k ("DRAW|k" or "MAP|k|lat,lon").
StoredPicture classify(const QString& exifDescription, const QString& kinds, int k);

// "<prefix>_<seconds>.jpg", or "<prefix>_<seconds>_<n>.jpg" with the first n
// from 1 whose file does not exist in folder (the shared search, which counts
// on from where the last one of the same folder and second ended).
QString freePictureName(const QString& folder, const QString& prefix, qint64 seconds);

// Stores every picture of the document (re-encoded as JPEG, no thumbnail) in
// the image, draw or map folder of the data home, each named by the clock of
// its arrival. Pictures whose path names no entry of the package are passed
// over. False when a picture could not be written (those written are removed).
bool storePictures(const FunctionText& text, const OdtReadResult& read, const ExportPackage& package,
                   QList<StoredPicture>* stored);
// The same at a given width and quality (the settings read by the caller:
// any thread may store).
bool storePictures(const FunctionText& text, const OdtReadResult& read, const ExportPackage& package,
                   QList<StoredPicture>* stored, int width, double quality);
// Removes the files of stored pictures (after a failed store write).
void removePictures(const QList<StoredPicture>& stored);

struct AttachColumns {
    int html = 0;           // photo, drawing and map bits
    QStringList images;
    QStringList draws;
    QString map;            // "lat|lon||file" of the first map; empty for none
    QString attachinfo;     // "IMAGE|p|DRAW|p|MAP|p"
};
// The columns of the stored pictures at their positions in the text.
AttachColumns columnsFor(const QList<StoredPicture>& stored, const QString& positions);

// Sets the fields a download writes from the footer (with the clamps: font
// index 0 above 138, size 16 above 127, background 0 above 17), or the
// defaults without one; the due date of a repeat rolled on; html, regdate now.
// The title and folder are the caller's.
void applyNoteFields(Data_Note& note, const OdtReadResult& read, int html, double now);

} // namespace DriveExport
