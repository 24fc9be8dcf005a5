/*
 * Turns decisions made by ToolbarRules into fonts, tinted button pictures and paper images. The
 * caller takes the toolkit colours, has the rules work out a look from them, and hands that look
 * back to be applied. Nothing is kept between calls, and a missing gFunction leads to default
 * values.
 */
#include "editor/screen/ToolbarLook.h"

#include "editor/popovers/ThemeArt.h"

#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"

#include <QPainter>

namespace ToolbarLook {

QFont noteFont(int fontidx, int fontsize)
{
    const ToolbarRules::FontChoice f = ToolbarRules::clampFont(fontidx, fontsize);
    // The size has been clamped by now, so the fallback font uses the clamped size too.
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
    // Null buttons are skipped, so a caller may fill in only some of them.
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
        // Normal and highlighted tint the open lock's picture; only selected uses the closed one.
        const QImage off = ImageCatalog::image(QStringLiteral("icon_doc_lockoff.png"));
        const QImage on = ImageCatalog::image(QStringLiteral("icon_doc_lockon.png"));
        b.lock->setImage(ImageTools::imageWithOverlayColor(off, look.lockNormal), DrawnButton::Normal);
        b.lock->setImage(ImageTools::imageWithOverlayColor(off, look.lockHighlighted), DrawnButton::Highlighted);
        b.lock->setImage(ImageTools::imageWithOverlayColor(on, look.lockSelected), DrawnButton::Selected);
    }
}

} // namespace ToolbarLook

namespace ToolbarLook {

// The size counts only when there is no art, which comes back in its own size. An invalid size
// then gives 768 by 1004.
QImage paperImage(int bgidx, const QSize& size)
{
    const QString name = ToolbarRules::paperPicture(bgidx);
    if (ImageCatalog::hasArt(name))
        return ImageCatalog::image(name);
    const int bg = ToolbarRules::normalizedPaper(bgidx);
    QImage img(size.isValid() ? size : QSize(768, 1004), QImage::Format_ARGB32_Premultiplied);
    img.fill(ThemeArt::paperTone(bg));
    return img;
}

QColor paperRuleColor(int bgidx)
{
    // Faint on purpose of contrast: white at 34 of 255 is about 13 percent, black at 26 about 10.
    return ToolbarRules::isDarkPaper(bgidx) ? QColor(255, 255, 255, 34) : QColor(0, 0, 0, 26);
}

} // namespace ToolbarLook
