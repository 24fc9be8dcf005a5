#pragma once
// The 20-point strip at the top of the interface where the device showed its
// status bar; the screens lay their content out under it. Light style: white
// time on a dark translucent strip. A tap on it is reported (the list then
// scrolls to its top).

#include <QTimer>
#include <QWidget>

class StatusBarStandIn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    explicit StatusBarStandIn(QWidget* parent = nullptr);

    // Spans the parent's width at the top, in front of everything.
    void placeOnTop();
    QString text() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer tick_;
};
