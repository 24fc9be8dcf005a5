// The main screen's notes from pictures handed over by another program or a
// second start: each picture stays in the view's keeping until a stored note
// names it, and is kept for the next start at any end before that.
#include "shell/main/MainView.h"

#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "store/NamedPhotos.h"
#include "store/StoreWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Largest picture a handed-over file may decode to (guards against decompression bombs).
constexpr int kMaxImageSide = 16384;
constexpr qint64 kMaxImageFileBytes = 100LL * 1024 * 1024;

// A picture read from memory, turned as its file says.
struct PictureReader {
    explicit PictureReader(const QByteArray& bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(true);
    }
    QBuffer buffer;
    QImageReader reader;
};

} // namespace

bool MainView::readHandedPicture(const QString& path, HandedPicture& into) const
{
    // Read as a picture within sane bounds: the file comes from another
    // program and may be anything.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() > kMaxImageFileBytes)
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    into.path = info.absoluteFilePath();
    into.bytes = file.readAll();
    PictureReader read(into.bytes);
    const QSize size = read.reader.size();
    return read.reader.canRead() && size.width() <= kMaxImageSide && size.height() <= kMaxImageSide;
}

bool MainView::createNoteWithImageUrl(const QUrl& url)
{
    HandedPicture picture;
    if (!url.isLocalFile() || !readHandedPicture(url.toLocalFile(), picture))
        return false;
    // Decoded at its turn: many pictures handed over at once wait compressed.
    picture.id = ++lastPictureId_;
    handedPictures_.push_back(std::move(picture));
    placeNextPicture();
    return true;
}

bool MainView::createNoteWithKeptPicture(const QString& keptFile)
{
    HandedPicture picture;
    if (!readHandedPicture(keptFile, picture))
        return false;
    picture.id = ++lastPictureId_;
    picture.keptAs = picture.path;
    handedPictures_.push_back(std::move(picture));
    placeNextPicture();
    return true;
}

void MainView::placeNextPicture()
{
    // One at a time: the next new note starts only once the one before holds
    // its picture (the editor saves that one first). An editor on its way out
    // would leave with a picture put in now: the next editor takes it.
    if (placingPicture_ || closingEditor_ || picturesEnded_)
        return;
    auto waiting = [this] {
        return std::find_if(handedPictures_.begin(), handedPictures_.end(),
                            [](const HandedPicture& p) { return p.photo.isEmpty() && !p.placing; });
    };
    auto next = waiting();
    if (next == handedPictures_.end()) {
        tellStillKept({});
        return;
    }
    if (shownNoteAsks()) {
        // The answer belongs to the note it was asked for: the pictures
        // wait until it is given (and carried out).
        pictureWait_->start();
        return;
    }
    for (; next != handedPictures_.end(); next = waiting()) {
        placingImage_ = PictureReader(next->bytes).reader.read();
        if (placingImage_.isNull()) {
            // Its beginning read as a picture, the rest does not.
            showMessage(window(), LocalizedString(QStringLiteral("0_01")),
                        LocalizedString(QStringLiteral("sh_open_01")).arg(next->path), LocalizedString(QStringLiteral("31_06")));
            handedPictures_.erase(next);
            continue;
        }
        // It stays here, marked, until its note is stored: an end meanwhile keeps it.
        next->placing = true;
        placingPicture_ = true;
        initEditor();
        QPointer<MainView> self(this);
        editor_->newNoteForPicture(0, [self, id = next->id](bool started) {
            if (self)
                self->placed(id, started);
        });
        return;
    }
}

void MainView::placed(quint64 id, bool started)
{
    placingPicture_ = false;
    const QImage image = std::exchange(placingImage_, QImage());
    const auto it = std::find_if(handedPictures_.begin(), handedPictures_.end(),
                                 [id](const HandedPicture& p) { return p.id == id; });
    // The run ended meanwhile: the picture was kept as it was.
    if (picturesEnded_ || it == handedPictures_.end())
        return;
    if (!started) {
        // The store refused the note shown (the editor said so and keeps
        // it): the pictures waiting would meet the same refusal. Kept ones
        // stay kept for the next start.
        QStringList kept, dropped;
        for (auto p = handedPictures_.begin(); p != handedPictures_.end();) {
            if (!p->photo.isEmpty()) {
                ++p;
                continue;
            }
            (p->keptAs.isEmpty() ? dropped : kept) << p->path;
            p = handedPictures_.erase(p);
        }
        tellStillKept(kept);
        if (!dropped.isEmpty())
            showMessage(window(), LocalizedString(QStringLiteral("0_01")),
                        LocalizedString(QStringLiteral("sh_open_02")).arg(dropped.join(QLatin1Char('\n'))),
                        LocalizedString(QStringLiteral("sh_ok")));
        return;
    }
    const QString photo = editor_ ? editor_->savePasteImage(image) : QString();
    if (photo.isEmpty()) {
        // The photo folder refused it (the editor said so): a kept one stays
        // kept, which the user is told once the others are placed.
        if (!it->keptAs.isEmpty())
            stillKept_ << it->path;
        handedPictures_.erase(it);
    } else {
        it->placing = false;
        it->photo = photo;
        it->note = editor_->shownNote();
        if (!it->keptAs.isEmpty() && keptPicturePlaced_)
            keptPicturePlaced_(it->keptAs, photo);
    }
    // The note shown before was stored: its picture may go.
    editorStored();
    placeNextPicture();
}

void MainView::tellStillKept(const QStringList& more)
{
    const QStringList kept = std::exchange(stillKept_, {}) + more;
    if (!kept.isEmpty())
        showMessage(window(), LocalizedString(QStringLiteral("0_01")),
                    LocalizedString(QStringLiteral("sh_open_03")).arg(kept.join(QLatin1Char('\n'))),
                    LocalizedString(QStringLiteral("sh_ok")));
}

void MainView::editorStored()
{
    QStringList photos;
    for (const HandedPicture& p : handedPictures_)
        if (!p.photo.isEmpty())
            photos << p.photo;
    if (photos.isEmpty())
        return;
    // Asked behind the saves under way: their commits are seen.
    QPointer<MainView> self(this);
    StoreWriter::shared().submit<std::optional<QStringList>>(
        this, [photos](DBAccess& db) { return NamedPhotos::among(db, photos); },
        [self](std::optional<QStringList> named) {
            // An unread answer lets nothing go: a later save asks again.
            if (self && named)
                self->picturesStored(*named);
        });
}

void MainView::picturesStored(const QStringList& photos)
{
    for (auto p = handedPictures_.begin(); p != handedPictures_.end();) {
        if (p->photo.isEmpty() || !photos.contains(p->photo))
            ++p;
        else
            p = letGo(p);
    }
}

void MainView::editorAnswered(quint64 note)
{
    // Stored with the picture, without it, deleted or dropped as empty: the
    // note is the user's from here, and so is what they took out of it.
    for (auto p = handedPictures_.begin(); p != handedPictures_.end();) {
        if (p->photo.isEmpty() || p->note != note)
            ++p;
        else
            p = letGo(p);
    }
}

auto MainView::letGo(std::deque<HandedPicture>::iterator p) -> std::deque<HandedPicture>::iterator
{
    if (!p->keptAs.isEmpty() && keptPictureStored_)
        keptPictureStored_(p->keptAs);
    return handedPictures_.erase(p);
}

bool MainView::takenOut(const HandedPicture& p) const
{
    return !p.photo.isEmpty() && editor_ && p.note != 0 && editor_->shownNote() == p.note && !editor_->showsPhoto(p.photo);
}

QStringList MainView::keepWaitingPictures(const KeepOne& keepOne)
{
    QStringList notKept;
    for (HandedPicture& p : handedPictures_) {
        if (!p.keptAs.isEmpty() || takenOut(p))
            continue;
        const QString kept = keepOne(p.path, p.bytes, p.photo);
        if (kept.isEmpty())
            notKept << p.path;
        else
            p.keptAs = kept;
    }
    return notKept;
}

std::vector<MainView::EndedPicture> MainView::endPictures()
{
    picturesEnded_ = true;
    pictureWait_->stop();
    std::vector<EndedPicture> ended;
    for (const HandedPicture& p : handedPictures_)
        if (!p.photo.isEmpty())
            ended.push_back({p.photo, p.keptAs, takenOut(p)});
    return ended;
}

void MainView::setKeptPictureHooks(std::function<void(const QString&, const QString&)> placed,
                                   std::function<void(const QString&)> stored)
{
    keptPicturePlaced_ = std::move(placed);
    keptPictureStored_ = std::move(stored);
}

bool MainView::shownNoteAsks() const
{
    if (draw_ || photoViewer_ || QApplication::activeModalWidget())
        return true;
    return editor_ && isShowTextView_ && editor_->isAsking();
}
