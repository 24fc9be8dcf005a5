#pragma once
// List thumbnails (122 x 122) of an item's first attachment. The choice of
// file is plain (choose); the loader reads the attachment columns, makes
// missing thumbnail files and decodes them on its own thread, and hands the
// small images back on the thread that owns it. The UI thread never decodes
// a full picture and never waits.
//
// Outcomes: a thumbnail; none because the table is moving and the file does
// not exist yet (asked again when it stands still); or a failure (no
// attachment, missing or unreadable picture, failed write): the row then
// shows the kind mark, and the item is never tried again.

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

namespace Thumbnails {

struct Choice {
    QString picture;   // "<folder>/<name>"
    QString thumb;     // "<folder>/thumb_<name>"
};

// By the html bits, first match wins: 0x1 the image column's first name in
// image/, 0x100 the draw column's in draw/, 0x10 the map column's fourth
// "|" part in map/. quiloFolder: <home>/Library/QuiloFolder.
std::optional<Choice> choose(int html, const QString& imageColumn, const QString& drawColumn,
                             const QString& mapColumn, const QString& quiloFolder);

// The picture a failed item shows in place of its thumbnail.
QImage kindMark();

class Loader : public QObject {
    Q_OBJECT
public:
    explicit Loader(QObject* parent = nullptr);
    ~Loader() override;

    // make: make the file when it is missing (the table stands still).
    void request(int idx, int html, bool make);
    // Waits for the running work (tests and teardown only).
    void waitForDone();

signals:
    void ready(int idx, const QImage& thumb);
    void missing(int idx);   // not made (moving table): may be asked again
    void failed(int idx);

private:
    QThreadPool* pool_ = nullptr;
    std::shared_ptr<bool> alive_;
};

} // namespace Thumbnails
