// The folder panel's sync button and status line: the chosen service's
// pictures for its automatic-sync state, the error mark (the selected state),
// and the turning picture while a sync runs. The main screen's sync control
// drives all of it; the panel only reports the taps (15) and a confirmed stop
// (16). A desktop has no network activity indicator, so the network flag of
// the animation shows nothing more.

#include "shell/panel/FolderView.h"

#include "model/settingsblock/SettingsBlock.h"
#include "model/settingsblock/SyncSite.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kOnImageTag = 18;
constexpr double kTurnSeconds = 1.6;

// The turning picture: drawn rotated about its centre at 0.7 opacity, one
// turn every 1.6 seconds for as long as it exists.
class SyncSpinner : public QWidget {
public:
    // The animation is a child of this widget and starts at once, so deleting the widget is what
    // ends the turning.
    explicit SyncSpinner(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        picture_ = ImageCatalog::image(QStringLiteral("icon_sync_evernote_ani.png"));
        turn_ = new QVariantAnimation(this);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(int(kTurnSeconds * 1000));
        // -1 repeats without end; the step from 360 back to 0 shows no jump, as both are the same
        // position.
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAngle(v.toDouble()); });
        turn_->start();
    }
    void setAngle(double degrees)
    {
        angle_ = degrees;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(0.7);
        // The origin goes to the centre before the rotation; in the other order the picture would
        // swing around the widget's corner. A square picture in a 44 by 42 widget is fitted to 42
        // by 42 and drawn from (-21, -21).
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(angle_);
        const QSizeF s = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), picture_);
    }

private:
    QImage picture_;
    QVariantAnimation* turn_ = nullptr;
    double angle_ = 0;
};

struct SitePictures {
    const char* on;
    const char* off;
    const char* error;
};

// Null for a site that is neither of the two. The sets are static, so the returned pointer stays
// valid after the call.
const SitePictures* picturesFor(int site)
{
    static const SitePictures drive{"icon_sync_google.png", "icon_sync_google_play.png", "icon_sync_google_error.png"};
    static const SitePictures noteService{"icon_sync_evernote.png", "icon_sync_evernote_play.png",
                                          "icon_sync_evernote_error.png"};
    return site == SyncSite::Drive ? &drive : site == SyncSite::NoteService ? &noteService : nullptr;
}

} // namespace

void FolderView::setSyncButton()
{
    const int site = gSettings.OPT_SYNCSITE;
    // syncSiteShown_ holds the site of the last update, so a repeated call with the same site
    // leaves the pictures and the status text alone.
    if (site == syncSiteShown_)
        return;
    syncSiteShown_ = site;
    if (site == SyncSite::Drive || site == SyncSite::NoteService) {
        // The button stays blank under a running animation; stopSyncAni reads the setting again,
        // so a service chosen during the sync gets its own pictures then.
        if (!showingSyncAnimation_)
            setSyncButtonImage(site);
    } else {
        syncBtn_->setImage(ImageCatalog::image(QStringLiteral("icon_sync.png")), DrawnButton::Normal);
        syncBtn_->setImage(QImage(), DrawnButton::Selected);
    }
    syncLabel_->setText(QString());
}

// The error picture goes into the selected state in advance, so setSyncButtonStatus merely flips
// the state. A site without pictures leaves the button as it is.
void FolderView::setSyncButtonImage(int site)
{
    const SitePictures* pics = picturesFor(site);
    if (!pics)
        return;
    const bool autoSync = site == SyncSite::NoteService ? bool(gSettings.OPT_AUTOSYNC) : bool(gSettings.OPT_GOOGLEAUTOSYNC);
    syncBtn_->setImage(ImageCatalog::image(QLatin1String(autoSync ? pics->on : pics->off)), DrawnButton::Normal);
    syncBtn_->setImage(ImageCatalog::image(QLatin1String(pics->error)), DrawnButton::Selected);
}

void FolderView::setSyncButtonStatus(bool error) { syncBtn_->setSelected(error); }

bool FolderView::getSyncButtonStatus() const { return syncBtn_->isSelected(); }

void FolderView::setSyncLabel(const QString& text)
{
    // A null string means no change, while an empty but non-null one clears the line.
    if (!text.isNull() && syncLabel_)
        syncLabel_->setText(text);
}

void FolderView::showSyncAni(bool show, bool withNetwork)
{
    // Callers may be on any thread; the panel changes on the main thread, later.
    QPointer<FolderView> self(this);
    // Queued even for a caller on the main thread: showSyncAni returns before the flag, the button
    // or the spinner has changed.
    QMetaObject::invokeMethod(
        this,
        [self, show, withNetwork] {
            if (!self)
                return;
            if (show)
                self->startSyncAni(withNetwork);
            else
                self->stopSyncAni();
        },
        Qt::QueuedConnection);
}

void FolderView::startSyncAni(bool withNetwork)
{
    (void)withNetwork;   // no network activity indicator on a desktop
    showingSyncAnimation_ = true;
    syncBtn_->setImage(QImage(), DrawnButton::Normal);
    syncBtn_->setImage(QImage(), DrawnButton::Selected);
    performSyncAnimation(true, 55, isVertical_ ? 956 : 710);
}

void FolderView::stopSyncAni()
{
    showingSyncAnimation_ = false;
    setSyncButtonImage(gSettings.OPT_SYNCSITE);
    performSyncAnimation(false, 0, 0);
    syncLabel_->setText(QString());
}

// x and y count only when turning on. A stop without a start does no harm, as deleting null does
// nothing; the pointers are cleared because syncSpinner_ also tells whether an animation is up.
void FolderView::performSyncAnimation(bool on, double x, double y)
{
    if (!on) {
        delete syncOnImage_;
        syncOnImage_ = nullptr;
        delete syncSpinner_;
        syncSpinner_ = nullptr;
        return;
    }
    if (syncSpinner_)
        return;   // never a second one
    syncSpinner_ = new SyncSpinner(this);
    // At x 55 and y 710 the spinner covers 47 to 91 across and the still picture 55 to 83, so both
    // centre on 69; vertically the centres are 723 and 722.
    syncSpinner_->setGeometry(QRect(int(x - 8), int(y - 8), 44, 42));
    syncOnImage_ = new QLabel(this);
    syncOnImage_->setProperty("tag", kOnImageTag);
    syncOnImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString onImage = gSettings.OPT_SYNCSITE == SyncSite::Drive ? QStringLiteral("icon_sync_google_on.png")
                                                        : QStringLiteral("icon_sync_evernote_on.png");
    syncOnImage_->setPixmap(QPixmap::fromImage(ImageCatalog::image(onImage).scaled(28, 26, Qt::KeepAspectRatio,
                                                                              Qt::SmoothTransformation)));
    syncOnImage_->setAlignment(Qt::AlignCenter);
    syncOnImage_->setGeometry(QRect(int(x), int(y - 1), 28, 26));
    syncOnImage_->show();
    // Widgets added to a visible parent stay hidden until shown; raise keeps the spinner over the
    // still picture.
    syncSpinner_->show();
    syncSpinner_->raise();
}

// Repeats the positions of startSyncAni and performSyncAnimation for the current orientation, so a
// change to those numbers belongs in both places. It expects the spinner to exist.
void FolderView::placeSyncAnimation()
{
    const int y = isVertical_ ? 956 : 710;
    syncSpinner_->setGeometry(QRect(55 - 8, y - 8, 44, 42));
    if (syncOnImage_)
        syncOnImage_->setGeometry(QRect(55, y - 1, 28, 26));
}

void FolderView::canStopSync()
{
    AlertQuestion q = destructiveSheet(LocalizedString(QStringLiteral("104_62")),
                                       LocalizedString(QStringLiteral("31_06")), syncBtn_);
    QPointer<FolderView> self(this);
    // The QPointer covers an answer that comes after the panel is gone. Index 0 sends 16; another
    // index sends nothing.
    showAlert(this, q, [self](int index, const QStringList&) {
        if (self && index == 0)
            self->send(16, 0);
    });
}
