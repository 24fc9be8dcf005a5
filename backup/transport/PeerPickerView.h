#pragma once
// The picker over the transfer screen: an in-window panel listing the nearby
// computers by name; a click dials one and the panel then waits for the
// other side's answer; Cancel (or Escape) closes it and ends a dial under way.
// Its rules are PeerPicker's.

#include <QPointer>
#include <QWidget>

class PeerPicker;
class QLabel;
class QListWidget;
class QPushButton;

class PeerPickerView : public QWidget {
    Q_OBJECT
public:
    // Covers `over` (the screen) and follows its size.
    PeerPickerView(PeerPicker* picker, QWidget* over);

    QListWidget* list() const { return list_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* cancelButton() const { return cancel_; }
    static constexpr int kPanelWidth = 360;
    static constexpr int kPanelHeight = 320;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QRect panelRect() const;
    void place();

    QPointer<PeerPicker> picker_;
    QLabel* title_;
    QListWidget* list_;
    QLabel* status_;
    QPushButton* cancel_;
    QString refusedBy_;
    QString loggedProblem_;   // the discovery problem last written to the log
};
