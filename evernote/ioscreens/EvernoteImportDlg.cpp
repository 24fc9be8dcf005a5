/*
 * Lists the account's notes on a worker as soon as the screen is built, then copies the ticked
 * ones into the store as a second background job. The listing ends in one of three ways: a sign-in
 * failure, a listing failure, or filled rows with the overlay hidden. Ticks and sort orders change
 * list_ in memory, and fillRows redraws the panel from it. The listing is stopped through the
 * shared flag gone_, while the import is run by runner_.
 */
#include "evernote/ioscreens/EvernoteImportDlg.h"

#include "evernote/io/EvernoteImportJob.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/oneway/OffMainThread.h"
#include "sync/oneway/OneWayRunner.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "toolkit/Function.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

namespace {

// What the listing worker hands back to the UI thread. With signedIn false no client could be
// made, and listing keeps its defaults.
struct ListingAnswer {
    bool signedIn = false;
    EvernoteImport::Listing listing;
};

} // namespace

EvernoteImportDlg::EvernoteImportDlg(QWidget* parent) : EvernoteImportDlg(EvernoteIoDeps::standard(), parent) {}

EvernoteImportDlg::EvernoteImportDlg(EvernoteIoDeps deps, QWidget* parent)
    : NavScreen(parent), deps_(std::move(deps))
{
    setTitle(LocalizedString(QStringLiteral("25_07")));
    setContentSize(QSize(OneWayListPanel::kWidth, OneWayListPanel::kHeight));
    panel_ = new OneWayListPanel(LocalizedString(QStringLiteral("25_08")), LocalizedString(QStringLiteral("25_09")),
                                 this);
    runner_ = new OneWayRunner(this);
    runner_->setIntervalMs(deps_.progressIntervalMs);
    connect(panel_, &OneWayListPanel::rowTapped, this, &EvernoteImportDlg::tapRow);
    connect(panel_, &OneWayListPanel::startTapped, this, &EvernoteImportDlg::startImport);
    connect(panel_, &OneWayListPanel::sortTapped, this, &EvernoteImportDlg::OnSort);
    setSortBtn(list_.listOrder());
    loginAndGetNoteList();
}

EvernoteImportDlg::~EvernoteImportDlg()
{
    // The listing worker shares ownership of this flag, so it can still read it after the screen
    // is destroyed.
    gone_->store(true);
    if (sortPopover_)
        sortPopover_->dismiss();
}

void EvernoteImportDlg::loginAndGetNoteList()
{
    panel_->showOverlay(OneWayOverlay::loading(evernoteImportTexts()));
    runOffMainThread<ListingAnswer>(
        this,
        [makeClient = deps_.makeClient, gone = gone_] {
            ListingAnswer answer;
            // Made on the worker thread. A missing maker and a maker that returns nothing both
            // count as not signed in.
            std::optional<NoteServiceClient> client = makeClient ? makeClient() : std::nullopt;
            if (!client)
                return answer;
            answer.signedIn = true;
            // The same test goes to the client and to listAllNotes, so both can notice that the
            // screen has gone. It captures the flag and not this.
            const auto abortTest = [gone] { return gone->load(); };
            client->setAbortTest(abortTest);
            answer.listing = EvernoteImport::listAllNotes(*client, abortTest);
            return answer;
        },
        [this](ListingAnswer answer) {
            // Set on every outcome, so listed() tells that the listing ended, not that it
            // succeeded.
            listed_ = true;
            const OneWayTexts texts = evernoteImportTexts();
            // A stored sign-in can still be refused by the service, so both cases show the same
            // message. This test comes before the one on ok, or a refusal would be shown as an
            // ordinary listing failure.
            if (!answer.signedIn || answer.listing.error.refusesSignIn()) {
                panel_->showSignInFailed(texts);
            } else if (!answer.listing.ok) {
                qInfo("Import: the notes could not be listed: %s", qPrintable(answer.listing.error.describe()));
                panel_->showOverlay(OneWayOverlay::listingFailed(texts));
            } else {
                // The rows are filled before the overlay is hidden, so the user does not see an
                // empty list in between.
                list_.setNotes(std::move(answer.listing.notes));
                fillRows(false);
                panel_->showOverlay(OneWayOverlay::hidden());
            }
            emit listingDone();
        });
}

void EvernoteImportDlg::fillRows(bool keepScroll)
{
    QList<OneWayRow> rows;
    // The index i is used both on fileList() and on list_'s own row methods, so the two must share
    // one order; tapRow relies on the same match.
    const auto& notes = list_.fileList();
    for (int i = 0; i < int(notes.size()); ++i)
        rows.append({list_.rowImage(i), notes[size_t(i)].title,
                     functionDates().getDateStr(list_.detailSeconds(i), false, 1), list_.isTicked(i)});
    panel_->setRows(rows, keepScroll);
    panel_->setStartEnabled(list_.canImport() && !runner_->running());
}

void EvernoteImportDlg::tapRow(int row)
{
    if (runner_->running() || row < 0 || row >= int(list_.fileList().size()))
        return;
    list_.flipTick(row);
    fillRows(true);
}

void EvernoteImportDlg::setSortBtn(int order)
{
    panel_->setSortImage(EvernoteImportList::sortButtonImage(order));
}

void EvernoteImportDlg::OnSort()
{
    if (sortPopover_ || runner_->running())
        return;
    // Menu type 4 must match the type that Response_PopupMenuCtrl accepts.
    auto* menu = new PopupMenuCtrl(4, EvernoteImportList::menuPreselected(list_.listOrder()), 0);
    menu->setDelegate(this);
    sortPopover_ = panel_->presentSortMenu(menu);
}

void EvernoteImportDlg::Response_PopupMenuCtrl(int menuType, int buttonIdx)
{
    if (sortPopover_)
        sortPopover_->dismiss();
    if (menuType != 4)
        return;
    const SortMenuAnswer answer = EvernoteImportList::sortMenuAnswer(list_.listOrder(), buttonIdx);
    if (!answer.handled)
        return;
    // A handled answer may come without a popup key; the order is then still applied, only without
    // the message.
    if (!answer.popupKey.isEmpty())
        showPopupMessage2(QStringLiteral("%1 : %2").arg(LocalizedString(QStringLiteral("23_15")),
                                                        LocalizedString(answer.popupKey)),
                          this);
    setSortBtn(answer.order);
    // The new order is applied to the notes already held, so sorting sends no new request to the
    // service. The rows have moved, hence the redraw without keeping the scroll position.
    list_.changeListOrder(answer.order);
    fillRows(false);
}

void EvernoteImportDlg::startImport()
{
    if (runner_->running() || !list_.canImport())
        return;
    const OneWayTexts texts = evernoteImportTexts();
    panel_->showOverlay(OneWayOverlay::running(texts));
    panel_->setStartEnabled(false);
    // The ticked notes are copied at the start, so the worker does not read list_. The client used
    // for the listing is gone by now, and runWithClient makes a new one for this job.
    runner_->start(
        [makeClient = deps_.makeClient, store = deps_.store, ticked = list_.tickedNotes()](OneWayProgress& p) mutable {
            return runWithClient(makeClient, [&](NoteServiceClient& client) {
                const FunctionText text;
                const FunctionDates localDates;
                return EvernoteImport::importNotes(*store, client, ticked, p, text, localDates);
            });
        },
        [this](double f) { panel_->setProgress(f); },
        [this, texts](const OneWayResult& r) {
            panel_->showOverlay(OneWayOverlay::ended(r, texts));
            NotificationCenter& center = NotificationCenter::defaultCenter();
            // Both notifications are posted whatever the ending, because notes stored before a
            // failure or a stop stay in the store.
            center.postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
            center.postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
            panel_->setStartEnabled(list_.canImport());
            emit importEnded();
        });
}
