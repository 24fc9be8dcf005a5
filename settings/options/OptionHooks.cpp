/*
 * Gives the option screens one place to reach the surrounding application. Each function looks up
 * the shared hooks at the time of the call and uses the matching entry if it is set, otherwise its
 * own fallback, so a hook replaced later takes effect on the next call.
 */
#include "settings/options/OptionHooks.h"

#include "model/settingsblock/SettingsBlock.h"

#include <QDesktopServices>
#include <QLinearGradient>
#include <QPainter>

// The reference is to one shared, changeable object, created on first use.
OptionHooks& OptionHooks::current()
{
    static OptionHooks hooks;
    return hooks;
}

namespace OptionHooksUse {

bool cameraAvailable()
{
    const auto& h = OptionHooks::current();
    return h.cameraAvailable ? h.cameraAvailable() : gSettings.cameraAvailable;
}

void resetBackground()
{
    const auto& h = OptionHooks::current();
    if (h.resetBackground)
        h.resetBackground();
}

QImage backgroundThumb(int n, QSize size)
{
    const auto& h = OptionHooks::current();
    if (h.backgroundThumb)
        return h.backgroundThumb(n, size);
    static const QColor tops[6] = {{86, 120, 160}, {150, 110, 80}, {90, 140, 100}, {120, 90, 140}, {40, 40, 50}, {200, 170, 120}};
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    // An index outside 0..5 is clamped: -1 draws the first colour and 9 the last.
    const QColor top = tops[qBound(0, n, 5)];
    g.setColorAt(0, top.lighter(140));
    g.setColorAt(1, top.darker(130));
    p.fillRect(img.rect(), g);
    return img;
}

bool canOpenUrl(const QUrl& url)
{
    const auto& h = OptionHooks::current();
    // A set hook decides alone; the scheme test below is not applied on top of it.
    if (h.canOpenUrl)
        return h.canOpenUrl(url);
    // Without a way to ask the desktop about other schemes, only web pages count.
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

bool openUrl(const QUrl& url)
{
    const auto& h = OptionHooks::current();
    if (h.openUrl)
        return h.openUrl(url);
    return QDesktopServices::openUrl(url);
}

} // namespace OptionHooksUse
