#pragma once
// What the option screens need from the application around them. The app sets
// these at start; tests set fakes. Unset entries fall back to harmless
// defaults (the settings block's camera flag, the desktop's opener, drawn
// thumbnails).

#include <QImage>
#include <QUrl>

#include <functional>

struct OptionHooks {
    // Shows the desktop background chosen in "OPT_DEFAULTBACKGROUND" at once.
    std::function<void()> resetBackground;
    // Whether a camera exists (read once when the general settings open).
    // Unset: the settings block's camera flag.
    std::function<bool()> cameraAvailable;
    // The small picture of background n (0..5).
    std::function<QImage(int n, QSize size)> backgroundThumb;
    // Whether an address can be opened, and opening it outside the app.
    std::function<bool(const QUrl&)> canOpenUrl;
    std::function<bool(const QUrl&)> openUrl;

    static OptionHooks& current();
};

namespace OptionHooksUse {
bool cameraAvailable();
void resetBackground();
QImage backgroundThumb(int n, QSize size);
bool canOpenUrl(const QUrl& url);
bool openUrl(const QUrl& url);
}
