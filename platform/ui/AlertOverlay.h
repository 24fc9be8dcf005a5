#pragma once
// The in-window alert: a dimming layer over the whole window with a rounded
// box (alert: centred, 270 wide; action sheet: a column of buttons beside its
// anchor). Escape, and a tap outside an action sheet, answer as AlertLeaving
// says (a sheet always goes, its cancel button or nothing chosen); Return the
// default button (defaultButton).
// Answered, it gives the keyboard back to what had it before.

#include "platform/ui/Alerts.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

class AlertOverlay : public QWidget {
    Q_OBJECT
public:
    AlertOverlay(QWidget* window, const AlertQuestion& question);

    // Shows it on top with the keyboard; again after the lock hid it, the
    // keyboard then goes back where it was before the first show.
    void showOverlay();
    const AlertQuestion& question() const { return question_; }
    QRect boxRect() const { return box_; }
    QRect buttonRect(int index) const;
    // Answers as if button index were tapped; the overlay then deletes itself.
    void choose(int index);
    // Goes unanswered (what it asked about left); deletes itself.
    void withdraw();

    // The button Return answers, drawn bold in an alert; -1 when Return does
    // nothing. An alert's default is its cancel button, the one it shows as
    // the safe answer (in a two-button alert the first); an alert that asks
    // for text defaults to the button that takes the text (the first other
    // than cancel); a sheet's is its cancel button; without a cancel button,
    // a lone button.
    static int defaultButton(const AlertQuestion& question);

    static constexpr int kAlertWidth = 270;
    static constexpr int kSheetWidth = 304;
    static constexpr int kButtonHeight = 44;

signals:
    void answered(int index, const QStringList& texts);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBox();
    int textHeight() const;
    // Two buttons share a row only when both titles fit their half.
    bool buttonsSideBySide() const;

    AlertQuestion question_;
    QRect box_;
    QList<QLineEdit*> fields_;
    bool done_ = false;
    bool shownOnce_ = false;
    QPointer<QWidget> previousFocus_;
};
