#pragma once
// The screens the settings hub opens that live elsewhere: backup, transfer
// and sync screens and the sync sign-in chooser. Until they exist, plain
// placeholders stand for them; tests give fakes.

#include <QString>

#include <functional>
#include <memory>

class NavScreen;
class QWidget;

class HubScreens {
public:
    virtual ~HubScreens() = default;
    virtual NavScreen* transport() = 0;        // the note transfer screen
    virtual NavScreen* localBackup() = 0;      // the Wi-Fi backup
    virtual NavScreen* fileBackup() = 0;       // the file-sharing backup
    // The sync settings; isLogin 1 just signed in, 2 already signed in. The
    // screen starts reading the account when made.
    virtual NavScreen* driveSync(int isLogin) = 0;
    virtual NavScreen* noteServiceSync(int isLogin) = 0;
    // The sign-in chooser for service 1 (drive) or 2 (note service), shown
    // over `over`. answer(code, extraInfo): 1 signed in, 2 create an account,
    // 3 cancelled; extraInfo 2 when the note service's China site was chosen.
    virtual void signInChooser(QWidget* over, int whichSync, std::function<void(int code, int extraInfo)> answer) = 0;
};

// What the app's assembly hands the hub: one maker per screen. An entry left
// unset keeps the screen that says it comes later (the chooser answers 3).
struct HubScreenMakers {
    std::function<NavScreen*()> transport;
    std::function<NavScreen*()> localBackup;
    std::function<NavScreen*()> fileBackup;
    std::function<NavScreen*(int isLogin)> driveSync;
    std::function<NavScreen*(int isLogin)> noteServiceSync;
    std::function<void(QWidget* over, int whichSync, std::function<void(int code, int extraInfo)> answer)> signInChooser;
};

std::unique_ptr<HubScreens> makeHubScreens(HubScreenMakers makers);
// Every entry unset.
std::unique_ptr<HubScreens> makePlaceholderHubScreens();
// A titled screen saying it comes in a later version.
NavScreen* makeLaterScreen(const QString& title);
