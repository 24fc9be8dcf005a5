#pragma once
// How alarms reach the application object while the app runs: the scheduler's
// fired records (the app is active) and desktop notifications the user
// clicked (like a tapped notification), plus the badge count in the window title.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DesktopNotifier;
class LocalNotification;
class QWidget;

class AlarmAlerts : public QObject {
    Q_OBJECT
public:
    // window: whose title carries the badge.
    explicit AlarmAlerts(QWidget* window, QObject* parent = nullptr);
    ~AlarmAlerts() override;

    // appActive: true when the alarm fired while the app is in use, false when
    // the user clicked its desktop notification.
    void setReceiver(std::function<void(const LocalNotification&, bool appActive)> receiver)
    {
        receiver_ = std::move(receiver);
    }

    // Sets the scheduler's handlers and starts it: alarms missed while the app
    // was closed fire now. Call before the first full reschedule.
    void start();

private:
    void showBadge(int badge);

    QWidget* window_;
    std::unique_ptr<DesktopNotifier> desktop_;
    std::function<void(const LocalNotification&, bool)> receiver_;
};
