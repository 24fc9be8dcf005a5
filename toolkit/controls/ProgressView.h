#pragma once
// The modal overlay over a screen while a long job runs: a darkened
// background, a spinning indicator, an optional progress bar and a centred
// white text. Placement follows the overlay's own size at each call, so a
// resized overlay is laid out anew by the next call. Calls from another thread
// hand their changes to the main thread without waiting for them.

#include <QWidget>

#include <functional>

class ActivityIndicator;
class QLabel;
class QProgressBar;

class ProgressView : public QWidget {
    Q_OBJECT
public:
    ProgressView(const QRect& frame, double alpha, QWidget* parent = nullptr);

    // Shows the overlay and the text, placed below the indicator (and the bar).
    void setInfo(const QString& text);
    // Shows or hides the bar with its value 0..1. With workInThread false the
    // event loop turns once, so a job looping on the main thread shows progress.
    void setProgressBar(bool show, double current, bool workInThread);
    void showProgressInd(bool on);
    void show(bool on);
    // The closing state: no bar, no indicator, the text high up.
    void onComplete();

    ActivityIndicator* progressInd() const { return progressInd_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* infoLabel() const { return infoLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeLabel(double top);
    void onMain(std::function<void()> fn);

    double alpha_;
    ActivityIndicator* progressInd_;
    QProgressBar* progressBar_;
    QLabel* infoLabel_;
};
