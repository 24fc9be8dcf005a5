/*
 * Builds the hub's screens from a set of optional maker functions and falls back to a titled
 * notice where a maker is unset. Each override tests its own maker at the moment of the call, so
 * one set may mix real screens and notices. The sign-in chooser is the exception in shape: it
 * makes no screen but reports through a callback, so its fallback is an alert that answers as a
 * cancel. The placeholder set is the same class with an empty maker struct.
 */
#include "settings/hub/HubScreens.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavScreen.h"
#include "platform/ui/Alerts.h"

#include <QLabel>
#include <QVBoxLayout>

NavScreen* makeLaterScreen(const QString& title)
{
    auto* s = new NavScreen;
    s->setTitle(title);
    s->setContentSize(QSize(540, 576));
    // Its own ground, like the pages beside it: not the main screen showing through.
    QPalette pal = s->palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 244));
    s->setPalette(pal);
    s->setAutoFillBackground(true);
    // The label is a child of the screen, so the screen's deletion takes it along; the caller gets
    // a screen without a parent and must give it an owner.
    auto* label = new QLabel(LocalizedString(QStringLiteral("hub_screen_soon")), s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(s);
    layout->addWidget(label);
    return s;
}

namespace {

class MadeHubScreens : public HubScreens {
public:
    explicit MadeHubScreens(HubScreenMakers makers) : m_(std::move(makers)) {}

    NavScreen* transport() override
    {
        return m_.transport ? m_.transport() : makeLaterScreen(LocalizedString(QStringLiteral("35_02")));
    }
    NavScreen* localBackup() override
    {
        return m_.localBackup ? m_.localBackup() : makeLaterScreen(LocalizedString(QStringLiteral("39_45")));
    }
    NavScreen* fileBackup() override
    {
        return m_.fileBackup ? m_.fileBackup() : makeLaterScreen(LocalizedString(QStringLiteral("39_44")));
    }
    NavScreen* driveSync(int isLogin) override
    {
        return m_.driveSync ? m_.driveSync(isLogin) : makeLaterScreen(LocalizedString(QStringLiteral("07_10")));
    }
    NavScreen* noteServiceSync(int isLogin) override
    {
        return m_.noteServiceSync ? m_.noteServiceSync(isLogin)
                                  : makeLaterScreen(LocalizedString(QStringLiteral("07_10_e")));
    }
    void signInChooser(QWidget* over, int whichSync, std::function<void(int, int)> answer) override
    {
        if (m_.signInChooser) {
            m_.signInChooser(over, whichSync, std::move(answer));
            return;
        }
        showMessage(over, {}, LocalizedString(QStringLiteral("hub_screen_soon")), LocalizedString(QStringLiteral("31_05")),
                    [answer] {
                        // Calling an empty std::function throws, so a caller that passed no answer
                        // is skipped. Otherwise the chooser ends with 3, cancelled, and 0 for no
                        // extra information.
                        if (answer)
                            answer(3, 0);
                    });
    }

private:
    HubScreenMakers m_;
};

} // namespace

std::unique_ptr<HubScreens> makeHubScreens(HubScreenMakers makers)
{
    return std::make_unique<MadeHubScreens>(std::move(makers));
}

std::unique_ptr<HubScreens> makePlaceholderHubScreens()
{
    return makeHubScreens({});
}
