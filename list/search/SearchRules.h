#pragma once
// The search bar's rules without widgets: the delayed search (one search per
// burst of keys, 0.5 s after the last), the bar's two layouts and the tag
// chooser's wrapping and height.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

// Every text change cancels the pending search and starts a new 0.5-second
// one; when it fires, fired() carries the text of that moment (the empty
// text too, which shows the whole list again).
class SearchDelay : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 500;
    explicit SearchDelay(QObject* parent = nullptr);

    void textChanged(const QString& text);
    void cancel();
    bool isPending() const { return timer_.isActive(); }
    QString pendingText() const { return text_; }

signals:
    void fired(const QString& text);

private:
    QTimer timer_;
    QString text_;
};

namespace SearchRules {

// The frames of the search bar for a bar width: currMode 0 typing, 1 choosing a tag.
struct BarLayout {
    QRect tagButton, tagLabel, divider, searchField, cancelButton;
};
BarLayout barLayout(int width, int currMode);

// Tag chooser: token frames for the token widths, wrapping at the row limit
// (430 in the list, 768 in the editor).
struct ChooserLayout {
    QList<QRect> tokens;
    int contentHeight = 0;   // y of the last row + 40
};
int rowLimit(int viewMode);
ChooserLayout chooserLayout(const QList<int>& tokenWidths, int viewMode);
// The height the tag area shows: the content's, but 156 when it is above 200.
int visibleHeight(int contentHeight);

} // namespace SearchRules
