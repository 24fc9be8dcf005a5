/*
 * Draws one folder tile by hand and turns mouse releases on it into delegate calls. Both reset and
 * refreshFolderInfo end in setFolderInfo, which copies what painting needs out of the folder into
 * members; refreshNoteCount redoes the two texts and the badge flag and asks for a repaint. A
 * count changed in the folder therefore stays unseen until one of these runs. The two highlights
 * are child labels, made on first use and shown or faded through their alpha. folder_ is kept
 * non-null by its three setters, and the other methods use it unchecked.
 */
#include "shell/panel/FolderItem.h"

#include "platform/core/Strings.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/panel/FolderPanelRules.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

QImage highlightImage(const QString& name)
{
    QImage img = ImageCatalog::image(name);
    if (!ImageCatalog::hasArt(name)) {
        // Without art: a light wash over the picture (drop: with an outline).
        img = QImage(FolderPanelRules::kTileWidth, FolderPanelRules::kTileHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, so without this the area around the rounded
        // rectangle would show garbage.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const bool drop = name.contains(QLatin1String("drag"));
        p.setPen(drop ? QPen(QColor(255, 255, 255, 220), 2, Qt::DashLine) : QPen(Qt::NoPen));
        p.setBrush(QColor(255, 255, 255, drop ? 40 : 70));
        // The wash covers 1 to 303 across and 1 to 78 down, just inside the 304 by 79 picture
        // paintEvent draws, not the whole 318 by 82 tile.
        p.drawRoundedRect(QRectF(1, 1, 302, 77), 6, 6);
    }
    return img;
}

// The overdue badge stretched for a wide number: the circle's red with its white rim.
void drawPill(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(gFunction ? gFunction->redColor : QColor(218, 55, 55));
    const QRectF inner = r.adjusted(0.9, 0.9, -0.9, -0.9);
    p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.restore();
}

// Returns a hidden label owned by parent, at alpha 0 and as large as its picture; shownHighlight
// stacks and shows it. The cache is a plain static without a lock, and pixmaps belong to the GUI
// thread, so call this from there.
QLabel* highlight(const QString& name, QWidget* parent)
{
    // Drawn once per run: every rebuild makes a tile per folder.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap::fromImage(highlightImage(name)));
    auto* l = new QLabel(parent);
    const QPixmap& img = *it;
    l->setPixmap(img);
    l->setScaledContents(true);
    l->setGeometry(0, 0, img.width(), img.height());
    // Clicks pass through to the tile, whose mouseReleaseEvent decides what they mean.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    ViewAnimation::setAlpha(l, 0);
    return l;
}

} // namespace

FolderItem::FolderItem(const QRect& frame, int pageIdx, std::shared_ptr<Data_Folder> folder, bool isFirstOfPage,
                       QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    reset(frame, pageIdx, std::move(folder), isFirstOfPage);
}

void FolderItem::reset(const QRect& frame, int pageIdx, std::shared_ptr<Data_Folder> folder, bool isFirstOfPage)
{
    // A new tile has no highlight; deleting one ends its animations with it.
    delete selImage_;
    // shownHighlight makes a label when its pointer is null, so the pointers must not outlive the
    // labels.
    selImage_ = nullptr;
    delete dragImage_;
    dragImage_ = nullptr;
    // A null folder becomes an empty one here, so the later calls need no check.
    folder_ = folder ? std::move(folder) : std::make_shared<Data_Folder>();
    pageIdx_ = pageIdx;
    isFirstOfPage_ = isFirstOfPage;
    setGeometry(frame);
    setFolderInfo();
}

// Swaps the folder but leaves picture, icon, flags and texts as they were: call setFolderInfo or
// refreshNoteCount afterwards. Null is ignored, which keeps folder_ valid.
void FolderItem::setFolderData(std::shared_ptr<Data_Folder> folder)
{
    if (folder)
        folder_ = std::move(folder);
}

void FolderItem::refreshFolderInfo()
{
    if (gDBAccess) {
        // The store's folder replaces the tile's object, but takes over the overdue count the tile
        // already had, so the badge keeps its number through the reload. A folder the store
        // doesn't return leaves the old one in place.
        if (auto fresh = gDBAccess->getFolderWithIdx(folder_->idx())) {
            fresh->setOverdueCount(folder_->overdueCount());
            folder_ = fresh;
        }
    }
    setFolderInfo();
}

void FolderItem::setFolderInfo()
{
    FolderLook look;
    look.idx = folder_->idx();
    look.themeidx = folder_->themeidx();
    look.type = folder_->type();
    look.defaultCalendar = folder_->defaultCalendar();
    look.defaultReminderList = folder_->defaultReminderList();
    if (!gFunction) {
        picture_ = ImageCatalog::image(QStringLiteral("main_folder_bg.png"));
    } else if (folder_->type() >= 0) {
        // An ordinary folder's picture depends on its theme only; kept for
        // the rebuilds that follow every folder change.
        static QHash<int, QImage> byTheme;
        // The theme is the whole key. Anything else that came to change the picture of these
        // folders would have to join it, or tiles would share a wrong picture.
        auto it = byTheme.find(folder_->themeidx());
        if (it == byTheme.end())
            it = byTheme.insert(folder_->themeidx(), gFunction->getFolderImageWithFolderData(look, false));
        picture_ = *it;
    } else {
        picture_ = gFunction->getFolderImageWithFolderData(look, false);   // mirror colours can change
    }
    // Icon 7 is read from "7.png"; zero or less gives a null image, which paintEvent skips.
    icon_ = folder_->iconidx() > 0 ? ImageCatalog::image(QStringLiteral("%1.png").arg(folder_->iconidx()))
                                   : QImage();
    showKey_ = FolderPanelRules::showsKey(folder_->lock(), gSettings.OPT_PASSCODELOCK);
    showCounts_ = FolderPanelRules::showsCounts(folder_->type(), folder_->lock(), gSettings.OPT_PASSCODELOCK);
    refreshNoteCount();
}

void FolderItem::refreshNoteCount()
{
    // A count of -1 gives an empty text, while 0 is shown as "0".
    countText_ = FolderPanelRules::countText(folder_->itemcount());
    overdueText_ = QString::number(folder_->overdueCount());
    showBadge_ = FolderPanelRules::showsBadge(folder_->overdueCount());
    update();
}

double FolderItem::selectionAlpha() const { return selImage_ ? ViewAnimation::alpha(selImage_) : 0.0; }
double FolderItem::dropAlpha() const { return dragImage_ ? ViewAnimation::alpha(dragImage_) : 0.0; }

// The highlights are made when first shown: a panel of many folders would
// otherwise build two invisible layers per tile at every reload. The drop
// highlight lies over the selection.
QLabel* FolderItem::shownHighlight(QLabel*& slot, const QString& art)
{
    if (!slot) {
        slot = highlight(art, this);
        // slot refers to selImage_ or dragImage_ itself, so the new label is already in its member
        // here. Whichever of the two is made second, the selection ends up below the drop
        // highlight.
        if (selImage_ && dragImage_)
            selImage_->stackUnder(dragImage_);
        // A child added to a widget already on screen stays hidden until it is shown.
        slot->show();
    }
    return slot;
}

void FolderItem::UpdateItemSelect(bool selected)
{
    // Selecting shows at once, deselecting fades over 200 ms. A tile without a selection label has
    // nothing to fade, so none is made for it.
    if (selected)
        ViewAnimation::setAlpha(shownHighlight(selImage_, QStringLiteral("main_folder_click.png")), 1);
    else if (selImage_)
        ViewAnimation::animateAlpha(selImage_, 0, 200, {}, QEasingCurve::OutQuad);
}

void FolderItem::setDrag(int mode)
{
    if (mode == 1) {
        ViewAnimation::setAlpha(shownHighlight(dragImage_, QStringLiteral("main_folder_drag.png")), 1);
    } else if (mode == 2) {
        shownHighlight(dragImage_, QStringLiteral("main_folder_drag.png"));
        // The drop animation grows the label by 10 on each side, from 318 x 82 to 338 x 102, while
        // it fades. The callback puts the size back, or the next mode 1 would show the enlarged
        // label. It uses dragImage_ unchecked and so relies on the animation ending with the
        // label, as in reset.
        const QRect rest(0, 0, FolderPanelRules::kTileWidth, FolderPanelRules::kTileHeight);
        ViewAnimation::animateAlpha(dragImage_, 0, 400, {}, QEasingCurve::OutQuad);
        ViewAnimation::animateGeometry(dragImage_, rest.adjusted(-10, -10, 10, 10), 400,
                                       [this, rest] { dragImage_->setGeometry(rest); }, QEasingCurve::OutQuad);
    } else if (dragImage_) {
        ViewAnimation::setAlpha(dragImage_, 0);
    }
}

void FolderItem::touchEndedAt(const QPointF& pos)
{
    // With a strip of 18, a release at y 10 goes to the tile above, unless this tile is first on
    // its page; at y 18 it is this tile's own.
    if (FolderPanelRules::touchChoosesTileAbove(pos.y(), isFirstOfPage_))
        clickItemPre();
    else
        clickItem();
}

void FolderItem::mouseReleaseEvent(QMouseEvent* e)
{
    // Moving off the tile before letting go cancels the tap.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    touchEndedAt(e->position());
}

void FolderItem::clickItem()
{
    // The highlight comes first, so whatever the delegate does to the selection has the last word.
    UpdateItemSelect(true);
    if (delegate_)
        delegate_->Response_FolderItem(1, folder_->idx(), pageIdx_);
}

void FolderItem::clickItemPre()
{
    // The tile doesn't know its neighbour: it sends its own index with code 2, and the delegate
    // looks up the tile above. Nothing is highlighted here.
    if (delegate_)
        delegate_->Response_FolderItem(2, folder_->idx(), pageIdx_);
}

FolderPanelRules::TileCounts FolderItem::countPlaces() const
{
    // Measures with the font family paintEvent draws with. The sizes must agree as well: 12 for
    // the count, and overdueFontSize for the badge.
    return FolderPanelRules::tileCounts(countText_, overdueText_, showBadge_, [](const QString& text, double size) {
        return QFontMetricsF(FunctionAppearance::defaultFontWithSize(size)).horizontalAdvance(text);
    });
}

void FolderItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // At the normal tile size this is 304 x 79, leaving 14 points free at the right and 3 below; a
    // larger tile stretches the picture by the same amount.
    p.drawImage(QRectF(0, 0, 304 + width() - FolderPanelRules::kTileWidth, 79 + height() - FolderPanelRules::kTileHeight),
                picture_);
    if (!icon_.isNull())
        p.drawImage(QRectF(36, 16, 40, 40), icon_);

    const FolderPanelRules::TileCounts counts = countPlaces();
    // These two types carry a subtitle at y 45, so their title sits 6 points higher.
    const bool mirror = folder_->type() == -3 || folder_->type() == -4;
    // Without counts the title may run from 92 to 247, which still ends before the key at 266.
    const double titleWidth = showCounts_ ? counts.titleWidth : 155;
    const QRectF titleRect(92, mirror ? 19 : 25, titleWidth, 30);
    p.setFont(FunctionAppearance::defaultBoldFontWithSize(17));
    const QString title = p.fontMetrics().elidedText(folder_->title(), Qt::ElideRight, int(titleWidth));
    p.setPen(QColor(0, 0, 0, 26));
    // A faint dark copy half a point off lies under the white title as its shadow, so it is drawn
    // first.
    p.drawText(titleRect.translated(0.5, 0.5), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(Qt::white);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (mirror) {
        p.setFont(FunctionAppearance::defaultFontWithSize(10));
        p.setPen(QColor(255, 255, 255, 179));
        p.drawText(QRectF(92, 45, 140, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   LocalizedString(folder_->type() == -3 ? QStringLiteral("103_03") : QStringLiteral("108_01")));
    }
    if (showKey_)
        p.drawImage(QRectF(266, 30, 22, 22), ImageCatalog::image(QStringLiteral("icon_key.png")));
    if (showCounts_) {
        p.setFont(FunctionAppearance::defaultFontWithSize(12));
        p.setPen(Qt::white);
        p.drawText(counts.count, Qt::AlignCenter | Qt::TextDontClip, countText_);
        if (showBadge_) {
            if (counts.pill)
                drawPill(p, counts.badge);
            else
                p.drawImage(counts.badge, ImageCatalog::image(QStringLiteral("icon_main_num.png")));
            // The badge was sized for the number at this font size; another size would not fit it.
            p.setFont(FunctionAppearance::defaultFontWithSize(counts.overdueFontSize));
            p.setPen(Qt::white);
            p.drawText(counts.overdue, Qt::AlignCenter | Qt::TextDontClip, overdueText_);
        }
    }
}
