/*
 * Supplies a bare settings screen, a centred label and two bar buttons, that answers 0 for cancel
 * and 2 for save and leaves the folder untouched.
 */
#include "settings/folderlist/FolderSettingsOpener.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavScreen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

class PlaceholderFolderSettings : public FolderSettingsOpener {
public:
    NavScreen* makeFolderSettings(const DBAccess::FolderRef& folder, int, std::function<void(int)> answer) override
    {
        auto* screen = new NavScreen;
        screen->setTitle(folder ? folder->title() : LocalizedString(QStringLiteral("21_06")));
        screen->setContentSize(QSize(320, 460));
        auto* label = new QLabel(QStringLiteral("Folder settings"), screen);
        label->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(label);
        // Both button handlers need the same callback, yet it can be moved only once, so they
        // share ownership of it. An empty callback is allowed, hence the check in each handler.
        auto shared = std::make_shared<std::function<void(int)>>(std::move(answer));
        screen->setLeftItem(BarItem::cancel([shared] { if (*shared) (*shared)(0); }));
        screen->setRightItem(BarItem::save([shared] { if (*shared) (*shared)(2); }));
        return screen;
    }
};

} // namespace

std::unique_ptr<FolderSettingsOpener> makePlaceholderFolderSettingsOpener()
{
    return std::make_unique<PlaceholderFolderSettings>();
}
