#pragma once
// The settings hub: eleven rows in four sections from which every other
// settings screen is reached. Guarded rows ask for the passcode first; the
// sync rows first check the service's sign-in. It answers its owner through
// Response_SetupDlg: 0 Done, and the about screen's 1, 3, 4, 5 passed on.

#include "platform/popover/NavScreen.h"
#include "settings/hub/HubRows.h"

#include <functional>
#include <memory>

class GroupedTable;
class HubScreens;
class PasscodeAsker;

struct SetupDlgEnv {
    PasscodeAsker* passcode = nullptr;   // not owned; the keypad when null
    HubScreens* screens = nullptr;       // not owned; placeholders when null
    // Opens a web page in the desktop's browser.
    std::function<bool(const QUrl&)> openUrl;
    // Runs instead of the recovery-address question before the passcode
    // settings (tests); the real question when unset.
    std::function<void(std::function<void()> openSettings)> askRecoveryAddress;
};

class SetupDlg : public NavScreen {
    Q_OBJECT
public:
    explicit SetupDlg(std::function<void(int code, int info)> respond, SetupDlgEnv env = {}, QWidget* parent = nullptr);
    ~SetupDlg() override;

    GroupedTable* table() const { return table_; }
    int selectSyncSite() const { return selectSyncSite_; }

    void tapRow(int section, int row);
    void doneSetting();
    void viewWillAppear();
    // The about screen's answers, passed on unchanged.
    void Response_AboutDlg(int code, int info);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void act(HubRows::Action action);
    void push(NavScreen* screen);
    void openPasscodeSettings();
    void checkSync(int site);
    void chooserAnswered(int code, int extraInfo);

    std::function<void(int, int)> respond_;
    SetupDlgEnv env_;
    std::unique_ptr<PasscodeAsker> ownPasscode_;
    std::unique_ptr<HubScreens> ownScreens_;
    GroupedTable* table_;
    int selectSyncSite_ = 0;
};
