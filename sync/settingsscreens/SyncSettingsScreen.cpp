/*
 * Builds the settings table of a sync service and keeps it in step with the model. The constructor
 * makes the twin, the table, the usage row and the overlay, then gives the session callbacks that
 * act on them, and opens the session last. Taps and switches go from the table to tapRow and
 * switchTurned, which ask the twin or the session; reload rebuilds the rows from the current
 * state. The usage row is a separate widget laid over a table row, so it has to be placed again
 * after a reload, a scroll or a resize.
 */
#include "sync/settingsscreens/SyncSettingsScreen.h"

#include "model/settingsblock/SyncSite.h"
#include "sync/settingsscreens/SyncInfoCell.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 576;

QColor darkGrey() { return gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40); }

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Makes the common form of a row, which reload then adjusts by section. A disabled text is faded
// to the state's alpha, and a row can be selected only if both its section and its state allow it.
TableRow plainRow(const QString& title, const SyncSettingsRowState& state, bool selectable)
{
    TableRow row;
    row.title = title;
    row.titleFont = FunctionAppearance::defaultBoldFontWithSize(14);
    row.titleColor = withAlpha(darkGrey(), state.textEnabled ? 1.0 : state.alpha);
    row.selectable = selectable && state.touches;
    return row;
}

} // namespace

// The variant and the host are kept by reference, so both must outlive the screen. The twin works
// on the global settings, not on a copy held here.
SyncSettingsScreen::SyncSettingsScreen(const SyncSettingsVariant& variant, SyncSettingsHost& host,
                                       SyncTransferScreens transfers, int isLogin, QWidget* parent)
    : NavScreen(parent), v_(variant), host_(host), transfers_(std::move(transfers)),
      twin_(std::make_unique<SyncSettingsTwin>(variant, gSettings, host)), table_(new GroupedTable(this))
{
    setTitle(twin_->title(false));
    setContentSize(QSize(kWidth, kHeight));
    // Keys stay with the sheet that holds the stack (Escape goes back), and
    // nothing focused goes away with the screen.
    table_->setFocusPolicy(Qt::NoFocus);
    twin_->setDateWriter([](double t) { return gFunction ? gFunction->getDateStr(t, false, 1) : QString(); });
    // The usage row is a child of the table's viewport, so it is clipped with the rows and shares
    // the coordinates placeInfoCell uses.
    infoCell_ = v_.syncSite == SyncSite::NoteService ? static_cast<SyncInfoCell*>(new EvernoteInfoCell(table_->viewport()))
                                 : static_cast<SyncInfoCell*>(new GoogleInfoCell(table_->viewport()));
    overlay_ = new ProgressView(QRect(0, 0, kWidth, kHeight), 0.4, this);
    overlay_->showProgressInd(true);
    overlay_->show(false);

    SyncSettingsSession::View view;
    // The overlay is raised before it is shown because placeInfoCell and later widgets may change
    // the stacking. Scrolling is locked while it is up.
    view.showOverlay = [this](bool on) {
        if (on)
            overlay_->raise();
        overlay_->show(on);
        table_->setScrollEnabled(!on);
    };
    // An empty custom item takes the place of the back button while it is hidden; a default
    // BarItem brings the button back.
    view.showBackButton = [this](bool on) { setLeftItem(on ? BarItem{} : BarItem::custom(QString(), {})); };
    view.reload = [this] { reload(); };
    view.close = [this](const QString& key) { close(key); };
    session_ = new SyncSettingsSession(variant, host, std::move(view), this);

    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { tapRow(i.section, i.row); });
    connect(table_, &GroupedTable::switchToggled, this,
            [this](TableIndex i, bool on) { switchTurned(i.section, i.row, on); });
    // The table does not know about the usage row, so scrolling would leave it behind without
    // this.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeInfoCell(); });
    // The usage row's width follows the table's (a scroll bar takes some).
    table_->viewport()->installEventFilter(this);
    // The observer holds a guarded pointer, so a notification that comes after the screen is gone
    // does nothing.
    QPointer<SyncSettingsScreen> self(this);
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_STOPSYNC_EVENT"),
                                                    [self](const Notification&) {
                                                        if (self)
                                                            self->session_->syncStopped();
                                                    });
    // The rows are filled once before the session opens, so the table has content whatever the
    // session calls back first.
    reload();
    session_->open(isLogin);
}

SyncSettingsScreen::~SyncSettingsScreen() { NotificationCenter::defaultCenter().removeObserver(this); }

// Picks the maker by service and row: row 0 is the export, and any other row counts as the import.
// pushTransfer makes the same choice, so the two must be changed together.
bool SyncSettingsScreen::transferAvailable(int row) const
{
    const bool notes = v_.syncSite == SyncSite::NoteService;
    const auto& maker = row == 0 ? (notes ? transfers_.evernoteExport : transfers_.driveExport)
                                 : (notes ? transfers_.evernoteImport : transfers_.driveImport);
    return bool(maker);
}

// Rebuilds the whole table from the twin and the session instead of changing single rows. It also
// runs from the constructor before the session exists, and then shows an empty account and the
// title for a host that is not the Chinese one.
void SyncSettingsScreen::reload()
{
    // The conditional yields a temporary, and binding it to the reference keeps it alive to the
    // end of reload.
    const SyncSettingsAccount& account = session_ ? session_->account() : SyncSettingsAccount{};
    const bool china = session_ && session_->chinaHost();
    setTitle(twin_->title(china));
    QList<TableSection> sections;
    for (int s = 0; s < SyncSettingsTwin::sectionCount(); ++s) {
        TableSection section;
        section.header = twin_->sectionHeader(s, china);
        section.footer = twin_->sectionFooter(s);
        for (int r = 0; r < twin_->rowsInSection(s); ++r) {
            const SyncSettingsRowState state = twin_->rowState(s, r);
            TableRow row = plainRow(twin_->rowText(s, r, account), state, twin_->canSelect(s));
            row.height = twin_->rowHeight(s, r);
            // The section numbers here must match those in tapRow and switchTurned: 0 default
            // service, 1 sync now, 2 account, 3 switches, 4 transfers, 5 sign out.
            switch (s) {
            case 0:
                row.accessory = TableRow::Accessory::Switch;
                row.switchOn = twin_->switchOn(SyncSettingsTwin::SwitchKind::Default);
                break;
            case 1:
                row.titleFont = FunctionAppearance::defaultBoldFontWithSize(17);
                row.titleAlignment = Qt::AlignHCenter;
                break;
            case 2:
                if (r == 0 && !v_.nameWithMark)
                    row.shrinkTitleToFit = true;
                break;
            case 3: {
                const bool autoRow = r == 0;
                // The switch rows replace the twin's row text and take their colour from
                // labelEnabled, so the label and the switch can be dimmed separately.
                row.title = LocalizedString(autoRow ? QStringLiteral("104_10") : QStringLiteral("104_07"));
                row.titleColor = withAlpha(darkGrey(), state.labelEnabled ? 1.0 : kSyncDimmedAlpha);
                row.accessory = TableRow::Accessory::Switch;
                row.switchOn = twin_->switchOn(autoRow ? SyncSettingsTwin::SwitchKind::AutoSync
                                                       : SyncSettingsTwin::SwitchKind::WifiOnly);
                row.accessoryEnabled = state.switchEnabled;
                break;
            }
            case 4:
                row.accessory = TableRow::Accessory::Disclosure;
                if (!transferAvailable(r)) {
                    // Not built into this version: shown, but leads nowhere.
                    row.selectable = false;
                    row.titleColor = withAlpha(darkGrey(), kSyncDimmedAlpha);
                }
                break;
            case 5:
                row.titleAlignment = Qt::AlignHCenter;
                break;
            }
            section.rows << row;
        }
        sections << section;
    }
    // The sections are set before the usage row is placed, since its rectangle is read from the
    // table's rows.
    table_->setSections(sections);
    infoCell_->setSubtitle(twin_->usageSubtitle(account));
    infoCell_->setUsage(twin_->usageValue(account));
    placeInfoCell();
}

// Lays the usage row over row 1 of section 2 and raises it above the table's own drawing. That row
// has to exist, so a change in section 2's rows must be carried over here.
void SyncSettingsScreen::placeInfoCell()
{
    infoCell_->setGeometry(table_->rowRect({2, 1}));
    infoCell_->raise();
    infoCell_->show();
}

void SyncSettingsScreen::tapRow(int section, int row)
{
    // The state is asked afresh, so a tap on a row that has been disabled since the last reload is
    // dropped.
    if (!twin_->canSelect(section) || !twin_->rowState(section, row).touches)
        return;
    switch (section) {
    case 1:
        // A started sync reloads the table so the rows show their new states; a sync already
        // running is answered with a message.
        switch (twin_->syncNow()) {
        case SyncSettingsTwin::SyncNowAnswer::Nothing: break;
        case SyncSettingsTwin::SyncNowAnswer::AnswerInProgress: answerSyncInProgress(); break;
        case SyncSettingsTwin::SyncNowAnswer::Started: reload(); break;
        }
        break;
    case 4: pushTransfer(row); break;
    case 5: session_->signOut(); break;
    default: break;
    }
}

// Maps a table switch to the twin's kind, for example section 3, row 1 to WifiOnly. Switches in
// other sections are ignored.
void SyncSettingsScreen::switchTurned(int section, int row, bool on)
{
    using Kind = SyncSettingsTwin::SwitchKind;
    if (section != 0 && section != 3)
        return;
    const Kind kind = section == 0 ? Kind::Default : row == 0 ? Kind::AutoSync : Kind::WifiOnly;
    const SyncSettingsTwin::SwitchAnswer answer = twin_->switchChanged(kind, on);
    // A refused switch goes back to its former state.
    reload();
    // The message comes after the reload, so the switch already shows its former state behind it.
    if (answer == SyncSettingsTwin::SwitchAnswer::Refused)
        answerSyncInProgress();
}

void SyncSettingsScreen::answerSyncInProgress()
{
    showMessage(this, QString(), LocalizedString(QStringLiteral("104_15")), LocalizedString(QStringLiteral("31_05")));
}

void SyncSettingsScreen::pushTransfer(int row)
{
    if (!transferAvailable(row))
        return;
    const bool notes = v_.syncSite == SyncSite::NoteService;
    const auto& maker = row == 0 ? (notes ? transfers_.evernoteExport : transfers_.driveExport)
                                 : (notes ? transfers_.evernoteImport : transfers_.driveImport);
    NavScreen* screen = maker();
    if (!screen)
        return;
    // With no navigation controller there is nobody to hand the new screen to, so it is deleted
    // here.
    if (NavController* nav = navController())
        nav->push(screen, gSettings.animateTransitions);
    else
        delete screen;
}

void SyncSettingsScreen::close(const QString& message)
{
    // Closing while being made (nothing to read): the screen is pushed
    // right after, so it pops on the next turn.
    QPointer<SyncSettingsScreen> self(this);
    // The call is queued, so the screen may be destroyed before it runs; the guarded pointer is
    // checked first for that reason.
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            if (!self)
                return;
            // Only while it is the top: a user who has left it already is not
            // told about a screen gone by. A read that fails fast answers while
            // the screen still slides in; the pop ends that slide first.
            NavController* nav = self->navController();
            if (!nav || nav->top() != self)
                return;
            // An empty message closes the screen silently. Otherwise the message is shown over the
            // window and not over the screen, which is popped right after.
            if (!message.isEmpty()) {
                QWidget* over = self->window() ? self->window() : self.data();
                showMessage(over, QString(), message, LocalizedString(QStringLiteral("31_05")));
            }
            nav->pop(false);
        },
        Qt::QueuedConnection);
}

// Follows the viewport's own resizes, which can happen without the screen changing size. The event
// is passed on, so the table still gets it.
bool SyncSettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        placeInfoCell();
    return NavScreen::eventFilter(watched, event);
}

void SyncSettingsScreen::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    // The table gets its new size before the usage row is placed, because the row's rectangle
    // follows from it.
    table_->setGeometry(rect());
    overlay_->setGeometry(rect());
    placeInfoCell();
}

// The base class keeps a reference to the variant, so what is passed here must not be a temporary.
EvernoteSyncDlg::EvernoteSyncDlg(SyncSettingsHost& host, SyncTransferScreens transfers, int isLogin, QWidget* parent)
    : SyncSettingsScreen(kNoteServiceVariant, host, std::move(transfers), isLogin, parent)
{
}

GoogleDocsSyncDlg::GoogleDocsSyncDlg(SyncSettingsHost& host, SyncTransferScreens transfers, int isLogin,
                                     QWidget* parent)
    : SyncSettingsScreen(kDriveVariant, host, std::move(transfers), isLogin, parent)
{
}
