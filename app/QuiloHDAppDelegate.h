#pragma once
// The application object: starts the system in order and follows the life cycle.

#include <QObject>
#include <memory>

class QWidget;

class QuiloHDAppDelegate : public QObject {
    Q_OBJECT
public:
    QuiloHDAppDelegate();
    ~QuiloHDAppDelegate() override;

    // Runs the start-up steps; false when the app cannot go on (the reason has been shown).
    bool initApp();
    QWidget* window() const { return window_.get(); }

    // Writes the settings back; called on resign-active and terminate.
    void prepareTerminate();

private:
    std::unique_ptr<QWidget> window_;
};
