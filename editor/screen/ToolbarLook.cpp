#include "editor/screen/ToolbarLook.h"

#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"

namespace ToolbarLook {

QFont noteFont(int fontidx, int fontsize)
{
    const ToolbarRules::FontChoice f = ToolbarRules::clampFont(fontidx, fontsize);
    if (f.index == 0 || !gFunction)
        return FunctionAppearance::defaultFontWithSize(f.size);
    return gFunction->getFontWithIdx(f.index, f.size);
}

ToolbarRules::LookColors colors()
{
    ToolbarRules::LookColors c;
    if (gFunction) {
        c.white = gFunction->whiteButtonTextColor;
        c.black = gFunction->blackButtonTextColor;
        c.tint = gFunction->defaultTintColor;
    }
    return c;
}

namespace {
void colour(DrawnButton* b, int type, const char* picture)
{
    if (b)
        setButtonColor(b, type, ImageCatalog::image(QString::fromLatin1(picture)), false);
}
} // namespace

void apply(const Buttons& b, const ToolbarRules::ButtonLook& look)
{
    colour(b.back, look.backAndAdd, "topicon_back.png");
    colour(b.add, look.backAndAdd, "topicon_new.png");
    colour(b.previous, look.tools, "icon_docleft.png");
    colour(b.next, look.tools, "icon_docright.png");
    colour(b.share, look.tools, "icon_doc_export.png");
    colour(b.attach, look.tools, "icon_doc_attach.png");
    colour(b.settings, look.tools, "icon_doc_info.png");
    if (b.lock) {
        const QImage off = ImageCatalog::image(QStringLiteral("icon_doc_lockoff.png"));
        const QImage on = ImageCatalog::image(QStringLiteral("icon_doc_lockon.png"));
        b.lock->setImage(ImageTools::imageWithOverlayColor(off, look.lockNormal), DrawnButton::Normal);
        b.lock->setImage(ImageTools::imageWithOverlayColor(off, look.lockHighlighted), DrawnButton::Highlighted);
        b.lock->setImage(ImageTools::imageWithOverlayColor(on, look.lockSelected), DrawnButton::Selected);
    }
}

} // namespace ToolbarLook
