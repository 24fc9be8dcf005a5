// Grabs every control in its states to PNG files (test-output/gallery) for a person to look at.

#include "../appearance/ImageNames.h"
#include "TempHome.h"
#include "WaitFor.h"
#include "platform/popover/Popover.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/PopupMsg.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/SectionHeaderView.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/UIButtonWithLongTap.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/UIVerticalButton.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A failing ASSERT returns from this helper only, so the calling test goes on to its next picture.
// It also requires the helper to return void.
void save(QWidget& w, const QString& name)
{
    const QString path = testOutputDir(QStringLiteral("gallery")) + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(w.grab().save(path)) << path.toStdString();
}

void save(const QImage& img, const QString& name)
{
    const QString path = testOutputDir(QStringLiteral("gallery")) + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(img.save(path)) << path.toStdString();
}

// The page has no parent, so the caller owns it; the tests hold it in a unique_ptr, and the
// controls placed on it as children are deleted with it. The explicit palette keeps the background
// white whatever the desktop's theme.
QWidget* page(int w, int h)
{
    auto* p = new QWidget;
    p->resize(w, h);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    p->setPalette(pal);
    return p;
}

// The label is a child of the page and is freed with it. adjustSize comes last because the size
// depends on the font and the style sheet set before it.
QLabel* caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setFont(FunctionAppearance::defaultFontWithSize(10));
    l->setStyleSheet(QStringLiteral("color: #888;"));
    l->move(x, y);
    l->adjustSize();
    return l;
}

TEST(GalleryTest, SegmentControls)
{
    std::unique_ptr<QWidget> p(page(420, 380));
    const QStringList titles{QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")};
    int y = 10;
    // Stacks a caption with a control below it and moves y on. The control starts 14 under the
    // caption and is 34 high, so it ends at 48 and the step of 58 leaves a gap of 10. When add
    // returns, y already belongs to the next control.
    auto add = [&](const QString& what) {
        caption(p.get(), what, 10, y);
        auto* s = new SegmentControl(titles, 13, p.get());
        s->setGeometry(10, y + 14, 300, 34);
        y += 58;
        return s;
    };
    add(QStringLiteral("selected 0"));
    add(QStringLiteral("none selected"))->setSelectedSegmentIndex(-1);
    auto* hl = add(QStringLiteral("segment 1 under a finger"));
    hl->setSelectedSegmentIndex(2);
    // The press is held while the picture is taken and released at the end of the test, so the
    // grab shows the segment under the finger.
    QTest::mousePress(hl->segmentButton(1), Qt::LeftButton);
    auto* badges = add(QStringLiteral("badges 0, 7, 1234 (band above)"));
    // y has already moved on by 58, so y - 44 is the control's own top again: its caption is at
    // 184, y is now 242, and 242 - 44 = 198 = 184 + 14. The control becomes 44 high instead of 34,
    // and the extra 10 is added to y below.
    badges->setGeometry(10, y - 44, 300, 44);
    badges->setBadge(QVariantList{0, 7, 1234});
    y += 10;
    auto* over = add(QStringLiteral("drop target on segment 2"));
    over->setSelectedSegmentIndex(0);
    over->setOver(2);
    auto* off = add(QStringLiteral("disabled (alpha 0.5)"));
    p->show();
    off->setEnabledAnimated(false);
    // The change to disabled is animated, so the picture waits until the control reports it.
    EXPECT_TRUE(waitFor([&] { return !off->isEnabled(); }));
    save(*p, QStringLiteral("segment_control"));
    QTest::mouseRelease(hl->segmentButton(1), Qt::LeftButton);
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(GalleryTest, DISABLED_PNG_Buttons)
{
    // GoogleTest skips a test with the DISABLED_ prefix unless it is told to run disabled tests
    // too.
    std::unique_ptr<QWidget> p(page(520, 330));
    for (int color = 0; color < 3; ++color) {
        caption(p.get(), QStringLiteral("colour style %1: corner 0..3, then selected").arg(color), 10, 10 + color * 70);
        for (int corner = 0; corner < 4; ++corner) {
            for (int sel = 0; sel < 2; ++sel) {
                auto* b = new UIRoundedButton(p.get());
                b->setText(QStringLiteral("Button"));
                b->setButtonStyle(corner, color);
                b->setSelected(sel == 1);
                // Each corner style takes 126 across, with the selected button 62 right of the
                // normal one. The last button ends at 10 + 378 + 62 + 58 = 508, inside the page
                // width of 520.
                b->setGeometry(10 + corner * 126 + sel * 62, 26 + color * 70, 58, 30);
            }
        }
    }
    caption(p.get(), QStringLiteral("vertical buttons: normal, selected, disabled; long-tap button"), 10, 220);
    for (int i = 0; i < 3; ++i) {
        auto* v = new UIVerticalButton(p.get());
        v->setText(QStringLiteral("Photo"));
        v->setTextTopPadding(10);
        v->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
        v->setTitleColor(gFunction->darkGrayColor, DrawnButton::Normal);
        v->setTitleColor(Qt::white, DrawnButton::Selected);
        v->setBackgroundImage(gFunction->imgButtonHighlight, DrawnButton::Selected);
        v->setImage(ImageCatalog::image(QStringLiteral("icon_m_photo.png")), DrawnButton::Normal);
        v->setGeometry(10 + i * 110, 236, 104, 93);
        // Of the three copies, the first stays normal, the second is selected and the third is
        // disabled.
        v->setSelected(i == 1);
        v->setEnabled(i != 2);
    }
    auto* lt = new UIButtonWithLongTap(p.get());
    lt->setText(QStringLiteral("Hold me"));
    setButtonColor(lt, 1, ImageCatalog::image(QStringLiteral("icon_sort_name.png")), false);
    lt->setGeometry(350, 260, 140, 40);
    save(*p, QStringLiteral("buttons"));
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(GalleryTest, DISABLED_PNG_LinesAndSectionHeaders)
{
    std::unique_ptr<QWidget> p(page(360, 260));
    // Style 1 gets a height of 2, at which a horizontal view draws two lines; the others are 1
    // high.
    for (int style = 0; style < 4; ++style)
        new LineView(QRect(10, 10 + style * 12, 200, style == 1 ? 2 : 1), style, QColor(), 1, false, p.get());
    new LineView(QRect(240, 10, 1, 40), 1, QColor(), 1, true, p.get());
    int y = 70;
    // Mode 0 places neither title nor detail and so comes last as the bare header. Each block
    // takes 46: 14 for the caption, 26 for the header and 6 of space.
    for (int mode : {1, 2, 5, 0}) {
        caption(p.get(), QStringLiteral("view mode %1").arg(mode), 10, y);
        new SectionHeaderView(mode, QStringLiteral("March 2013"), QStringLiteral("12 items"), 0,
                              QRect(0, y + 14, 340, 26), p.get());
        y += 46;
    }
    save(*p, QStringLiteral("lines_and_headers"));
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(GalleryTest, DISABLED_PNG_MenusInPopovers)
{
    const struct {
        int type, pre, extra;
        const char* name;
    } menus[] = {{0, 1, 0, "menu_sort"},    {1, 2, 0, "menu_view_mode"}, {2, 0, 0, "menu_attach"},
                 {7, 0, 0, "menu_attach_camera"}, {3, 1, 0, "menu_sort_drive"}, {4, 2, 0, "menu_sort_notes"},
                 {17, 7, 0x1111, "menu_kind_open_note"}, {11, 2, 0x111111, "menu_kind_new"},
                 {12, 0, 0, "menu_todo_date"}, {14, 0, 0, "menu_shapes"}};
    for (const auto& m : menus) {
        // Each menu gets a window of its own, so no earlier popover shows in its picture. Type 14
        // is given a wider page.
        std::unique_ptr<QWidget> window(page(m.type == 14 ? 800 : 520, 480));
        // Replaces the white palette set by page() with one derived from a light grey.
        window->setPalette(QPalette(QColor(236, 236, 240)));
        window->show();
        auto* menu = new PopupMenuCtrl(m.type, m.pre, m.extra);
        auto* pop = new Popover(menu, window.get());
        // The popover takes its size and title from the menu, so both are set before it is
        // presented.
        pop->setContentSize(menu->contentSize());
        pop->setTitle(menu->title());
        // The anchor is 40 wide and centred: on a page of 520 it starts at 240. Lying near the
        // top, it leaves the height below it for the menu.
        pop->presentFromRect(QRect(window->width() / 2 - 20, 10, 40, 30), Popover::Arrow::Up);
        save(*window, QString::fromLatin1(m.name));
    }
}

TEST(GalleryTest, ProgressAndMessages)
{
    std::unique_ptr<QWidget> host(page(600, 420));
    // The label lies under the overlay, so the pictures show how much of the screen behind stays
    // visible.
    auto* plain = new QLabel(QStringLiteral("A screen behind the overlay"), host.get());
    plain->move(20, 20);
    host->show();
    auto* view = new ProgressView(QRect(0, 0, 600, 420), 0.6, host.get());
    view->showProgressInd(true);
    view->setProgressBar(true, 0.4, true);
    view->setInfo(QStringLiteral("Backing up notes...\n412 of 1,030"));
    save(*host, QStringLiteral("progress_bar"));
    // The same view is taken through its states in turn: with a bar, without one, then complete.
    // Each picture therefore depends on the calls before it.
    view->setProgressBar(false, 0, true);
    save(*host, QStringLiteral("progress_no_bar"));
    view->onComplete();
    view->infoLabel()->setText(QStringLiteral("Backup finished."));
    save(*host, QStringLiteral("progress_complete"));
    // Without this the overlay would still cover the host in the message pictures below.
    delete view;

    for (int mode : {0, 1}) {
        // The message deletes itself, so it is held in a QPointer, which turns null at that
        // moment; a plain pointer would dangle.
        QPointer<PopupMsg> msg = new PopupMsg(mode == 0 ? QStringLiteral("Saved")
                                                        : QStringLiteral("A much longer message that shrinks"),
                                              mode, host.get());
        // Grabbing waits until the message has nearly faded in. The null test comes first because
        // the message may go while the wait is running.
        ASSERT_TRUE(waitFor([&] { return msg && msg->opacity() > 0.89; }, 2000));
        save(*host, QStringLiteral("popup_message_mode%1").arg(mode));
        // Waiting for the first message to go keeps it out of the second picture.
        ASSERT_TRUE(waitFor([&] { return msg.isNull(); }, 3000));
    }
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(GalleryTest, DISABLED_PNG_FolderThemes)
{
    // One row of 84 for each of the 27 themes, 0 to 26. The last panel ends at 16 + 26 * 84 + 64 =
    // 2264, within the sheet's height of 2278.
    QImage sheet(2 * 320 + 30, 27 * 84 + 10, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    p.setFont(FunctionAppearance::defaultFontWithSize(10));
    for (int theme = 0; theme <= 26; ++theme) {
        const QImage panel = gFunction->getFolderImageWithFolderIdx(1, theme, nullptr, false);
        const QImage top = gFunction->getFolderImageWithFolderIdx(1, theme, nullptr, true);
        p.drawText(10, 12 + theme * 84, QStringLiteral("theme %1").arg(theme));
        p.drawImage(QRect(10, 16 + theme * 84, 304, 64), panel);
        p.drawImage(QRect(330, 16 + theme * 84, 320, 40), top);
    }
    // Painting is ended before the sheet is saved, so that no painter is still active on the image
    // being read.
    p.end();
    save(sheet, QStringLiteral("folder_themes"));
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(GalleryTest, DISABLED_PNG_ImageCatalog)
{
    const int cols = 12, cell = 80;
    const int count = int(std::size(kScreenImageNames));
    // The row count is rounded up: 25 names in 12 columns give (25 + 11) / 12 = 3 rows, while 24
    // give 2.
    QImage sheet(cols * cell, (count + cols - 1) / cols * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(225, 228, 232));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont f = FunctionAppearance::defaultFontWithSize(8);
    p.setFont(f);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(kScreenImageNames[i]);
        const QImage img = ImageCatalog::image(name);
        const QRect box((i % cols) * cell + 4, (i / cols) * cell + 2, cell - 8, cell - 18);
        // Shrinks a picture to its box of 72 x 62 but does not enlarge it: 144 x 72 becomes 72 x
        // 36, while 36 x 36 is scaled up to 62 x 62 and then bounded back to 36 x 36. A null image
        // stays 0 x 0 and draws nothing.
        const QSize fit = img.size().scaled(box.size(), Qt::KeepAspectRatio).boundedTo(img.size());
        p.drawImage(QRect(box.center() - QPoint(fit.width() / 2, fit.height() / 2), fit), img);
        // A green name means hasArt() is true for the picture, a grey one that it is not.
        p.setPen(ImageCatalog::hasArt(name) ? QColor(0, 90, 0) : QColor(90, 90, 90));
        // The name goes into the strip the box leaves free at the bottom of the cell, and is cut
        // to 16 characters to keep it short.
        p.drawText(QRect((i % cols) * cell, (i / cols) * cell + cell - 16, cell, 14), Qt::AlignCenter,
                   ImageCatalog::baseName(name).left(16));
    }
    p.end();
    save(sheet, QStringLiteral("image_catalog"));
}

} // namespace
