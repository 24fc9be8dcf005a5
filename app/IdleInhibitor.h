#pragma once
// The idle timer: while long work runs the screen must not blank. Uses the
// freedesktop screen-saver interface's Inhibit / UnInhibit on the session
// bus, asynchronously; without a session bus it does nothing.

#include <QObject>

class IdleInhibitor : public QObject {
    Q_OBJECT
public:
    explicit IdleInhibitor(QObject* parent = nullptr);
    ~IdleInhibitor() override;

    void disableSleep();   // idempotent
    void enableSleep();
    bool isInhibiting() const { return wanted_; }

private:
    bool wanted_ = false;
    uint cookie_ = 0;
    bool haveCookie_ = false;
};
