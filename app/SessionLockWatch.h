#pragma once
// Reports the session locking and unlocking: the screensaver's ActiveChanged
// signal on the session bus (the freedesktop name, and GNOME's where the
// desktop sends that one instead). Without a session bus it reports nothing.

#include <QObject>

#include <functional>

class SessionLockWatch : public QObject {
    Q_OBJECT
public:
    SessionLockWatch(QObject* parent, std::function<void(bool locked)> changed);
    bool connected() const { return connected_; }

public slots:
    void activeChanged(bool active);

private:
    std::function<void(bool)> changed_;
    bool connected_ = false;
    bool locked_ = false;
};
