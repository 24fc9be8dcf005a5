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
    auto* label = new QLabel(LocalizedString(QStringLiteral("hub_screen_soon")), s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(s);
    layout->addWidget(label);
    return s;
}

namespace {

class PlaceholderHubScreens : public HubScreens {
public:
    NavScreen* transport() override { return makeLaterScreen(LocalizedString(QStringLiteral("35_02"))); }
    NavScreen* localBackup() override { return makeLaterScreen(LocalizedString(QStringLiteral("39_45"))); }
    NavScreen* fileBackup() override { return makeLaterScreen(LocalizedString(QStringLiteral("39_44"))); }
    NavScreen* driveSync(int) override { return makeLaterScreen(LocalizedString(QStringLiteral("07_10"))); }
    NavScreen* noteServiceSync(int) override { return makeLaterScreen(LocalizedString(QStringLiteral("07_10_e"))); }
    void signInChooser(QWidget* over, int, std::function<void(int, int)> answer) override
    {
        showMessage(over, {}, LocalizedString(QStringLiteral("hub_screen_soon")), LocalizedString(QStringLiteral("31_05")),
                    [answer] {
                        if (answer)
                            answer(3, 0);
                    });
    }
};

} // namespace

std::unique_ptr<HubScreens> makePlaceholderHubScreens()
{
    return std::make_unique<PlaceholderHubScreens>();
}
