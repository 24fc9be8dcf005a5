/*
 * Draws the picker states and hands taps back to them; the chosen values live in the states, not
 * in the widgets. A tap calls the state's select function, then rebuild() or refresh() redraws the
 * marks from what the state holds, so a refused row leaves the marks as they were. Cancel restores
 * the state before the screen is popped, while Done and Save just pop, since the state already has
 * the choice. The theme screen pushes the background list and the font picker, and collects their
 * values when it is shown again.
 */
#include "settings/folders/FolderPickerScreens.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/ScreenStyle.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FontTable.h"
#include "toolkit/controls/WheelPicker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

namespace FolderPickers {

namespace {

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

TableRow labelRow(const QString& title, bool checked, int height = 44)
{
    TableRow row;
    row.title = title;
    row.titleFont = FolderStyle::bold(14);
    row.titleColor = FolderStyle::darkText();
    row.shrinkTitleToFit = true;
    row.accessory = checked ? TableRow::Accessory::Check : TableRow::Accessory::None;
    row.height = height;
    return row;
}

// Index 0 takes the plain style font and skips the lookup; other indexes ask gFunction when it
// exists and FontTable otherwise.
QFont sampleFont(int fontidx, int size)
{
    if (fontidx == 0)
        return FolderStyle::plain(size);
    QFont f = gFunction ? gFunction->getFontWithIdx(fontidx, size)
                        : FontTable::fontForName(FontTable::names().value(fontidx), size);
    // Set again in pixels: a QFont holds its size in points or in pixels, and the last one set
    // counts.
    f.setPixelSize(size);
    return f;
}

// A grid button: grey face, the selection picture when selected, the icon inset.
class IconButton : public QAbstractButton {
public:
    IconButton(int index, QWidget* parent) : QAbstractButton(parent), index_(index)
    {
        // A checkable button flips its own check before clicked() is sent.
        // SelectFolderIcon::refresh() then sets the marks from the state, so a second tap on the
        // chosen icon leaves it marked.
        setCheckable(true);
        if (index == 0)
            setText(L("21_02"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), QColor(230, 230, 230));
        if (isChecked())
            p.drawImage(rect(), FolderStyle::picture(QStringLiteral("icon_select_bg_over.png")));
        // Button 0 shows its text and returns, so iconPicture() is not asked for index 0.
        if (index_ == 0) {
            p.setFont(FolderStyle::bold(12));
            p.setPen(QColor(0, 0, 0));
            p.drawText(rect(), Qt::AlignCenter, text());
            return;
        }
        // On the grid's 79 x 79 button this leaves 79 - 14 - 15 = 50, a 50 x 50 picture at (14,
        // 14).
        p.drawImage(rect().adjusted(14, 14, -15, -15), FolderStyle::iconPicture(index_));
    }

private:
    int index_;
};

} // namespace

// ---- Table screens -----------------------------------------------------------------

TableScreen::TableScreen(QWidget* parent) : NavScreen(parent), table_(new DecoratedTable(this))
{
    setContentSize(QSize(320, 460));
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TableScreen::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}

// Both functions are called without a test, so neither may be empty. Call this once per screen, as
// another call would connect a second tap handler beside the first. The section of the tap is
// dropped, which suits tables of one section.
void TableScreen::setPickerBar(std::function<void()> cancel, std::function<void(int row)> tapped)
{
    setLeftItem(BarItem::cancel([this, cancel = std::move(cancel)] {
        // The state goes back first, so the screen below finds the old value when it comes into
        // view.
        cancel();
        popSelf();
    }));
    setRightItem(BarItem::done([this] { popSelf(); }));
    connect(table_, &GroupedTable::rowTapped, this, [tapped = std::move(tapped)](TableIndex index) { tapped(index.row); });
}

void TableScreen::popSelf()
{
    if (navController())
        navController()->pop(FolderStyle::animated());
}

DefaultNoteType::DefaultNoteType(NoteTypeState& state, QWidget* parent) : TableScreen(parent), state_(state)
{
    setTitle(L("103_12"));
    setPickerBar([this] { state_.cancel(); }, [this](int row) {
        state_.select(row);
        rebuild();
    });
    rebuild();
}

// Row i is entry i of NoteTypeState::rows(), and typeidx() counts in the same list, so both must
// use the same today flag. In the normal list type 3 has typeidx() 3, which checks the fourth row.
void DefaultNoteType::rebuild()
{
    TableSection section;
    const QList<NoteTypeRow> rows = NoteTypeState::rows(state_.isToday());
    for (int i = 0; i < rows.size(); ++i) {
        TableRow row = labelRow(rows[i].label(), i == state_.typeidx());
        row.picture = FolderStyle::picture(rows[i].image);
        section.rows << row;
    }
    table_->setSections({section});
}

DefaultNoteTheme::DefaultNoteTheme(ThemeState& state, QWidget* parent) : TableScreen(parent), state_(state)
{
    setTitle(L("103_13"));
    setLeftItem(BarItem::cancel([this] {
        state_.cancel();
        popSelf();
    }));
    setRightItem(BarItem::done([this] { popSelf(); }));
    // Section 0 holds the two theme types, section 1 the background at row 0 and the font at row
    // 1. The section matters here, so the taps are wired directly instead of through
    // setPickerBar().
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        if (index.section == 0) {
            state_.selectType(index.row);
            rebuild();
        } else if (index.row == 0) {
            openBackground();
        } else {
            openFont();
        }
    });
    connect(this, &NavScreen::shownAgain, this, [this] {
        // The pickers change their own states, so their values must be taken into the theme before
        // the rows are rebuilt.
        state_.comeBack();
        rebuild();
    });
    rebuild();
}

// The list works on the BackgroundState owned by the theme, so the choice is still there after the
// screen is gone.
void DefaultNoteTheme::openBackground()
{
    BackgroundState& bg = state_.openBackground();
    if (navController())
        navController()->push(new NoteTheme_BG(bg), FolderStyle::animated());
}

void DefaultNoteTheme::openFont()
{
    FontState& font = state_.openFont();
    if (navController())
        navController()->push(new SelectFont(font), FolderStyle::animated());
}

void DefaultNoteTheme::rebuild()
{
    QList<TableSection> sections;
    TableSection kinds;
    kinds.rows << labelRow(L("14_08"), state_.type() == 0, 50) << labelRow(L("14_07"), state_.type() == 1, 50);
    for (TableRow& r : kinds.rows)
        r.style = TableRow::Style::Value;
    sections << kinds;
    // Going from type 1 to type 0 removes section 1, so the picture set at {1, 0} by an earlier
    // build has to go too.
    table_->clearDecorations();
    if (state_.sectionCount() == 2) {
        TableSection own;
        own.header = L("14_07");
        TableRow bg = labelRow(L("14_02"), false, 150);
        bg.accessory = TableRow::Accessory::Disclosure;
        if (state_.bgidx() == -2)
            bg.detail = L("14_03");
        TableRow font = labelRow(L("14_04"), false, 50);
        font.accessory = TableRow::Accessory::Disclosure;
        const QString fontTitle = gFunction ? gFunction->getFontTitleWithIdx(state_.fontidx())
                                            : FontTable::titles().value(state_.fontidx());
        font.detail = QStringLiteral("%1 %2").arg(fontTitle).arg(state_.fontsize());
        font.detailFont = FolderStyle::plain(14);
        own.rows << bg << font;
        sections << own;
    }
    table_->setSections(sections);
    if (state_.sectionCount() == 2 && state_.bgidx() != -2) {
        RowDecoration pic;
        // A random background (-1) is shown with picture 0; background 5 shows picture 5.
        pic.image = FolderStyle::backgroundPicture(qMax(0, state_.bgidx()));
        pic.frame = QRect(184, 14, 99, 120);
        table_->setDecorations({1, 0}, {pic});
    }
}

NoteTheme_BG::NoteTheme_BG(BackgroundState& state, QWidget* parent) : TableScreen(parent), state_(state)
{
    setTitle(L("14_05"));
    setPickerBar([this] { state_.cancel(); }, [this](int row) {
        state_.select(row);
        rebuild();
    });
    rebuild();
}

void NoteTheme_BG::rebuild()
{
    TableSection section;
    section.rows << labelRow(L("14_03"), state_.idx() == 0, 50);
    for (int r = 1; r < BackgroundState::kRows; ++r)
        section.rows << labelRow(QString(), state_.idx() == r, 130);
    table_->setSections({section});
    // Row 0 is the plain entry, so row r shows background r - 1: row 1 has picture 0, row 18
    // picture 17. BackgroundState::bgidxForRow() uses the same shift.
    for (int r = 1; r < BackgroundState::kRows; ++r) {
        RowDecoration pic;
        pic.image = FolderStyle::backgroundPicture(r - 1);
        pic.frame = QRect(20, 9, 91, 111);
        table_->setDecorations({0, r}, {pic});
    }
}

Color_List::Color_List(ColorState& state, QWidget* parent) : TableScreen(parent), state_(state)
{
    setTitle(L("21_03"));
    setPickerBar([this] { state_.cancel(); }, [this](int row) {
        state_.select(row);
        rebuild();
    });
    rebuild();
}

void Color_List::rebuild()
{
    TableSection section;
    for (int r = 0; r < ColorState::kColors; ++r)
        section.rows << labelRow(QString(), r == state_.markedRow(), 70);
    table_->setSections({section});
    // Colours count from 1 and rows from 0: row 0 shows picture 1 and row 25 picture 26, matching
    // what ColorState::select() stores. With colorIdx 0, markedRow() is -1 and no row is checked.
    for (int r = 0; r < ColorState::kColors; ++r) {
        RowDecoration pic;
        pic.image = FolderStyle::colorPicture(r + 1);
        pic.frame = QRect(10, 6, 200, 55);
        table_->setDecorations({0, r}, {pic});
    }
}

// ---- Font picker ----------------------------------------------------------------------

SelectFont::SelectFont(FontState& state, QWidget* parent)
    : NavScreen(parent), state_(state), title_(new QLabel(L("15_02"), this)), sample_(new QLabel(this)),
      credit_(new QLabel(QStringLiteral("Naver Nanum Font is provided by NHN"), this)), wheel_(new WheelPicker(this))
{
    setTitle(L("15_01"));
    setContentSize(QSize(320, 460));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setLeftItem(BarItem::cancel([this] {
        state_.cancel();
        if (navController())
            navController()->pop(FolderStyle::animated());
    }));
    setRightItem(BarItem::save([this] {
        if (navController())
            navController()->pop(FolderStyle::animated());
    }));
    title_->setFont(FolderStyle::plain(14));
    title_->setStyleSheet(QStringLiteral("color: grey"));
    sample_->setWordWrap(true);
    sample_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    credit_->setFont(FolderStyle::plain(12));
    credit_->setStyleSheet(QStringLiteral("color: #555555"));
    credit_->setAlignment(Qt::AlignCenter);
    // A wheel row is used directly as a font index, so the column must have exactly kFontCount
    // rows: a shorter title list is filled with empty titles, a longer one is cut by mid() below.
    QStringList fonts = gFunction ? gFunction->fontTitleArray : FontTable::titles();
    while (fonts.size() < FontState::kFontCount)
        fonts << QString();
    QStringList sizes;
    for (int s = FontState::kMinSize; s <= FontState::kMaxSize; ++s)
        sizes << QString::number(s);
    wheel_->setRowHeight(40);
    wheel_->setColumns({WheelColumn{230, fonts.mid(0, FontState::kFontCount), Qt::AlignLeft | Qt::AlignVCenter},
                        WheelColumn{50, sizes, Qt::AlignHCenter}});
    // The signal's arguments are ignored and both columns read, because selectRows() sets font and
    // size together.
    connect(wheel_, &WheelPicker::rowSelected, this, [this](int, int) {
        state_.selectRows(wheel_->selectedRow(0), wheel_->selectedRow(1));
        refresh();
    });
    refresh();
}

// Puts the wheel on the state's clamped values, then updates the sample and credit. The size
// column starts at kMinSize, so size 14 is row 14 - 10 = 4.
void SelectFont::refresh()
{
    wheel_->selectRow(0, state_.fontidx());
    wheel_->selectRow(1, state_.fontsize() - FontState::kMinSize);
    sample_->setFont(sampleFont(state_.fontidx(), state_.fontsize()));
    sample_->setText(QStringLiteral("%1\n%2").arg(L("15_01"),
                                                  QStringLiteral("People are architects of their own fortune.")));
    credit_->setVisible(state_.creditVisible());
}

void SelectFont::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    title_->setGeometry(10, 0, 300, 40);
    sample_->setGeometry(10, 40, 300, 190);
    credit_->setGeometry(10, 170, 300, 20);
    wheel_->setGeometry(0, 264, 320, 216);
    // The credit line, y 170 to 190, lies inside the sample's frame, y 40 to 230, so it is raised
    // to stay in front.
    credit_->raise();
}

// ---- Icon grid ----------------------------------------------------------------------------

SelectFolderIcon::SelectFolderIcon(IconState& state, QWidget* parent)
    : NavScreen(parent), state_(state), scroll_(new QScrollArea(this))
{
    setTitle(L("21_01"));
    setContentSize(QSize(320, 460));
    setLeftItem(BarItem::cancel([this] {
        state_.cancel();
        if (navController())
            navController()->pop(FolderStyle::animated());
    }));
    setRightItem(BarItem::done([this] {
        if (navController())
            navController()->pop(FolderStyle::animated());
    }));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // 90 buttons at four to a row make 23 rows, and 23 x 80 = 1840. A change to kIcons or to the
    // pitch in buttonFrame() needs a new height here.
    content->resize(320, 1840);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    for (int i = 0; i < IconState::kIcons; ++i) {
        auto* b = new IconButton(i, content);
        b->setGeometry(IconState::buttonFrame(i));
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            state_.select(i);
            refresh();
        });
        buttons_ << b;
    }
    // The scroll area takes ownership of content and so of the buttons, its children; buttons_
    // holds plain pointers to them.
    scroll_->setWidget(content);
    refresh();
}

void SelectFolderIcon::refresh()
{
    // The buttons were appended in index order, so the list position is the icon index. An index
    // outside the grid leaves them all unchecked.
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(i == state_.iconIdx());
}

void SelectFolderIcon::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    scroll_->setGeometry(0, 0, 320, qMax(height(), 0));
}

} // namespace FolderPickers
