#include "platform/ui/ViewAnimation.h"

#include "platform/ui/FirstFrame.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace ViewAnimation {
namespace {

bool gEnabled = true;
constexpr const char* kAlphaProperty = "vq_alpha";
constexpr int kFrameMs = 16;   // one frame at 60 Hz

// One running animation; its completion runs once, when it ends or is replaced.
class Run : public QVariantAnimation {
public:
    Run(QObject* owner, std::function<void(double)> apply, std::function<void()> done)
        : QVariantAnimation(owner), apply_(std::move(apply)), done_(std::move(done))
    {
        connect(this, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            if (apply_)
                apply_(v.toDouble());
        });
        connect(this, &QAbstractAnimation::finished, this, [this] { finish(); });
    }
    void finish()
    {
        auto done = std::move(done_);
        done_ = {};
        apply_ = {};
        deleteLater();
        if (done)
            done();
    }

private:
    std::function<void(double)> apply_;
    std::function<void()> done_;
};

QString runName(const char* key) { return QStringLiteral("vq_anim_") + QLatin1String(key); }

constexpr const char* kVeilProperty = "vq_veil";

// Above a fading widget, below everything that was above it: draws what lies
// beneath the widget at 1 - its alpha, over it.
class Veil : public QWidget {
public:
    Veil(QWidget* view, BeneathPainter beneath) : QWidget(view->parentWidget()), view_(view), beneath_(std::move(beneath))
    {
        setObjectName(QStringLiteral("vq_veil"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(view->geometry());
        stackUnder(view);
        view->stackUnder(this);
        view->installEventFilter(this);
        view->setProperty(kVeilProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        connect(view, &QObject::destroyed, this, &QObject::deleteLater);
        show();
    }
    ~Veil() override { release(); }

    static Veil* of(const QWidget* view)
    {
        return static_cast<Veil*>(view->property(kVeilProperty).value<QObject*>());
    }

    // The veil goes; the view is drawn at its alpha as any other.
    void lift()
    {
        QWidget* view = release();
        if (!view)
            return;
        hide();
        deleteLater();
        setAlpha(view, alpha(view));
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!view_ || !beneath_)
            return;
        QPainter p(this);
        p.setOpacity(1.0 - alpha(view_));
        p.setClipRegion(e->region());
        p.translate(-pos());
        beneath_(p, e->rect().translated(pos()));
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (view_)
                setGeometry(view_->geometry());
            break;
        case QEvent::Hide:
        case QEvent::ParentChange:
            lift();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, e);
    }

private:
    // Lets go of the view (its filter and mark); the view, or null when already gone.
    QWidget* release()
    {
        QWidget* view = view_;
        view_.clear();
        if (view) {
            view->removeEventFilter(this);
            view->setProperty(kVeilProperty, QVariant());
        }
        return view;
    }

    QPointer<QWidget> view_;
    BeneathPainter beneath_;
};

} // namespace

void setEnabled(bool on) { gEnabled = on; }
bool enabled() { return gEnabled; }

double alpha(const QWidget* w)
{
    const QVariant v = w->property(kAlphaProperty);
    return v.isValid() ? v.toDouble() : 1.0;
}

void setAlpha(QWidget* w, double a)
{
    a = std::clamp(a, 0.0, 1.0);
    w->setProperty(kAlphaProperty, a);
    if (Veil* veil = Veil::of(w)) {
        if (a < 1.0) {
            // The view itself looks the same: only the veil over it changes.
            w->setAttribute(Qt::WA_TransparentForMouseEvents, a < 0.01);
            veil->update();
            return;
        }
        veil->lift();
        return;
    }
    if (a >= 1.0) {
        // No effect at full alpha: nested effects paint poorly and cost time,
        // and one left on may draw the picture it took while fading at its
        // old window place once a parent moves.
        if (w->graphicsEffect())
            w->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(effect);
        }
        effect->setOpacity(a);
    }
    w->setAttribute(Qt::WA_TransparentForMouseEvents, a < 0.01);
    w->update();
}

void animateValue(QObject* owner, const char* key, double from, double to, int ms,
                  std::function<void(double)> apply, std::function<void()> done, QEasingCurve curve)
{
    // Replace what runs under the same key; its completion runs first.
    const QString name = runName(key);
    for (QObject* child : owner->children()) {
        if (child->objectName() == name) {
            if (auto* run = dynamic_cast<Run*>(child)) {
                run->setObjectName(QString());
                run->stop();
                run->finish();
            }
        }
    }
    if (!gEnabled || ms <= 0) {
        if (apply)
            apply(to);
        if (done)
            done();
        return;
    }
    auto* run = new Run(owner, std::move(apply), std::move(done));
    run->setObjectName(name);
    run->setStartValue(from);
    run->setEndValue(to);
    run->setDuration(ms);
    run->setEasingCurve(curve);
    run->start();
    // The first frame is shown at once, as a display refresh shows it; the
    // animation timer would first wait a whole frame with nothing to show.
    if (ms > kFrameMs)
        run->setCurrentTime(kFrameMs);
}

void animateAlpha(QWidget* w, double to, int ms, std::function<void()> done, QEasingCurve curve)
{
    QPointer<QWidget> guard(w);
    animateValue(w, "alpha", alpha(w), to, ms,
                 [guard](double v) { if (guard) setAlpha(guard, v); }, std::move(done), curve);
}

void fadeIn(QWidget* w, int ms, BeneathPainter beneath, std::function<void()> done)
{
    if (gEnabled && ms > 0 && w->parentWidget() && !Veil::of(w)) {
        auto* veil = new Veil(w, std::move(beneath));
        if (w->graphicsEffect())
            w->setGraphicsEffect(nullptr);
        FirstFrame::watch(w, FirstFrame::When::AfterPaint, [veil = QPointer<Veil>(veil)] {
            if (veil)
                veil->lift();
        });
    }
    animateAlpha(w, 1.0, ms, std::move(done));
}

QRect interpolate(const QRect& a, const QRect& b, double t)
{
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QRect(mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()), mix(a.height(), b.height()));
}

void animateGeometry(QWidget* w, const QRect& to, int ms, std::function<void()> done, QEasingCurve curve)
{
    QPointer<QWidget> guard(w);
    const QRect from = w->geometry();
    animateValue(w, "geometry", 0.0, 1.0, ms,
                 [guard, from, to](double t) { if (guard) guard->setGeometry(interpolate(from, to, t)); },
                 std::move(done), curve);
}

} // namespace ViewAnimation
