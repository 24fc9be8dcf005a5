/*
 * Offers a grid of themes and a page with font size and font list, one visible at a time under a
 * two-part switch. Each pick updates the marks and the index kept here, then goes out through
 * responseChangeTheme, with -1 in the places the pick does not concern. Picking a font row also
 * shows a busy indicator and sends its answer from the event loop. The switch starts as a child of
 * this screen but moves into the navigation bar on show, so the destructor has to remove it.
 */
#include "editor/popovers/ChangeTheme.h"

#include "editor/popovers/PopoverRules.h"
#include "editor/popovers/ThemeArt.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ActivityIndicator.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/SegmentControl.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// The selection frame over the chosen theme.
QImage selectMark()
{
    const QString name = QStringLiteral("popup_select2.png");
    if (ImageCatalog::hasArt(name))
        return ImageCatalog::image(name);
    // The 4 pixel pen is centred on the rectangle's edge, so an inset of 2 keeps the frame whole:
    // it covers 0 to 98 across and 0 to 119 down.
    QImage img(98, 119, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 170, 0), 4));
    p.drawRoundedRect(QRectF(2, 2, 94, 115), 5, 5);
    return img;
}

// The band behind the size buttons.
QImage fontTopPicture()
{
    const QString name = QStringLiteral("popup_theme_top.png");
    if (ImageCatalog::hasArt(name))
        return ImageCatalog::image(name);
    QImage img(320, 74, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(240, 240, 240));
    QPainter p(&img);
    p.setPen(QColor(200, 200, 200));
    // The line at 67 lies just above the font table, which starts at 68 and overlaps the lower
    // part of this band.
    p.drawLine(0, 67, 320, 67);
    return img;
}

} // namespace

ChangeTheme::ChangeTheme(int mode, int fontIdx, int fontSize, int bgIdx, QWidget* parent)
    : NavScreen(parent)
    , setupMode_(mode == 1 ? 1 : 0)
    , bgIdx_(bgIdx)
    , fontIdx_(fontIdx)
    , fontSize_(fontSize)
    , segCtrl_(new SegmentControl({LocalizedString(QStringLiteral("14_02")), LocalizedString(QStringLiteral("14_04"))},
                                  13, this))
{
    setContentSize(QSize(320, 450));
    segCtrl_->resize(400, 30);
    // Set before the connection, so showView cannot be reached through the signal while the two
    // pages do not exist yet.
    segCtrl_->setSelectedSegmentIndex(setupMode_);
    connect(segCtrl_, &SegmentControl::valueChanged, this, [this] { showView(segCtrl_->selectedSegmentIndex()); });

    buildThemePage();
    buildFontPage();

    // Created after the pages, so the indicator lies above them. It stays hidden until a font row
    // is picked.
    progressBg_ = new QLabel(this);
    progressBg_->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("popup_msg2.png"))));
    progressBg_->setScaledContents(true);
    progressBg_->setGeometry(135, 145, 60, 60);
    progressInd_ = new ActivityIndicator(this);
    progressInd_->setGeometry(150, 160, 30, 30);
    progressBg_->hide();
    progressInd_->hide();

    showView(setupMode_);
}

ChangeTheme::~ChangeTheme()
{
    // Once showEvent has moved the switch to the navigation stack it is no longer deleted as a
    // child of this screen and would stay in the bar.
    delete segCtrl_.data();
}

void ChangeTheme::buildThemePage()
{
    bgScrollView_ = new QScrollArea(this);
    bgScrollView_->setGeometry(0, 0, 320, 450);
    bgScrollView_->setFrameShape(QFrame::NoFrame);
    bgScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin indicator, so the third column keeps its width.
    bgScrollView_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 4px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 2px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto* content = new QWidget;
    // Taller than the 450 pixel view, which is what makes the grid scroll; the scroll area leaves
    // the content at this size.
    content->setFixedSize(320, 781);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, QColor(222, 222, 222));
    content->setPalette(pal);
    for (int t = 0; t < PopoverRules::kThemeCount; ++t) {
        auto* b = new DrawnButton(content);
        b->setTag(t);
        b->setBackgroundImage(ThemeArt::themePicture(t), DrawnButton::Normal);
        b->setGeometry(PopoverRules::themeButtonFrame(t).toRect());
        auto* mark = new QLabel(b);
        mark->setPixmap(QPixmap::fromImage(selectMark()));
        mark->setScaledContents(true);
        mark->setGeometry(0, 0, b->width(), b->height());
        // The frame covers the whole button, so clicks have to pass through it.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        // An index outside the theme range simply leaves every theme unmarked.
        mark->setVisible(t == bgIdx_);
        b->setSelected(t == bgIdx_);
        connect(b, &QAbstractButton::clicked, this, [this, t] { onSelectTheme(t); });
        // Buttons and marks are appended together, so one theme number finds both in the two
        // lists.
        themeButtons_.append(b);
        selectMarks_.append(mark);
    }
    bgScrollView_->setWidget(content);
}

void ChangeTheme::buildFontPage()
{
    fontPage_ = new QWidget(this);
    fontPage_->setGeometry(0, 0, 320, 450);
    auto* top = new QLabel(fontPage_);
    top->setPixmap(QPixmap::fromImage(fontTopPicture()));
    top->setScaledContents(true);
    top->setGeometry(0, 0, 320, 74);

    // The label spans the whole band to centre its text. The buttons are created after it and so
    // lie on top, where they receive their clicks.
    fontSizeLabel_ = new QLabel(fontPage_);
    fontSizeLabel_->setGeometry(0, 0, 320, 74);
    fontSizeLabel_->setAlignment(Qt::AlignCenter);
    fontSizeLabel_->setFont(FunctionAppearance::defaultFontWithSize(16));
    fontSizeLabel_->setStyleSheet(QStringLiteral("color: #555555; background: transparent;"));

    btnFontSize1_ = new DrawnButton(fontPage_);
    btnFontSize1_->setText(QStringLiteral("A-"));
    btnFontSize1_->setTitleFont(FunctionAppearance::defaultFontWithSize(16));
    btnFontSize1_->setGeometry(10, 16, 60, 40);
    connect(btnFontSize1_, &QAbstractButton::clicked, this, &ChangeTheme::onToSmall);
    btnFontSize2_ = new DrawnButton(fontPage_);
    btnFontSize2_->setText(QStringLiteral("A+"));
    btnFontSize2_->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(22));
    btnFontSize2_->setGeometry(250, 16, 60, 40);
    connect(btnFontSize2_, &QAbstractButton::clicked, this, &ChangeTheme::onToLarge);

    fontTableView_ = new GroupedTable(fontPage_);
    fontTableView_->setGeometry(0, 68, 320, 382);
    fontTableView_->setBackgroundColor(Qt::transparent);
    TableSection section;
    // Without the shared function object the list stays empty, and the loop that uses the object
    // does not run.
    const int count = gFunction ? gFunction->getFontCount() : 0;
    for (int i = 0; i < count; ++i) {
        TableRow row;
        row.height = PopoverRules::fontRowHeight(i);
        // These two rows show a ready-made sample picture; the others write the font's title in
        // the font itself.
        if (i == 13 || i == 14) {
            row.picture = ImageCatalog::image(i == 13 ? QStringLiteral("font_sample_pen.png")
                                                      : QStringLiteral("font_sample_gothic.png"));
        } else {
            row.title = gFunction->getFontTitleWithIdx(i);
            row.titleFont = gFunction->getFontWithIdx(i, 22);
        }
        row.accessory = i == fontIdx_ ? TableRow::Accessory::Check : TableRow::Accessory::None;
        // Rows are added in font order, so a row number is also the font index that onSetFont
        // stores and sends.
        section.rows.append(row);
    }
    fontTableView_->setSections({section});
    connect(fontTableView_, &GroupedTable::rowTapped, this, [this](TableIndex index) { onSetFont(index.row); });
    refreshSizeLabel();
}

// Asks isHidden, not isVisible, so the answer depends on the indicator's own state and stays right
// while the whole screen is not on show.
bool ChangeTheme::isBusy() const { return !progressBg_->isHidden(); }

void ChangeTheme::showEvent(QShowEvent* event)
{
    NavScreen::showEvent(event);
    // The page switch sits in the middle of the stack's bar, as its title.
    if (NavController* nav = navController()) {
        // A change of parent hides a widget in Qt, which is why show() follows.
        segCtrl_->setParent(nav);
        // At most 400 wide, with 10 pixels free on each side of a narrow stack: a width of 320
        // gives 300, placed at x 10.
        const int w = std::min(400, nav->width() - 20);
        segCtrl_->setGeometry((nav->width() - w) / 2, (NavController::kBarHeight - 30) / 2, w, 30);
        segCtrl_->show();
        segCtrl_->raise();
    }
    // The note's font row starts at the top of the list.
    const QRect r = fontTableView_->rowRect({0, fontIdx_});
    // The row's top is taken relative to the visible part, so the current scroll value is added:
    // 100 and a top of 250 give 350. The scroll bar limits the value, so a row near the end may
    // stop lower down.
    if (r.isValid())
        fontTableView_->verticalScrollBar()->setValue(fontTableView_->verticalScrollBar()->value() + r.top());
}

void ChangeTheme::showView(int mode)
{
    // Any mode other than 1 means the theme page, so exactly one page is visible afterwards.
    setupMode_ = mode == 1 ? 1 : 0;
    segCtrl_->setSelectedSegmentIndex(setupMode_);
    bgScrollView_->setVisible(setupMode_ == 0);
    fontPage_->setVisible(setupMode_ == 1);
}

void ChangeTheme::onSelectTheme(int theme)
{
    // Tapping the theme already chosen sends nothing.
    if (theme == bgIdx_ || theme < 0 || theme >= themeButtons_.size())
        return;
    // The starting index comes from the caller and may match no button, so it is checked before
    // its mark is removed.
    if (bgIdx_ >= 0 && bgIdx_ < themeButtons_.size()) {
        themeButtons_[bgIdx_]->setSelected(false);
        selectMarks_[bgIdx_]->hide();
    }
    bgIdx_ = theme;
    themeButtons_[theme]->setSelected(true);
    selectMarks_[theme]->show();
    // A move from theme 2 to 5 clears mark 2, shows mark 5 and sends 5, -1, -1, 0.
    emit responseChangeTheme(theme, -1, -1, 0);
}

void ChangeTheme::onToSmall()
{
    fontSize_ = PopoverRules::smallerFontSize(fontSize_);
    sendFont();
}

void ChangeTheme::onToLarge()
{
    fontSize_ = PopoverRules::largerFontSize(fontSize_);
    sendFont();
}

// Every tap on a size button ends here and sends an answer, even if the size rule returned the
// same size. The font index goes along with it.
void ChangeTheme::sendFont()
{
    refreshSizeLabel();
    emit responseChangeTheme(-1, fontIdx_, fontSize_, 0);
}

void ChangeTheme::refreshSizeLabel()
{
    fontSizeLabel_->setText(QStringLiteral("%1 (%2pt)").arg(LocalizedString(QStringLiteral("15_05"))).arg(fontSize_));
}

void ChangeTheme::onSetFont(int row)
{
    // An empty list has no valid row, so nothing is marked or sent.
    if (row < 0 || row >= fontTableView_->rowCount(0))
        return;
    if (fontIdx_ != row) {
        // The row is copied, given another accessory and written back whole, so its title or
        // picture and its height stay as they were.
        TableRow old = fontTableView_->row({0, fontIdx_});
        if (fontIdx_ >= 0 && fontIdx_ < fontTableView_->rowCount(0)) {
            old.accessory = TableRow::Accessory::None;
            fontTableView_->setRow({0, fontIdx_}, old);
        }
        TableRow now = fontTableView_->row({0, row});
        now.accessory = TableRow::Accessory::Check;
        fontTableView_->setRow({0, row}, now);
        fontIdx_ = row;
    }
    // Also reached when the current font is tapped again: the marks stay, but the answer is sent
    // once more.
    progressBg_->show();
    progressBg_->raise();
    progressInd_->show();
    progressInd_->raise();
    progressInd_->startAnimating();
    // The answer relays the editor's text, which takes a moment: let the indicator show first.
    QTimer::singleShot(0, this, [this] {
        // Reads the font and size when the timer fires, so a later pick made before then is what
        // goes out. The indicator is hidden only after directly connected receivers have returned.
        // With this screen as the timer's context, nothing runs if it is deleted first.
        emit responseChangeTheme(-1, fontIdx_, fontSize_, 0);
        progressInd_->stopAnimating();
        progressInd_->hide();
        progressBg_->hide();
    });
}
