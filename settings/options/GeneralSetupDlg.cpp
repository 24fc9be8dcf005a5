/*
 * Shows four options held in gSettings and changes them there first; keep() then copies them to
 * the user defaults and writes the file in the background. reload() rebuilds the table and the
 * button states from gSettings. The background buttons are not table cells: they sit in a widget
 * laid over an empty row, which has to be placed again after every scroll, resize and reload. The
 * picture quality is chosen on a pushed screen and collected in viewWillAppear once this screen is
 * shown again.
 */
#include "settings/options/GeneralSetupDlg.h"

#include "platform/core/Background.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "settings/options/OptionHooks.h"
#include "settings/options/OptionPickers.h"
#include "settings/options/OptionRules.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/controls/GroupedTable.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// Rows start out unselectable, so a row that should answer taps has to switch that on itself, as
// the quality row does.
TableRow titled(const QString& key, int height)
{
    TableRow row;
    row.title = LocalizedString(key);
    row.titleFont = FunctionAppearance::defaultBoldFontWithSize(15);
    row.titleColor = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    row.detailFont = FunctionAppearance::defaultFontWithSize(15);
    row.height = height;
    row.selectable = false;
    return row;
}

// The chosen background wears a frame over its picture.
QIcon backgroundIcon(int n, bool selected)
{
    // Buttons count from 1 and pictures from 0, so button 6 asks for picture 5. Each picture takes
    // the size of the first button's frame.
    const QSize size = OptionRules::backgroundButtonFrame(1).size();
    QImage img = OptionHooksUse::backgroundThumb(n - 1, size);
    if (selected) {
        QPainter p(&img);
        p.setPen(QPen(QColor(255, 170, 0), 4));
        // The pen is 4 wide and centred on its line, so an inset of 2 keeps the whole stroke
        // inside the picture.
        p.drawRect(QRectF(img.rect()).adjusted(2, 2, -2, -2));
    }
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

// The button row is a child of the table's viewport, so table_ has to be initialised before
// bgRow_, which the order of the members in the class ensures. The camera is asked about once, and
// the album row stays present or absent for the life of the screen.
GeneralSetupDlg::GeneralSetupDlg(QWidget* parent)
    : NavScreen(parent), table_(new GroupedTable(this)), bgRow_(new QWidget(table_->viewport())),
      canTakePhoto_(OptionHooksUse::cameraAvailable())
{
    setTitle(LocalizedString(QStringLiteral("39_20")));
    setContentSize(QSize(540, 576));
    bgRow_->setObjectName(QStringLiteral("backgroundRow"));
    for (int n = 1; n <= OptionRules::kBackgroundCount; ++n) {
        auto* b = new QPushButton(bgRow_);
        b->setObjectName(QStringLiteral("background%1").arg(n));
        b->setCheckable(true);
        b->setFlat(true);
        b->setGeometry(OptionRules::backgroundButtonFrame(n));
        b->setIconSize(b->size());
        connect(b, &QPushButton::clicked, this, [this, n] { selectBG(n); });
        bgButtons_ << b;
    }
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { tapRow(i.section, i.row); });
    connect(table_, &GroupedTable::switchToggled, this, [this](TableIndex i, bool on) {
        // Sections 0 and 1 hold at most one switch each, so the section alone tells which one was
        // toggled.
        if (i.section == 0)
            setSaveAlbum(on);
        else
            setUndoButtons(on);
    });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeBackgrounds(); });
    connect(this, &NavScreen::shownAgain, this, [this] { viewWillAppear(); });
    // Comes after the loop above because reload() indexes bgButtons_ for each background.
    reload();
}

void GeneralSetupDlg::reload()
{
    TableSection first;
    TableRow quality = titled(QStringLiteral("39_24"), 45);
    const QString key = OptionRules::qualityKey(gSettings.OPT_IMAGEQUALITY);
    // A quality without a text key leaves the detail blank.
    quality.detail = key.isEmpty() ? QString() : LocalizedString(key);
    quality.accessory = TableRow::Accessory::Disclosure;
    quality.selectable = true;
    first.rows << quality;
    if (canTakePhoto_) {
        TableRow album = titled(QStringLiteral("39_03"), 70);
        album.accessory = TableRow::Accessory::Switch;
        // switchShows reads the flag that flagFor writes in the setters. The two must stay a
        // matching pair, or a switch would flip on the next reload.
        album.switchOn = OptionRules::switchShows(gSettings.OPT_SAVEPHOTOALBUM);
        album.tag = 10;
        first.rows << album;
    }
    TableSection undo;
    TableRow keys = titled(QStringLiteral("15_04"), 45);
    keys.accessory = TableRow::Accessory::Switch;
    keys.switchOn = OptionRules::switchShows(gSettings.OPT_HIDEUNDOREDO);
    undo.rows << keys;
    TableSection backgrounds;
    backgrounds.header = LocalizedString(QStringLiteral("39_04"));
    backgrounds.rows << titled(QString(), OptionRules::kBackgroundRowHeight);
    // The row merely reserves height for the buttons, so whatever text the empty key gave is
    // removed.
    backgrounds.rows.back().title.clear();
    table_->setSections({first, undo, backgrounds});
    for (int n = 1; n <= OptionRules::kBackgroundCount; ++n) {
        QPushButton* b = bgButtons_[n - 1];
        // The setting counts from 0: a stored 2 checks button 3.
        const bool selected = gSettings.OPT_DEFAULTBACKGROUND == n - 1;
        b->setChecked(selected);
        b->setIcon(backgroundIcon(n, selected));
    }
    placeBackgrounds();
}

void GeneralSetupDlg::placeBackgrounds()
{
    // The table may not have laid itself out for a new width yet: the row is
    // at least as wide as the six buttons.
    QRect r = table_->rowRect({2, 0});
    // If the last button's right edge is at 500, the row is at least 512 wide, even when the table
    // reports less.
    r.setWidth(qMax(r.width(), OptionRules::backgroundButtonFrame(OptionRules::kBackgroundCount).right() + 12));
    bgRow_->setGeometry(r);
    bgRow_->raise();
    bgRow_->show();
}

void GeneralSetupDlg::tapRow(int section, int row)
{
    if (section != 0 || row != 0)
        return;
    imageDlg_ = new General_ImageDlg(gSettings.OPT_IMAGEQUALITY);
    if (NavController* nav = navController())
        nav->push(imageDlg_, true);
}

void GeneralSetupDlg::viewWillAppear()
{
    // The pointer clears itself when the picker is destroyed, so this also runs when no picker was
    // opened or it is already gone. Comparing the values first avoids writing the file when the
    // choice did not change.
    if (imageDlg_) {
        const int quality = OptionRules::rowToQuality(imageDlg_->idx(), gSettings.OPT_IMAGEQUALITY);
        if (quality != gSettings.OPT_IMAGEQUALITY) {
            gSettings.OPT_IMAGEQUALITY = quality;
            keep();
        }
    }
    reload();
}

void GeneralSetupDlg::setSaveAlbum(bool on)
{
    gSettings.OPT_SAVEPHOTOALBUM = OptionRules::flagFor(on);
    keep();
}

void GeneralSetupDlg::setUndoButtons(bool on)
{
    gSettings.OPT_HIDEUNDOREDO = OptionRules::flagFor(on);
    keep();
}

void GeneralSetupDlg::keep()
{
    // All four options are stored on each change, so callers need not say which one they touched.
    // They must have updated gSettings before the call.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger(QStringLiteral("OPT_IMAGEQUALITY"), gSettings.OPT_IMAGEQUALITY);
    defaults.setBool(QStringLiteral("OPT_SAVEPHOTOALBUM"), gSettings.OPT_SAVEPHOTOALBUM);
    defaults.setBool(QStringLiteral("OPT_HIDEUNDOREDO"), gSettings.OPT_HIDEUNDOREDO);
    defaults.setInteger(QStringLiteral("OPT_DEFAULTBACKGROUND"), gSettings.OPT_DEFAULTBACKGROUND);
    // The values are set before the run starts, so the background write includes them.
    Background::run<bool>(
        this, [] { return UserDefaults::standard().synchronize(); },
        [this](bool kept) {
            // A failed write does not roll gSettings back; the new value stays in use for this
            // session.
            if (!kept)
                showMessage(this, {}, LocalizedString(QStringLiteral("opt_general_not_kept")),
                            LocalizedString(QStringLiteral("sh_ok")));
        });
}

void GeneralSetupDlg::selectBG(int n)
{
    if (n < 1 || n > OptionRules::kBackgroundCount)
        return;
    gSettings.OPT_DEFAULTBACKGROUND = n - 1;
    // Every button is redrawn because the previous choice has to lose its frame. The buttons are
    // checkable, so a click on the one already chosen has just unchecked it, and setChecked
    // restores that.
    for (int i = 1; i <= OptionRules::kBackgroundCount; ++i) {
        bgButtons_[i - 1]->setChecked(i == n);
        bgButtons_[i - 1]->setIcon(backgroundIcon(i, i == n));
    }
    // The setting is changed before the hook and the notice, since both are there to make the new
    // choice take effect.
    OptionHooksUse::resetBackground();
    NotificationCenter::defaultCenter().postNotification(kResetThemeNotice);
    keep();
}

void GeneralSetupDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
    // Placed after the table has its new geometry, because the row's rectangle is read from the
    // table.
    placeBackgrounds();
}
