/*
 * Builds one of several small menus from a type number and reports taps as index numbers. The
 * constructor picks a builder, which sets the title where there is one, creates the buttons and
 * fixes contentSize_. Ordinary rows go through makeRow() into rows_, whose slot number is the
 * answer; the shape buttons live apart in shapes_ and carry their number as a tag. Row taps, shape
 * taps and the order control have separate handlers, and all three end in answer(), which tells
 * the delegate and then emits the signal.
 */
#include "toolkit/controls/PopupMenuCtrl.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/UIVerticalButton.h"

#include <QLabel>
#include <QPalette>

namespace {

// The colour is taken by value, so the caller's shared colour keeps its full opacity.
QColor dimmed(QColor c)
{
    c.setAlphaF(0.5f);
    return c;
}

// Sort order value -> the row showing it (0-based), per sort menu type; -1 none.
int sortRow(int menuType, int order)
{
    // Orders 1 and 2 sit in each other's rows: order 1 marks row 2 and order 2 marks row 1. A tap
    // answers the row, not the order, so an answer has to be mapped back before it can serve as
    // preSelected again.
    switch (menuType) {
    case 0:
    case 5: {
        static const int rows[] = {0, 2, 1, 3, 4};
        return order >= 0 && order <= 4 ? rows[order] : -1;
    }
    case 3: return order == 0 ? 0 : order == 1 ? 1 : -1;
    case 4: return order == 0 ? 0 : order == 1 ? 2 : order == 2 ? 1 : -1;
    default: return -1;
    }
}

// Note kind -> the kind menu's row (0-based); -1 none.
int kindRow(int kind)
{
    // The rows follow the tile order of buildKindMenu(), not the kind numbers: kind 4 marks row 1
    // and kind 1 marks row 3. Kinds without a tile, such as 5, mark nothing.
    switch (kind) {
    case 0: return 0;
    case 4: return 1;
    case 3: return 2;
    case 1: return 3;
    case 7: return 4;
    case 2: return 5;
    default: return -1;
    }
}

} // namespace

// selectedIdx_ starts as the raw preSelected value, which for sort and kind menus is an order or a
// kind rather than a row. After a row tap or an order change it holds the index answered.
PopupMenuCtrl::PopupMenuCtrl(int menuType, int preSelected, int extraInfo, QWidget* parent)
    : QWidget(parent)
    , menuType_(menuType)
    , selectedIdx_(preSelected)
{
    // Clear from platform 7 on (the popover draws the backdrop), white before.
    if (platformVersion < 7) {
        // A child widget paints its palette's window colour only with auto fill on, so the palette
        // alone would have no effect.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }
    switch (menuType) {
    case 0:
    case 5: buildSortMenu(preSelected, extraInfo); break;
    case 1: buildViewMenu(preSelected); break;
    case 2: buildAttachMenu(false); break;
    case 7: buildAttachMenu(true); break;
    case 3:
        title_ = LocalizedString(QStringLiteral("23_15"));
        buildListMenu({QStringLiteral("23_01"), QStringLiteral("23_03")},
                      {QStringLiteral("icon_sort_date_e.png"), QStringLiteral("icon_sort_name.png")},
                      sortRow(3, preSelected));
        contentSize_ = QSize(280, 94);
        break;
    case 4:
        title_ = LocalizedString(QStringLiteral("23_15"));
        buildListMenu({QStringLiteral("23_01"), QStringLiteral("23_02"), QStringLiteral("23_03")},
                      {QStringLiteral("icon_sort_date_e.png"), QStringLiteral("icon_sort_date_c.png"),
                       QStringLiteral("icon_sort_name.png")},
                      sortRow(4, preSelected));
        contentSize_ = QSize(280, 141);
        break;
    case 11:
    case 16:
        title_ = LocalizedString(QStringLiteral("05_03"));
        buildKindMenu(preSelected, extraInfo);
        break;
    case 15:
    case 17:
    case 18:
        title_ = LocalizedString(QStringLiteral("38_40"));
        buildKindMenu(preSelected, extraInfo);
        break;
    case 12: buildTodoMenu(); break;
    case 14: buildShapeMenu(); break;
    default: break;  // 6, 8, 9, 10 and unknown types: an empty menu
    }
    // The builders set contentSize_, so the resize has to follow the switch.
    resize(contentSize_);
}

DrawnButton* PopupMenuCtrl::button(int i) const
{
    // Null means either an index out of range or a slot this menu leaves empty, so the builders
    // can pass the -1 of sortRow() or kindRow() straight in.
    return i >= 0 && i < int(rows_.size()) ? rows_[size_t(i)] : nullptr;
}

int PopupMenuCtrl::buttonCount() const
{
    // Counts filled row slots only: the order control is left out, and the shape menu gives 0.
    int n = 0;
    for (DrawnButton* b : rows_)
        n += b ? 1 : 0;
    return n;
}

DrawnButton* PopupMenuCtrl::shapeButton(int tag) const
{
    return tag >= 1 && tag <= 14 ? shapes_[size_t(tag - 1)] : nullptr;
}

// Creates one row button and wires its tap, but leaves storing it in rows_ to the caller. Until it
// is stored there, OnMenuClick() does not find it and answers -1. gFunction must be set before
// this runs, since the colours and the highlight picture come from it.
DrawnButton* PopupMenuCtrl::makeRow(RowStyle style, const QString& textKey, const QString& imgName, double fontSize,
                                    const QRect& frame)
{
    DrawnButton* b = nullptr;
    if (style == RowStyle::List) {
        b = new DrawnButton(this);
        // The list style fixes its font at 14; fontSize acts on the two tile styles only.
        b->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
        b->setContentLeftAligned(true);
        b->setTitleInsets(QMarginsF(48, 0, 0, 0));
        b->setImageInsets(QMarginsF(28, 2, 0, 0));
    } else {
        auto* v = new UIVerticalButton(this);
        v->setTextTopPadding(10);
        v->setTitleFont(FunctionAppearance::defaultFontWithSize(fontSize));
        b = v;
    }
    b->setAdjustsFontSizeToFitWidth(true);
    // An empty key gives an empty text, which buildTodoMenu() uses to set texts it has already
    // localised and filled in.
    b->setText(textKey.isEmpty() ? QString() : LocalizedString(textKey));
    const QColor dark = gFunction->darkGrayColor;
    b->setTitleColor(dark, DrawnButton::Normal);
    b->setTitleColor(dark, DrawnButton::Highlighted);
    b->setTitleColor(dimmed(dark), DrawnButton::Disabled);
    b->setTitleColor(Qt::white, DrawnButton::Selected);
    b->setBackgroundImage(gFunction->imgButtonHighlight, DrawnButton::Selected);
    const QImage picture = ImageCatalog::image(imgName);
    b->setImage(picture, DrawnButton::Normal);
    // Rows and plain tiles get a white copy of the picture to match the white title on the
    // highlight background. Type tiles are given no separate selected picture.
    if (style != RowStyle::TypeTile)
        b->setImage(ImageTools::imageWithOverlayColor(picture, Qt::white), DrawnButton::Selected);
    b->setGeometry(frame);
    connect(b, &QAbstractButton::clicked, this, [this, b] { OnMenuClick(b); });
    return b;
}

void PopupMenuCtrl::buildListMenu(const QStringList& keys, const QStringList& images, int rowSelected)
{
    // Rows are 46 high at a pitch of 47, which leaves a gap of one: row 2 starts at 94, and three
    // rows take 141. images needs an entry for each key, and rows_ has room for seven.
    for (int i = 0; i < keys.size(); ++i)
        rows_[size_t(i)] = makeRow(RowStyle::List, keys[i], images[i], 14, QRect(0, 47 * i, 280, 46));
    if (DrawnButton* b = button(rowSelected))
        b->setSelected(true);
}

void PopupMenuCtrl::buildSortMenu(int preSelected, int extraInfo)
{
    title_ = LocalizedString(QStringLiteral("23_15"));
    buildListMenu({QStringLiteral("23_01"), QStringLiteral("23_02"), QStringLiteral("23_03"), QStringLiteral("23_04"),
                   QStringLiteral("23_05")},
                  {QStringLiteral("icon_sort_date_e.png"), QStringLiteral("icon_sort_date_c.png"),
                   QStringLiteral("icon_sort_name.png"), QStringLiteral("icon_sort_duedate.png"),
                   QStringLiteral("icon_sort_priority.png")},
                  sortRow(menuType_, preSelected));
    // The control sits below the five rows, which end at 5 * 47 = 235. Its tag must be
    // kOrderControlTag, or segmentAction() ignores the change.
    order_ = new SegmentControl({LocalizedString(QStringLiteral("37_01")), LocalizedString(QStringLiteral("37_02"))},
                                13, this);
    order_->setProperty("tag", kOrderControlTag);
    order_->setGeometry(12, 242, 260, 34);
    // Any extraInfo other than 0 selects the second segment. This is done before the connect, so
    // presetting the control cannot count as an answer.
    order_->setSelectedSegmentIndex(extraInfo != 0 ? 1 : 0);
    connect(order_, &SegmentControl::valueChanged, this, [this] { segmentAction(order_); });
    contentSize_ = QSize(280, 287);
}

void PopupMenuCtrl::buildViewMenu(int preSelected)
{
    title_ = LocalizedString(QStringLiteral("23_26"));
    const char* keys[] = {"23_17", "23_18", "23_19", "23_20", "23_22", "23_23"};
    const char* images[] = {"icon_view_tile.png", "icon_view_list.png", "icon_view_todo.png",
                            "icon_view_diary.png", "icon_view_detail.png", "icon_view_photo.png"};
    // Three columns and two rows, with gaps of 4 across and 3 down. The last column is one wider,
    // which brings the right edge to 216 + 105 = 321, the content width.
    const QRect frames[] = {{0, 0, 104, 93},  {108, 0, 104, 93},  {216, 0, 105, 93},
                            {0, 96, 104, 93}, {108, 96, 104, 93}, {216, 96, 105, 93}};
    for (int i = 0; i < 6; ++i)
        rows_[size_t(i)] = makeRow(RowStyle::Tile, QString::fromLatin1(keys[i]), QString::fromLatin1(images[i]), 14,
                                   frames[i]);
    // Here preSelected is the row itself, with no mapping. The range check guards the unchecked
    // array access below.
    if (preSelected >= 0 && preSelected <= 5)
        rows_[size_t(preSelected)]->setSelected(true);
    contentSize_ = QSize(321, 188);
}

void PopupMenuCtrl::buildAttachMenu(bool withCamera)
{
    title_ = LocalizedString(QStringLiteral("32_04"));
    QStringList keys{QStringLiteral("32_18"), QStringLiteral("32_06"), QStringLiteral("32_16")};
    QStringList images{QStringLiteral("icon_m_photo.png"), QStringLiteral("icon_m_map2.png"),
                       QStringLiteral("icon_m_draw.png")};
    // The camera goes in as row 1 and pushes the later rows down, so the same entry answers
    // differently in the two menus: 32_06 is 1 without the camera and 2 with it. Keys and images
    // must be inserted at the same place to stay paired.
    if (withCamera) {
        keys.insert(1, QStringLiteral("32_19"));
        images.insert(1, QStringLiteral("icon_m_camera.png"));
    }
    for (int i = 0; i < keys.size(); ++i)
        rows_[size_t(i)] = makeRow(RowStyle::Tile, keys[i], images[i], 14, QRect(108 * i, 0, 107, 103));
    contentSize_ = withCamera ? QSize(427, 103) : QSize(320, 103);
}

void PopupMenuCtrl::buildKindMenu(int preSelected, int extraInfo)
{
    const char* keys[] = {"21_18", "38_02", "38_01", "21_19", "108_02", "103_02"};
    const char* images[] = {"type_m_note.png", "type_m_diary.png",    "type_m_aniv.png",
                            "type_m_todo.png", "type_m_reminder.png", "type_m_event.png"};
    // extraInfo is a mask with one hexadecimal digit per tile, in tile order and not by kind
    // number: 0x1001 enables tiles 0 and 3 and disables the rest.
    const int bits[] = {0x1, 0x10, 0x100, 0x1000, 0x10000, 0x100000};
    for (int i = 0; i < 6; ++i) {
        DrawnButton* b = makeRow(RowStyle::TypeTile, QString::fromLatin1(keys[i]), QString::fromLatin1(images[i]), 14,
                                 QRect(110 * (i % 3), 110 * (i / 3), 110, 110));
        // Replaces the half-transparent dark colour that makeRow() set for disabled buttons.
        b->setTitleColor(gFunction->lightGrayColor, DrawnButton::Disabled);
        b->setEnabled((extraInfo & bits[i]) != 0);
        rows_[size_t(i)] = b;
    }
    // A disabled tile is still shown selected when it is the preselection.
    if (DrawnButton* b = button(kindRow(preSelected)))
        b->setSelected(true);
    contentSize_ = QSize(330, 220);
}

void PopupMenuCtrl::buildTodoMenu()
{
    title_ = LocalizedString(QStringLiteral("37_18"));
    const QString next = QStringLiteral("todo_icon_next.png");
    const QString format = LocalizedString(QStringLiteral("37_21"));
    // replace() changes the string in place, so each text works on its own copy and format keeps
    // its %d for the next one.
    const QStringList texts{LocalizedString(QStringLiteral("22_09")), QString(format).replace(QLatin1String("%d"), QStringLiteral("2")),
                            QString(format).replace(QLatin1String("%d"), QStringLiteral("3")),
                            LocalizedString(QStringLiteral("37_19")), LocalizedString(QStringLiteral("22_10")),
                            LocalizedString(QStringLiteral("37_12")), LocalizedString(QStringLiteral("37_23"))};
    const QStringList images{next, next, next, next, QStringLiteral("check_alarm_someday.png"),
                             QStringLiteral("check_alarm_waiting.png"), QStringLiteral("check_alarm_set.png")};
    // Seven rows fill rows_ completely; an eighth entry would need a larger array. The height is 7
    // * 47 = 329.
    for (int i = 0; i < 7; ++i) {
        DrawnButton* b = makeRow(RowStyle::List, QString(), images[i], 14, QRect(0, 47 * i, 280, 46));
        b->setText(texts[i]);
        rows_[size_t(i)] = b;
    }
    contentSize_ = QSize(280, 329);
}

void PopupMenuCtrl::buildShapeMenu()
{
    // The picture holds all the shapes, and the buttons get no text or image here. The label is
    // created first so that the buttons stack above it and receive the taps.
    auto* sheet = new QLabel(this);
    const QImage picture = ImageCatalog::image(QStringLiteral("drawing_shape_select.png"));
    sheet->setPixmap(QPixmap::fromImage(picture));
    sheet->setGeometry(QRect(QPoint(0, 0), picture.size()));
    for (int tag = 1; tag <= 14; ++tag) {
        auto* b = new DrawnButton(this);
        b->setTag(tag);
        // Two rows of seven cells of 100, starting at x 10. The integer division has to come
        // before the multiplication: tag 9 gives column 1 and row 1, so (110, 100).
        b->setGeometry(10 + ((tag - 1) % 7) * 100, (tag - 1) / 7 * 100, 100, 100);
        connect(b, &QAbstractButton::clicked, this, [this, b] { OnMenuClick2(b); });
        shapes_[size_t(tag - 1)] = b;
    }
    contentSize_ = QSize(724, 211);
}

void PopupMenuCtrl::OnMenuClick(QObject* sender)
{
    // The sender is matched by pointer, and empty slots are skipped so that a null sender cannot
    // match one. An unknown sender is still answered, with -1, and that -1 is stored as well.
    int idx = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] && rows_[i] == sender)
            idx = int(i);
    }
    selectedIdx_ = idx;
    answer(selectedIdx_);
}

void PopupMenuCtrl::OnMenuClick2(DrawnButton* sender)
{
    // Tags 1..14 become shapes 0..13. Unlike a row tap, this leaves selectedIdx_ as it was.
    answer(sender ? sender->tag() - 1 : -1);
}

void PopupMenuCtrl::segmentAction(SegmentControl* control)
{
    if (!control || control->property("tag").toInt() != kOrderControlTag)
        return;
    const int seg = control->selectedSegmentIndex();
    if (seg != 0 && seg != 1)
        return;
    // 5 and 6 follow the five sort rows 0..4, so one number tells an order change from a row tap.
    selectedIdx_ = seg == 0 ? 5 : 6;
    answer(selectedIdx_);
}

void PopupMenuCtrl::answer(int idx)
{
    if (delegate_)
        delegate_->Response_PopupMenuCtrl(menuType_, idx);
    emit answered(menuType_, idx);
}
