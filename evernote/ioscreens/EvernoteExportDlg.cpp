/*
 * Fills a panel with the store's notes and sends the ticked ones to the note service as a
 * background job. Loading, ticking and sorting all change list_, and fillRows then copies it to
 * the panel, so the rows are never edited directly. The orders held in list_ are used for the
 * store read, which is why a new sort order means a new load. While runner_ is busy, row taps,
 * opening the sort menu and a second start are ignored.
 */
#include "evernote/ioscreens/EvernoteExportDlg.h"

#include "evernote/io/EvernoteExportJob.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/oneway/OneWayRunner.h"
#include "sync/settingsmodel/ExportSort.h"

#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "store/StoreRead.h"
#include "store/ports/NoteServiceStore.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/text/FunctionText.h"

EvernoteExportDlg::EvernoteExportDlg(QWidget* parent) : EvernoteExportDlg(EvernoteIoDeps::standard(), parent) {}

EvernoteExportDlg::EvernoteExportDlg(EvernoteIoDeps deps, QWidget* parent)
    : NavScreen(parent), deps_(std::move(deps))
{
    setTitle(LocalizedString(QStringLiteral("24_01")));
    setContentSize(QSize(OneWayListPanel::kWidth, OneWayListPanel::kHeight));
    panel_ = new OneWayListPanel(LocalizedString(QStringLiteral("24_02")), LocalizedString(QStringLiteral("24_03")),
                                 this);
    runner_ = new OneWayRunner(this);
    runner_->setIntervalMs(deps_.progressIntervalMs);
    connect(panel_, &OneWayListPanel::rowTapped, this, &EvernoteExportDlg::tapRow);
    connect(panel_, &OneWayListPanel::startTapped, this, &EvernoteExportDlg::startExport);
    connect(panel_, &OneWayListPanel::sortTapped, this, &EvernoteExportDlg::OnSort);
    setSortBtn(list_.listOrder);
    OnReloadList();
}

EvernoteExportDlg::~EvernoteExportDlg()
{
    // The menu inside the popover holds this screen as its delegate, so it must not outlive the
    // screen.
    if (sortPopover_)
        sortPopover_->dismiss();
}

void EvernoteExportDlg::OnReloadList()
{
    // The newest load wins; the store is read off the UI thread.
    const quint64 generation = ++loadGeneration_;
    // Each load carries the number it was started with. If loads 2 and 3 overlap and 2 answers
    // last, 2 no longer equals loadGeneration_, so its notes are dropped and listLoaded is not
    // emitted for it.
    std::function<void(QList<Data_Note>)> show = [this, generation](QList<Data_Note> notes) {
        if (generation != loadGeneration_)
            return;
        list_.setNotes(std::move(notes));
        fillRows(false);
        emit listLoaded();
    };
    // The constructor calls this method, so a direct answer would emit listLoaded before a caller
    // could connect to it. Queued on this, the answer is also discarded if the screen is destroyed
    // first.
    if (!deps_.store) {
        // No store: an empty list, answered later as a read would be.
        QMetaObject::invokeMethod(this, [show] { show({}); }, Qt::QueuedConnection);
        return;
    }
    // Both orders are copied into the closure because list_ belongs to the UI thread and may
    // change while the read runs.
    StoreRead::offUi<QList<Data_Note>>(
        this, *deps_.store,
        [order = list_.listOrder, order2 = list_.listOrder2](NoteServiceStore& store) {
            return EvernoteExportList::load(store, order, order2);
        },
        std::move(show));
}

// Rebuilds every row from list_. A tick passes true so that the user keeps their place; a fresh
// load passes false because the rows may be different ones.
void EvernoteExportDlg::fillRows(bool keepScroll)
{
    QList<OneWayRow> rows;
    for (int i = 0; i < list_.count(); ++i)
        rows.append({list_.rowImage(i), list_.note(i).title(), list_.note(i).summary(), list_.isTicked(i)});
    panel_->setRows(rows, keepScroll);
    panel_->setStartEnabled(list_.canExport() && !runner_->running());
}

void EvernoteExportDlg::tapRow(int row)
{
    if (runner_->running() || row < 0 || row >= list_.count())
        return;
    list_.flipTick(row);
    fillRows(true);
}

void EvernoteExportDlg::setSortBtn(int listOrder)
{
    panel_->setSortImage(exportSortButtonImage(listOrder));
}

void EvernoteExportDlg::OnSort()
{
    // sortPopover_ is a QPointer and turns null when the popover is deleted, so the menu can be
    // opened again without resetting it here.
    if (sortPopover_ || runner_->running())
        return;
    // Menu type 5 must match the type that Response_PopupMenuCtrl accepts.
    auto* menu = new PopupMenuCtrl(5, list_.listOrder, list_.listOrder2);
    menu->setDelegate(this);
    sortPopover_ = panel_->presentSortMenu(menu);
}

void EvernoteExportDlg::Response_PopupMenuCtrl(int menuType, int buttonIdx)
{
    // Dismissed before the checks, so an answer that is then ignored still closes the menu.
    if (sortPopover_)
        sortPopover_->dismiss();
    if (menuType != 5 || buttonIdx < 0 || buttonIdx > 6)
        return;
    // The answer depends on both current orders, so it is worked out before either one is
    // overwritten.
    const ExportSortAnswer answer = exportSortAnswer(list_.listOrder, list_.listOrder2, buttonIdx);
    list_.listOrder = answer.listOrder;
    list_.listOrder2 = answer.listOrder2;
    const QString text = LocalizedString(answer.popupKey);
    if (answer.withSortLabel)
        showPopupMessage2(QStringLiteral("%1 : %2").arg(LocalizedString(QStringLiteral("23_15")), text), this);
    else
        showPopupMessage(text, this);
    setSortBtn(list_.listOrder);
    OnReloadList();
}

void EvernoteExportDlg::startExport()
{
    if (runner_->running() || !list_.canExport())
        return;
    const OneWayTexts texts = evernoteExportTexts();
    panel_->showOverlay(OneWayOverlay::running(texts));
    panel_->setStartEnabled(false);
    // The job gets its own copies of the client maker, the store and the ticked ids, taken at the
    // start, so the worker never touches list_ or a widget. The lambda is mutable so that its copy
    // of the store can be passed on as non-const.
    runner_->start(
        [makeClient = deps_.makeClient, store = deps_.store, ticked = list_.tickedIdx()](OneWayProgress& p) mutable {
            return runWithClient(makeClient, [&](NoteServiceClient& client) {
                const FunctionText text;
                return EvernoteExport::exportNotes(*store, client, ticked, p, text);
            });
        },
        [this](double f) { panel_->setProgress(f); },
        [this, texts](const OneWayResult& r) {
            // The screen answers again at once; the words stay in the bar.
            panel_->showEnded(OneWayOverlay::ended(r, texts));
            panel_->setStartEnabled(list_.canExport());
            // One alert at most: when the quota ended the job, titles refused before that are not
            // named.
            if (r.ending == OneWayEnding::QuotaReached)
                showQuotaAlert();
            else if (!r.refusedTitles.isEmpty())
                showMessage(this, QString(), exportRefusedText(r.refusedTitles), LocalizedString(QStringLiteral("31_05")));
            emit exportEnded();
        });
}

void EvernoteExportDlg::showQuotaAlert()
{
    AlertQuestion q;
    q.title = LocalizedString(QStringLiteral("24_07"));
    q.message = LocalizedString(QStringLiteral("24_08"));
    q.buttons = {LocalizedString(QStringLiteral("24_09")), LocalizedString(QStringLiteral("31_06"))};
    q.cancelIndex = 1;
    // The callback captures a copy of openUrl instead of this, so it does not depend on the screen
    // still being there when the alert is answered.
    const auto openUrl = deps_.openUrl;
    showAlert(this, q, [openUrl](int index, const QStringList&) {
        // The account page lives on the service's own host (a setting).
        if (index == 0 && openUrl)
            openUrl(QUrl(EvernoteSession::baseUrl(ServiceConfig::evernoteHost())));
    });
}
