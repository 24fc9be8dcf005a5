/*
 * Shows one picture of a list at a time and pages, zooms and paints it. Keys, wheel and swipes end
 * in showPhoto or setZoom; showPhoto asks for the picture and its two neighbours, and request
 * decodes them on a worker thread. Results come back to the widget's own thread into a hash keyed
 * by position, which paintEvent reads through currentImage. A position is either pending, decoded
 * or not yet asked for, and that keeps a file from being decoded twice.
 */
#include "editor/photo/PhotoDlg.h"

#include "platform/core/Strings.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int kSwipeDistance = 50;
constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 8.0;

// Runs on a worker thread, so it works on its own copy of the path and touches no member. A
// refused path and an unreadable file both come back as a null image, which the caller turns into
// the placeholder.
QImage decodeFile(const std::optional<QString>& path)
{
    if (!path)
        return {};
    QImageReader reader(*path);
    // Applies the orientation stored in the file, so a photo taken sideways is shown upright.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

PhotoDlg::PhotoDlg(const QStringList& fileNames, int centerIdx, const QString& libraryDir, QWidget* parent)
    : QWidget(parent)
    , libraryDir_(libraryDir)
    , done_(new QPushButton(this))
{
    QList<std::shared_ptr<MockPhoto>> photos;
    for (const QString& name : fileNames) {
        const QString url = PhotoPaths::imageUrl(name);
        photos.append(std::make_shared<MockPhoto>(url, url, QSize(0, 0)));
    }
    source_ = std::make_unique<MockPhotoSource>(LocalizedString(QStringLiteral("32_08")), photos);

    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this set, so paintEvent must cover the whole widget;
    // it starts with a black fill for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    done_->setText(QCoreApplication::translate("BarItem", "Done"));
    done_->setFlat(true);
    done_->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; font-size: 17px; border: none; }"));
    done_->setGeometry(8, kStatusBarHeight, 70, kBarHeight);
    // The button takes no focus, so a click on it does not draw the paging keys away from the
    // viewer.
    done_->setFocusPolicy(Qt::NoFocus);
    connect(done_, &QPushButton::clicked, this, &PhotoDlg::doneClick);

    // With no pictures the upper bound would be -1, below the lower one, which std::clamp does not
    // allow. It becomes 0, and showPhoto then turns 0 away.
    showPhoto(std::clamp(centerIdx, 0, std::max(0, source_->numberOfPhotos() - 1)));
}

QImage PhotoDlg::placeholder()
{
    QImage img(240, 180, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(60, 60, 60));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 3));
    p.drawRoundedRect(QRectF(70, 45, 100, 80), 8, 8);
    p.drawEllipse(QPointF(98, 72), 9, 9);
    p.drawLine(QPointF(80, 115), QPointF(115, 85));
    p.drawLine(QPointF(115, 85), QPointF(160, 115));
    return img;
}

// For a position not decoded yet, value() gives a default entry: a null image that is not marked
// as placeholder.
QImage PhotoDlg::currentImage() const { return decoded_.value(current_).image; }

bool PhotoDlg::currentIsPlaceholder() const { return decoded_.value(current_).placeholder; }

void PhotoDlg::showPhoto(int index)
{
    if (index < 0 || index >= source_->numberOfPhotos())
        return;
    current_ = index;
    zoom_ = 1.0;
    // The shown picture is queued ahead of its neighbours. A neighbour past either end has no
    // photo, and request drops it.
    request(index);
    // The neighbours decode ahead, so paging shows them at once.
    request(index + 1);
    request(index - 1);
    update();
}

// A failed decode is stored as a placeholder and counts as decoded, so it is not tried again when
// the user pages back.
void PhotoDlg::request(int index)
{
    const std::shared_ptr<MockPhoto> photo = source_->photoAtIndex(index);
    if (!photo || decoded_.contains(index) || pending_.contains(index))
        return;
    pending_.insert(index, true);
    const std::optional<QString> path = PhotoPaths::pathForUrl(photo->urlForVersion(1), libraryDir_);
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Delivered on the widget's thread, so the two hashes need no lock.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, index] {
        QImage image = watcher->result();
        watcher->deleteLater();
        pending_.remove(index);
        Decoded d;
        d.placeholder = image.isNull();
        d.image = d.placeholder ? placeholder() : std::move(image);
        decoded_.insert(index, d);
        if (index == current_)
            update();
        // Sent after the entry is stored, so a receiver can already read it.
        emit photoDecoded(index);
    });
    // The future is set after the connection, so even a very quick decode is not missed.
    watcher->setFuture(QtConcurrent::run(decodeFile, path));
}

void PhotoDlg::next() { showPhoto(current_ + 1); }

void PhotoDlg::previous() { showPhoto(current_ - 1); }

void PhotoDlg::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    update();
}

void PhotoDlg::doneClick()
{
    close();
    emit finished();
}

void PhotoDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage image = currentImage();
    const QRect area = rect();
    if (!image.isNull()) {
        // Fit inside the screen (never enlarged past its own size at zoom 1), then zoom about the centre.
        const double fit = std::min({1.0, double(area.width()) / image.width(), double(area.height()) / image.height()});
        // A 4000 x 3000 picture in a 1000 x 800 area has fit 0.25 and is drawn at 1000 x 750; a
        // 200 x 100 one has fit 1 and keeps its size until zoomed.
        const QSizeF size = QSizeF(image.size()) * fit * zoom_;
        const QRectF target(area.center().x() + 0.5 - size.width() / 2, area.center().y() + 0.5 - size.height() / 2,
                            size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    }
    // The bar over the picture, under the status bar's strip (which it
    // darkens too): Done on the left, the title and the position in the middle.
    p.fillRect(QRect(0, 0, width(), kStatusBarHeight + kBarHeight), QColor(0, 0, 0, 150));
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    const QString title = source_->numberOfPhotos() > 0
        ? QStringLiteral("%1  %2 / %3").arg(source_->title()).arg(current_ + 1).arg(source_->numberOfPhotos())
        : source_->title();
    p.drawText(QRect(0, kStatusBarHeight, width(), kBarHeight), Qt::AlignCenter, title);
}

void PhotoDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space: next(); break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace: previous(); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setZoom(zoom_ * 1.25); break;
    case Qt::Key_Minus: setZoom(zoom_ / 1.25); break;
    case Qt::Key_0: setZoom(1.0); break;
    case Qt::Key_Escape: doneClick(); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

void PhotoDlg::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta.y() != 0)
            setZoom(delta.y() > 0 ? zoom_ * 1.25 : zoom_ / 1.25);
        return;
    }
    // One page per notch (120), whichever direction the wheel turns.
    wheelAccum_ += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // The remainder stays for the next event: two turns of -80 make -160, which pages forward once
    // and leaves -40. Fine-grained touchpad steps add up the same way.
    while (wheelAccum_ <= -120) {
        wheelAccum_ += 120;
        next();
    }
    while (wheelAccum_ >= 120) {
        wheelAccum_ -= 120;
        previous();
    }
}

void PhotoDlg::mousePressEvent(QMouseEvent* event) { pressAt_ = event->position().toPoint(); }

void PhotoDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // A drag from x 300 to 240 gives -60 and shows the next picture; less than 50 either way does
    // nothing.
    const int dx = event->position().toPoint().x() - pressAt_.x();
    if (dx <= -kSwipeDistance)
        next();
    else if (dx >= kSwipeDistance)
        previous();
}

void PhotoDlg::mouseDoubleClickEvent(QMouseEvent*) { setZoom(zoom_ > 1.0 ? 1.0 : 2.0); }

void PhotoDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}
