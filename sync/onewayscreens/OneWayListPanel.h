#pragma once
// The body both one-way screens share: a list of 54-point rows (picture,
// title, detail, a check mark on ticked rows) over a 100-point bottom bar
// with a label, the start button and the sort button, and the progress
// overlay over all of it. It shows what it is given and reports taps; the
// screens keep the lists and the rules.

#include "sync/oneway/OneWayOverlay.h"

#include <QWidget>

class DrawnButton;
class LineView;
class Popover;
class PopupMenuCtrl;
class ProgressView;
class QLabel;
class QListWidget;

struct OneWayRow {
    QString picture;   // a picture name ("list.png")
    QString title;
    QString detail;
    bool ticked = false;
};

class OneWayListPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 576;
    static constexpr int kBarHeight = 100;
    static constexpr int kRowHeight = 54;

    OneWayListPanel(const QString& barText, const QString& buttonText, QWidget* parent = nullptr);

    // Replaces the rows; keepScroll keeps the place (a tick), otherwise the list starts at the top.
    void setRows(const QList<OneWayRow>& rows, bool keepScroll);
    void setStartEnabled(bool enabled);
    void setSortImage(const QString& picture);
    void showOverlay(const OneWayOverlayState& state);
    // A run's closing state: the overlay goes, so that the list and the
    // buttons answer at once, and its words stay in the bar in place of the
    // bar's text until the next run shows the overlay.
    void showEnded(const OneWayOverlayState& state);
    void setProgress(double fraction);
    // The overlay of a screen whose service is not signed in.
    void showSignInFailed(const OneWayTexts& texts);
    // Shows menu in a popover over the window pointing down at the sort
    // button; the popover deletes itself once dismissed.
    Popover* presentSortMenu(PopupMenuCtrl* menu);

    QListWidget* listView() const { return list_; }
    QLabel* barLabel() const { return label_; }
    DrawnButton* startButton() const { return start_; }
    DrawnButton* sortButton() const { return sort_; }
    ProgressView* progressView() const { return progress_; }

signals:
    void rowTapped(int row);
    void startTapped();
    void sortTapped();

private:
    QListWidget* list_;
    LineView* bar_;
    QLabel* label_;
    QString barText_;
    DrawnButton* start_;
    DrawnButton* sort_;
    ProgressView* progress_;
};
