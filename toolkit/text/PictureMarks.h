#pragma once
// Picture marks inside the text readers, and the picture markers that tell
// drawings and map snapshots from photos.

#include <QString>
#include <QStringList>

// Removes every mark from text and returns the attachment description:
// "IMAGE|%d" for the first mark and "|IMAGE|%d" for each further one, each
// number the offset the picture has once the marks are gone.
QString takeOutPictureMarks(QString& text, QChar mark);

// Takes the opening tags that begin with elementStart out of text, one by one
// from the start (each tag with every identical copy), and returns the
// non-empty values of attr (attr="...", spaces ignored) in order.
QStringList takeOutElements(QString& text, QLatin1String elementStart, QLatin1String attr);

// The EXIF marker texts of a drawing and of a map snapshot.
QString drawingExifMarker();
QString mapExifMarker(const QString& latitude, const QString& longitude);

// A marker read back from a picture's EXIF description.
struct PictureMarker {
    enum Kind { Photo, Drawing, Map } kind = Photo;
    QString latitude;
    QString longitude;
};
// Splits an EXIF marker at "|": two parts with "DRAW" second are a drawing,
// four parts with "MAP" second a map; anything else (or null) is a photo.
PictureMarker parseExifMarker(const QString& marker);

// Puts a line break before every checkbox glyph that does not begin a line.
// A glyph begins a line when only markup tags stand between it and the
// previous line break (or the start): "<text:p>☑a" and "<div>☑a" begin lines,
// "a☑" and "a<span>☑" do not.
QString breakBeforeMidLineGlyphs(const QString& text);
