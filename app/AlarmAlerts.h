#pragma once
// How a fired alarm reaches the user while the app runs: the alarm sound, an
// in-app alert, a desktop notification, and the badge count in the window title.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DesktopNotifier;
class LocalNotification;
class QWidget;
class SoundEffect;

class AlarmAlerts : public QObject {
    Q_OBJECT
public:
    // window: where the alert shows and whose title carries the badge.
    explicit AlarmAlerts(QWidget* window, QObject* parent = nullptr);
    ~AlarmAlerts() override;

    // Called with the note's idx when the user asks to open an alarm's note.
    void setOpenNoteHandler(std::function<void(int idx)> handler) { openNote_ = std::move(handler); }

    // Sets the scheduler's handlers and starts it: alarms missed while the app
    // was closed fire now. Call before the first full reschedule.
    void start();

    // The in-app alert of a fired record (also what tests drive).
    void alarmFired(const LocalNotification& n);

private:
    void showBadge(int badge);

    QWidget* window_;
    std::unique_ptr<DesktopNotifier> desktop_;
    std::unique_ptr<SoundEffect> sound_;
    std::function<void(int)> openNote_;
};
