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

class QWidget;
class QObject;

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
