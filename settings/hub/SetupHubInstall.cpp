/*
 * Connects the hub and the guide pages to the main screen by filling two entries of its child
 * factory. The hub entry makes a fresh child per call, holding the screen set, the hub and its
 * navigation stack together. The hub's answers are forwarded to the delegate with their code
 * alone; the info value is dropped.
 */
#include "settings/hub/SetupHubInstall.h"

#include "platform/popover/NavController.h"
#include "settings/hub/SetupDlg.h"
#include "settings/options/GuideDlg.h"
#include "shell/main/MainChildren.h"

#include <QPointer>

namespace {

// The hub in its navigation stack, as the main screen's child.
class SetupHubChild : public SetupHub {
public:
    explicit SetupHubChild(const HubScreenMakers& makers) : screens_(makeHubScreens(makers))
    {
        SetupDlgEnv env;
        env.screens = screens_.get();
        auto* root = new SetupDlg(
            [this](int code, int) {
                // The delegate is set after construction, so answers before that, or after it was
                // reset to null, are dropped.
                if (delegate_)
                    delegate_->Response_SetupDlg(code);
            },
            std::move(env));
        nav_ = new NavController(root);
    }
    // The QPointer turns null if Qt has already deleted the stack through a parent, and deleting
    // null does nothing, so there is no double delete.
    ~SetupHubChild() override { delete nav_.data(); }
    QWidget* view() override { return nav_; }
    void setDelegate(MainViewDelegate* delegate) override { delegate_ = delegate; }

private:
    std::unique_ptr<HubScreens> screens_; // outlives the hub's screens (deleted with nav_ first)
    QPointer<NavController> nav_;
    MainViewDelegate* delegate_ = nullptr;
};

} // namespace

void installSettingsScreens(MainChildFactory& factory, HubScreenMakers screens)
{
    factory.setupHub = [screens] { return std::make_unique<SetupHubChild>(screens); };
    factory.guidePage = [](const QUrl& page) -> QWidget* {
        auto* guide = new GuideDlg(page);
        auto* nav = new NavController(guide);
        // Done closes the sheet the page is shown in.
        guide->onClose = [nav] {
            // The parent is looked up when Done is pressed, since the stack has none when it is
            // made here.
            if (QWidget* sheet = nav->parentWidget())
                sheet->deleteLater();
            else
                nav->deleteLater();
        };
        return nav;
    };
}
