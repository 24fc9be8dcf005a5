/*
 * Finds an item's thumbnail file and loads it away from the owning thread. request queues a job on
 * a pool with a single thread; the job reads the attachment columns, lets choose turn them into
 * two paths, then decodes the thumbnail, creating it first if asked. The result travels back as a
 * queued call on the Loader, which emits one of ready, missing or failed.
 */
#include "list/rows/Thumbnails.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

namespace Thumbnails {

namespace {
QString firstName(const QString& column) { return column.section(QLatin1Char('|'), 0, 0); }

// Decodes a thumbnail file at most 122 points square (a stray big file is scaled while reading).
QImage readSmall(const QString& path)
{
    // The size is asked for before decoding, so a 1000 x 500 file is scaled to 244 x 122 during
    // the read. A file whose size cannot be told in advance is read as it is.
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 244 || size.height() > 244))
        reader.setScaledSize(size.scaled(244, 244, Qt::KeepAspectRatio));
    return reader.read();
}
} // namespace

std::optional<Choice> choose(int html, const QString& imageColumn, const QString& drawColumn,
                             const QString& mapColumn, const QString& quiloFolder)
{
    QString folder, name;
    // The first set bit decides alone: with 0x11 and an empty image column the result is nullopt,
    // and the map column is not tried.
    if (html & 0x1) {
        folder = QStringLiteral("image");
        name = firstName(imageColumn);
    } else if (html & 0x100) {
        folder = QStringLiteral("draw");
        name = firstName(drawColumn);
    } else if (html & 0x10) {
        const QStringList parts = mapColumn.split(QLatin1Char('|'));
        if (parts.size() < 4)
            return std::nullopt;
        folder = QStringLiteral("map");
        name = parts[3];
    } else {
        return std::nullopt;
    }
    // A name is a plain file name; anything that could leave the folder is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QStringLiteral("..") ||
        name == QStringLiteral("."))
        return std::nullopt;
    const QString dir = quiloFolder + QLatin1Char('/') + folder;
    return Choice{dir + QLatin1Char('/') + name, dir + QStringLiteral("/thumb_") + name};
}

QImage kindMark()
{
    QImage img(122, 122, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(244, 242, 238));
    QPainter p(&img);
    const QImage mark = ImageCatalog::render(QStringLiteral("list_image.png"));
    // The mark is drawn at twice its point size: one 40 points wide covers 80 pixels and starts at
    // (122 - 80) / 2 = 21.
    const QSize s = ImageCatalog::pointSize(QStringLiteral("list_image.png")) * 2;
    p.drawImage(QRect((122 - s.width()) / 2, (122 - s.height()) / 2, s.width(), s.height()), mark);
    return img;
}

Loader::Loader(QObject* parent) : QObject(parent), pool_(new QThreadPool(this)), alive_(std::make_shared<bool>(true))
{
    // One thread runs the jobs one after another, so two requests for the same item cannot write
    // its thumbnail at the same time.
    pool_->setMaxThreadCount(1);
}

Loader::~Loader()
{
    *alive_ = false;
    // Jobs not yet started are dropped, leaving at most one to wait for. The wait has to end
    // before the QObject goes, because the job posts its result to it.
    pool_->clear();
    pool_->waitForDone();
}

void Loader::waitForDone() { pool_->waitForDone(); }

void Loader::request(int idx, int html, bool make)
{
    QPointer<Loader> self(this);
    pool_->start([self, idx, html, make] {
        // Failed is the starting value, so a missing database, an unusable name and a failed
        // resize need no branch of their own.
        enum { Ready, Missing, Failed } outcome = Failed;
        QImage img;
        if (gDBAccess) {
            const QString image = (html & 0x1) ? gDBAccess->getNoteAttachImage(idx) : QString();
            const QString draw = (html & 0x100) ? gDBAccess->getNoteAttachDraw(idx) : QString();
            const QString map = (html & 0x10) ? gDBAccess->getNoteAttachMap(idx) : QString();
            if (const auto c = choose(html, image, draw, map, DataHome::quiloFolder())) {
                if (QFileInfo::exists(c->thumb)) {
                    img = readSmall(c->thumb);
                    outcome = img.isNull() ? Failed : Ready;
                } else if (!make) {
                    outcome = Missing;
                } else if (gFunction && gFunction->resizeImageForThumbnail(c->picture, c->thumb)) {
                    img = readSmall(c->thumb);
                    outcome = img.isNull() ? Failed : Ready;
                }
            }
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, idx, img, outcome] {
                if (!self)
                    return;
                if (outcome == Ready)
                    emit self->ready(idx, img);
                else if (outcome == Missing)
                    emit self->missing(idx);
                else
                    emit self->failed(idx);
            },
            Qt::QueuedConnection);
    });
}

} // namespace Thumbnails
