/*
 * Shows the store's notes with ticks and sends the ticked ones to Drive. Rows come from
 * DriveExportList: a reload disables the start button, its loaded signal leads to fillList, and
 * fillList copies notes and ticks into the panel. Taps on rows, sort and start come back as panel
 * signals. An export runs on OneWayRunner, which reports through setProgress and ends in finished.
 * The runner's running state blocks ticking and a second start.
 */
#include "drive/screens/GoogleExportViewController.h"

#include "drive/oneway/DriveExportList.h"
#include "drive/oneway/DriveOneWayRun.h"
#include "drive/oneway/DriveOneWayTexts.h"
#include "drive/screens/DriveScreenParts.h"

#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "store/ports/DriveStore.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/oneway/OneWayRunner.h"
#include "sync/settingsmodel/ExportSort.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/ProgressView.h"

#include <QListWidget>

namespace {

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

// The sort menu's row of a store order (rows 0-4 are orders 0, 2, 1, 3, 4).
int menuRowOfOrder(int listOrder)
{
    // Orders 1 and 2 swap places: order 1 is row 2 and order 2 is row 1. The others keep their
    // number, and an order outside 0 to 4 falls back to row 0.
    static const int rows[] = {0, 2, 1, 3, 4};
    return listOrder >= 0 && listOrder <= 4 ? rows[listOrder] : 0;
}

// An alert with a single button, which is also the cancel choice.
void showText(QWidget* over, const QString& title, const QString& message)
{
    AlertQuestion q;
    q.title = title;
    q.message = message;
    q.buttons = {L("31_05")};
    q.cancelIndex = 0;
    showAlert(over, q);
}

} // namespace

// The Deps must carry a store, as it is dereferenced here. The loaded signal is connected before
// the first reload, so that its rows are not missed. Without a sign-in no reload starts, and the
// panel shows the sign-in failure instead.
GoogleExportViewController::GoogleExportViewController(Deps deps, QWidget* parent)
    : NavScreen(parent), deps_(std::move(deps))
{
    setTitle(L("24_01"));
    setContentSize(QSize(OneWayListPanel::kWidth, OneWayListPanel::kHeight));
    DriveScreenParts::paintWhite(this);

    texts_ = DriveScreenParts::overlayTexts(QStringLiteral("24_04"), QStringLiteral("24_06"), QStringLiteral("24_05"));
    // An HTTP error is the service's answer, not a lost connection.
    texts_.answeredDetail = QStringLiteral("ow_drive_answered");

    list_ = new DriveExportList(*deps_.store, this);
    panel_ = new OneWayListPanel(L("24_02"), L("24_03"), this);
    connect(panel_, &OneWayListPanel::rowTapped, this, &GoogleExportViewController::selectRow);
    connect(panel_, &OneWayListPanel::startTapped, this, &GoogleExportViewController::startExport);
    connect(panel_, &OneWayListPanel::sortTapped, this, &GoogleExportViewController::OnSort);
    connect(list_, &DriveExportList::loaded, this, [this] { fillList(false); });
    panel_->setStartEnabled(false);
    runner_ = new OneWayRunner(this);

    if (authenticate()) {
        setSortBtn(list_->listOrder());
        OnReloadList();
    } else {
        panel_->showSignInFailed(texts_);
    }
}

GoogleExportViewController::~GoogleExportViewController()
{
    // popover_ is a QPointer and turns null when the popover is deleted, so a menu that is already
    // gone is not touched.
    if (popover_)
        popover_->dismiss();
}

QListWidget* GoogleExportViewController::listView() const { return panel_->listView(); }
DrawnButton* GoogleExportViewController::uploadButton() const { return panel_->startButton(); }
DrawnButton* GoogleExportViewController::sortButton() const { return panel_->sortButton(); }
ProgressView* GoogleExportViewController::progressView() const { return panel_->progressView(); }

// Renews driveService_ on each call, and sets it to null when the account is signed out.
bool GoogleExportViewController::authenticate()
{
    driveService_ = DriveScreenParts::signedInService(deps_);
    return driveService_ != nullptr;
}

void GoogleExportViewController::OnReloadList()
{
    // The button stays off until fillList has counted the ticks of the reloaded list.
    panel_->setStartEnabled(false);
    list_->reload();
}

// Panel rows follow list_->notes() index for index; selectRow relies on this when it passes a
// tapped row straight to flipTick.
void GoogleExportViewController::fillList(bool keepScroll)
{
    QList<OneWayRow> rows;
    const QList<Data_Note>& notes = list_->notes();
    for (qsizetype i = 0; i < notes.size(); ++i)
        rows.append({QStringLiteral("list.png"), notes[i].title(), notes[i].summary(), list_->isTicked(int(i))});
    panel_->setRows(rows, keepScroll);
    panel_->setStartEnabled(list_->tickedCount() > 0);
}

void GoogleExportViewController::selectRow(int row)
{
    // Ticks stay fixed while an export runs, and a row outside the list is ignored.
    if (runner_->running() || row < 0 || row >= list_->notes().size())
        return;
    list_->flipTick(row);
    // Only the tick changed, so the scroll position is kept.
    fillList(true);
}

void GoogleExportViewController::OnSort()
{
    // One sort menu at a time: a further tap does nothing while the popover exists.
    if (popover_)
        return;
    // The 5 is the menu type that Response_PopupMenuCtrl checks for.
    auto* menu = new PopupMenuCtrl(5, menuRowOfOrder(list_->listOrder()), list_->listOrder2());
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { Response_PopupMenuCtrl(type, row); });
    popover_ = panel_->presentSortMenu(menu);
}

void GoogleExportViewController::Response_PopupMenuCtrl(int menuType, int row)
{
    // A negative row is no choice and leaves the popover as it is. A row of 0 or more closes it,
    // though only rows 0 to 6 of menu 5 go on to change the order.
    if (row < 0)
        return;
    if (popover_)
        popover_->dismiss();
    if (menuType != 5 || row > 6)
        return;
    // The answer is worked out from both present orders and the row, then both are set together.
    // The button picture changes just for answers that carry the sort label.
    const ExportSortAnswer a = exportSortAnswer(list_->listOrder(), list_->listOrder2(), row);
    list_->setOrder(a.listOrder, a.listOrder2);
    if (a.withSortLabel) {
        showPopupMessage2(QStringLiteral("%1 : %2").arg(L("23_15"), LocalizedString(a.popupKey)), this);
        setSortBtn(a.listOrder);
    } else {
        showPopupMessage(LocalizedString(a.popupKey), this);
    }
    // The new order reaches the rows through a reload, with the scroll position not kept.
    OnReloadList();
}

void GoogleExportViewController::setSortBtn(int listOrder)
{
    const QString picture = exportSortButtonImage(listOrder);
    if (!picture.isEmpty())
        panel_->setSortImage(picture);
}

void GoogleExportViewController::startExport()
{
    if (runner_->running())
        return;
    // The sign-in is checked again: it may have ended since the screen opened.
    if (!authenticate()) {
        panel_->showSignInFailed(texts_);
        return;
    }
    DriveClient* service = driveService_;
    // The job gets its own list of notes and its own store object, so it does not read the
    // screen's members while it runs.
    const QList<Data_Note> ticked = list_->tickedNotes();
    const bool started = runner_->start(
        [store = *deps_.store, service, ticked](OneWayProgress& p) mutable {
            return DriveOneWayRun::exportNotes(store, service, ticked, p);
        },
        [this](double f) { panel_->setProgress(f); },
        [this](const OneWayResult& r) { finished(r); });
    // The overlay goes up only if the runner took the job; otherwise no finished call would come
    // to replace it.
    if (started)
        panel_->showOverlay(OneWayOverlay::running(texts_));
}

// Ends the overlay first, then sets the button from the ticks that remain. A finished run with
// refused titles names the notes that were too large; a failed run or a reached quota shows the
// error text. Other endings bring no alert.
void GoogleExportViewController::finished(const OneWayResult& result)
{
    // The screen answers again at once; the words stay in the bar.
    panel_->showEnded(OneWayOverlay::ended(result, texts_));
    panel_->setStartEnabled(list_->tickedCount() > 0);
    if (result.ending == OneWayEnding::Finished && !result.refusedTitles.isEmpty())
        showText(this, QString(), DriveOneWayTexts::tooLargeAlertText(result.refusedTitles));
    else if (result.ending == OneWayEnding::Failed || result.ending == OneWayEnding::QuotaReached)
        showText(this, QStringLiteral("Error from Google Docs"), result.errorText);
}
