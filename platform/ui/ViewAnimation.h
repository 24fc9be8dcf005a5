#pragma once
// Alpha and animated moves for widgets, the way the screens expect views to
// behave: every widget has an alpha (1 opaque, 0 invisible and untouchable),
// and frames, alphas and other values change at once or over a duration with
// a completion that runs when the change ends (or is replaced by another).
//
// Tests switch animations off: changes then apply at once and completions run
// before the call returns.

#include <QEasingCurve>
#include <QRect>

#include <functional>

class QObject;
class QPainter;
class QWidget;

namespace ViewAnimation {

void setEnabled(bool on);
bool enabled();

// The widget's alpha (1 when never set).
double alpha(const QWidget* w);
// Below 1 the widget is drawn through an opacity effect; at 0 it takes no
// mouse input, as an invisible view takes no touches.
void setAlpha(QWidget* w, double a);

// Animates alpha to `to` over ms. A running alpha animation of the same
// widget is replaced (its completion runs first).
void animateAlpha(QWidget* w, double to, int ms, std::function<void()> done = {},
                  QEasingCurve curve = QEasingCurve::Linear);

// Paints what lies beneath a widget: the rectangle is in the widget's parent's
// coordinates, and the painter's opacity is already set. The opacity applies
// to each thing drawn, not to the whole: every pixel of the rectangle is to be
// painted once, opaque (layers that overlap are clipped apart).
using BeneathPainter = std::function<void(QPainter&, const QRect&)>;

// Fades w in from its alpha to 1 over ms, as animateAlpha does, except for its
// first frame: w then draws straight onto the window, and a veil above it draws
// `beneath` at 1 - alpha. Those are the effect's pixels without its
// window-sized offscreen picture, on the frame a start waits for. From w's
// first drawn frame on, the opacity effect draws it (and reuses its picture
// while only the alpha changes). beneath must paint everything w covers that
// lies below it.
void fadeIn(QWidget* w, int ms, BeneathPainter beneath, std::function<void()> done = {});

// Animates w->geometry() (parent coordinates) to `to`.
void animateGeometry(QWidget* w, const QRect& to, int ms, std::function<void()> done = {},
                     QEasingCurve curve = QEasingCurve::InOutQuad);

// Animates any value: apply(v) for v from `from` to `to`. key names the
// animated thing on owner: a running animation with the same owner and key is
// replaced. The animation dies with owner.
void animateValue(QObject* owner, const char* key, double from, double to, int ms,
                  std::function<void(double)> apply, std::function<void()> done = {},
                  QEasingCurve curve = QEasingCurve::InOutQuad);

// A rectangle between a and b at t in [0, 1].
QRect interpolate(const QRect& a, const QRect& b, double t);

} // namespace ViewAnimation
