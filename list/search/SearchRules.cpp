/*
 * Holds back a search until typing pauses, and works out the search bar's frames and the wrapping
 * of tag tokens by plain arithmetic.
 */
#include "list/search/SearchRules.h"

SearchDelay::SearchDelay(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { emit fired(text_); });
}

void SearchDelay::textChanged(const QString& text)
{
    text_ = text;
    // Starting a running QTimer restarts its countdown.
    timer_.start();
}

void SearchDelay::cancel() { timer_.stop(); }

namespace SearchRules {

BarLayout barLayout(int w, int currMode)
{
    BarLayout l;
    l.tagButton = QRect(4, 0, 44, 44);
    l.cancelButton = QRect(w - 44, 0, 44, 44);
    // In both modes the field ends at w - 44, where the cancel button begins.
    if (currMode == 1) {
        l.tagLabel = QRect(42, 11, 138, 22);
        l.divider = QRect(182, 0, 2, 44);
        l.searchField = QRect(184, 11, w - 228, 22);
    } else {
        l.tagLabel = QRect(42, 11, 55, 22);
        l.divider = QRect(102, 0, 2, 44);
        l.searchField = QRect(104, 11, w - 148, 22);
    }
    return l;
}

int rowLimit(int viewMode) { return viewMode == 0 ? 430 : 768; }

ChooserLayout chooserLayout(const QList<int>& widths, int viewMode)
{
    ChooserLayout l;
    const int limit = rowLimit(viewMode);
    int x = 10, y = 14;
    for (int w : widths) {
        QRect r(x, y, w, 24);
        x += w + 3;
        // x already includes the gap of 3. At limit 430 a 100-point token at 320 gives 423 + 10 =
        // 433, so it wraps.
        if (x + 10 > limit) {
            y += 36;
            r.moveTo(10, y);
            x = 10 + w + 3;
        }
        l.tokens << r;
    }
    // No tokens still give 14 + 40 = 54.
    l.contentHeight = y + 40;
    return l;
}

int visibleHeight(int contentHeight) { return contentHeight > 200 ? 156 : contentHeight; }

} // namespace SearchRules
