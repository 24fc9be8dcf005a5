#pragma once
// The application object: starts the system in order and follows the life cycle.

#include <QObject>
#include <QString>
#include <memory>

class QWidget;
class AlarmAlerts;
class DayChangeWatcher;

class QuiloHDAppDelegate : public QObject {
    Q_OBJECT
public:
    QuiloHDAppDelegate();
    ~QuiloHDAppDelegate() override;

    // Runs the start-up steps; false when the app cannot go on. The reason is
    // in startError() and has been shown to the user (unless quiet).
    bool initApp();
    QString startError() const { return startError_; }
    // Tests: no message boxes.
    void setQuiet(bool quiet) { quiet_ = quiet; }

    QWidget* window() const { return window_.get(); }

    // Writes the settings back; called on resign-active and terminate.
    void prepareTerminate();

private:
    bool openStore();
    void fail(const QString& message);
    void applicationStateChanged(int state);

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<AlarmAlerts> alarmAlerts_;
    std::unique_ptr<DayChangeWatcher> dayWatcher_;
    QString startError_;
    bool quiet_ = false;
    bool wasInactive_ = false;
};
