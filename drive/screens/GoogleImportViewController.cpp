/*
 * Lists the documents of the signed-in Drive and imports the ticked ones as notes. The constructor
 * starts the listing; its pages fill two stores side by side, list_ for order and ticks and files_
 * for the full DriveFile of each id. When the listing ends, changeListOrder sorts list_ and
 * fillList copies it to the panel. startImport turns the ticks back into files through files_ and
 * hands them to OneWayRunner, whose end arrives in finished.
 */
#include "drive/screens/GoogleImportViewController.h"

#include "drive/oneway/DriveDocumentListing.h"
#include "drive/oneway/DriveOneWayRun.h"
#include "drive/oneway/DriveOneWayTexts.h"
#include "drive/screens/DriveScreenParts.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "store/ports/DriveStore.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/oneway/OneWayRunner.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/dates/FunctionDates.h"

#include <QListWidget>

namespace {

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

// Keeps what the list needs of a file. The viewing time goes from milliseconds to seconds with its
// fraction, so 1500 ms becomes 1.5; an invalid date becomes 0, which fillList shows as an empty
// detail line.
DriveImportList::Document documentOf(const DriveFile& f)
{
    DriveImportList::Document d;
    d.id = f.id;
    d.title = f.title;
    d.lastViewedByMe = f.lastViewedByMeDate.isValid() ? f.lastViewedByMeDate.toMSecsSinceEpoch() / 1000.0 : 0;
    d.trashed = f.trashed;
    return d;
}

} // namespace

// Both the panel and the runner must exist before the listing starts, as its callbacks write to
// the panel and selectRow asks the runner.
GoogleImportViewController::GoogleImportViewController(Deps deps, QWidget* parent)
    : NavScreen(parent), deps_(std::move(deps))
{
    setTitle(L("25_07"));
    setContentSize(QSize(OneWayListPanel::kWidth, OneWayListPanel::kHeight));
    DriveScreenParts::paintWhite(this);

    texts_ = DriveScreenParts::overlayTexts(QStringLiteral("26_10"), QStringLiteral("26_12"), QStringLiteral("26_11"));

    panel_ = new OneWayListPanel(L("25_08"), L("25_09"), this);
    connect(panel_, &OneWayListPanel::rowTapped, this, &GoogleImportViewController::selectRow);
    connect(panel_, &OneWayListPanel::startTapped, this, &GoogleImportViewController::startImport);
    connect(panel_, &OneWayListPanel::sortTapped, this, &GoogleImportViewController::OnSort);
    panel_->setStartEnabled(false);
    setSortBtn(list_.listOrder());
    runner_ = new OneWayRunner(this);

    if (!authenticate()) {
        // Not signed in: say so rather than leave a spinning overlay.
        panel_->showSignInFailed(texts_);
        return;
    }
    // Shown before the listing begins, so that the listing's end replaces this overlay however
    // early it comes.
    panel_->showOverlay(OneWayOverlay::loading(texts_));
    loadDocFileList();
}

GoogleImportViewController::~GoogleImportViewController()
{
    // The QPointer is null once the popover has been deleted, so this reaches a living one or does
    // nothing.
    if (popover_)
        popover_->dismiss();
}

QListWidget* GoogleImportViewController::listView() const { return panel_->listView(); }
DrawnButton* GoogleImportViewController::downloadButton() const { return panel_->startButton(); }
DrawnButton* GoogleImportViewController::sortButton() const { return panel_->sortButton(); }
ProgressView* GoogleImportViewController::progressView() const { return panel_->progressView(); }

// Stores the service that loadDocFileList and startImport use; null means no listing is started.
bool GoogleImportViewController::authenticate()
{
    driveService_ = DriveScreenParts::signedInService(deps_);
    return driveService_ != nullptr;
}

void GoogleImportViewController::loadDocFileList()
{
    // Both are emptied together, because startImport looks up the ids of list_ in files_.
    list_.clear();
    files_.clear();
    DriveDocumentListing::listAll(
        driveService_, this,
        [this](const QList<DriveFile>& page) {
            // A page is gathered here without touching the panel; the rows are built once, after
            // the last page. An id that comes again replaces its earlier entry in files_.
            std::vector<DriveImportList::Document> docs;
            for (const DriveFile& f : page) {
                files_.insert(f.id, f);
                docs.push_back(documentOf(f));
            }
            list_.addPage(docs);
        },
        [this](const DriveError& error) {
            // On an error listLoaded_ stays false and the pages received so far are not turned
            // into rows. The overlay takes its text from the key chosen for this error.
            if (error) {
                texts_.listingFailed = DriveDocumentListing::failureKey(error);
                panel_->showOverlay(OneWayOverlay::listingFailed(texts_));
                return;
            }
            listLoaded_ = true;
            panel_->showOverlay(OneWayOverlay::hidden());
            // Applies the present order to the complete list, which also builds the first rows.
            changeListOrder(list_.listOrder());
        });
}

// The documents are reordered in memory with no new request to Drive. The rows move, so the scroll
// position is not kept.
void GoogleImportViewController::changeListOrder(int order)
{
    list_.changeListOrder(order);
    fillList(false);
}

void GoogleImportViewController::fillList(bool keepScroll)
{
    const FunctionDates dates;
    QList<OneWayRow> rows;
    const auto& docs = list_.fileList();
    for (int i = 0; i < int(docs.size()); ++i) {
        // A time of 0 stands for no valid viewing date and gives an empty detail instead of a date
        // in 1970.
        const double viewed = docs[size_t(i)].lastViewedByMe;
        rows.append({QStringLiteral("list.png"), docs[size_t(i)].title,
                     viewed > 0 ? dates.getDateStr(viewed, false, 1) : QString(), list_.isTicked(i)});
    }
    panel_->setRows(rows, keepScroll);
    // With no ticks there is nothing to import, so the button goes off again when the last tick is
    // removed.
    panel_->setStartEnabled(list_.tickedCount() > 0);
}

void GoogleImportViewController::selectRow(int row)
{
    // Ticks stay fixed during an import. The row is checked against fileList(), whose order the
    // panel's rows share.
    if (runner_->running() || row < 0 || row >= int(list_.fileList().size()))
        return;
    list_.flipTick(row);
    fillList(true);
}

void GoogleImportViewController::OnSort()
{
    // A menu that is still open is not doubled.
    if (popover_)
        return;
    // The list order serves directly as the menu's marked row here. The 3 is the type that
    // Response_PopupMenuCtrl expects back.
    auto* menu = new PopupMenuCtrl(3, list_.listOrder(), -1);
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { Response_PopupMenuCtrl(type, row); });
    popover_ = panel_->presentSortMenu(menu);
}

void GoogleImportViewController::Response_PopupMenuCtrl(int menuType, int row)
{
    // The answer is worked out before anything changes; one that is not handled, or that belongs
    // to another menu, leaves popover, button and list as they were.
    const SortMenuAnswer answer = DriveImportList::sortMenuAnswer(list_.listOrder(), row);
    if (!answer.handled || menuType != 3)
        return;
    if (popover_)
        popover_->dismiss();
    // An answer without a popup key changes the order with no message.
    if (!answer.popupKey.isEmpty())
        showPopupMessage2(QStringLiteral("%1 : %2").arg(L("23_15"), LocalizedString(answer.popupKey)), this);
    setSortBtn(answer.order);
    changeListOrder(answer.order);
}

// An order without a picture keeps the button's present one.
void GoogleImportViewController::setSortBtn(int order)
{
    const QString picture = DriveImportList::sortButtonImage(order);
    if (!picture.isEmpty())
        panel_->setSortImage(picture);
}

void GoogleImportViewController::startImport()
{
    if (runner_->running())
        return;
    // list_ holds reduced documents, while the import takes whole DriveFile objects, so each
    // ticked id is looked up in files_. Both were filled from the same pages.
    QList<DriveFile> ticked;
    for (const DriveImportList::Document& d : list_.tickedDocuments())
        ticked << files_.value(d.id);
    DriveClient* service = driveService_;
    const QString help = deps_.helpAddress;
    // Store, files and help address are captured by value, so the job does not depend on the
    // screen's members while it runs.
    const bool started = runner_->start(
        [store = *deps_.store, service, ticked, help](OneWayProgress& p) mutable {
            return DriveOneWayRun::importDocuments(store, service, ticked, help, p);
        },
        [this](double f) { panel_->setProgress(f); },
        [this](const OneWayResult& r) { finished(r); });
    if (started)
        panel_->showOverlay(OneWayOverlay::running(texts_));
}

void GoogleImportViewController::finished(const OneWayResult& result)
{
    panel_->showOverlay(OneWayOverlay::ended(result, texts_));
    // Counts what was imported, not how the run ended: a run that fails after 3 of 5 documents
    // still announces its 3 notes.
    if (result.done > 0) {
        // The new notes show, and reach the chosen service with the next automatic sync.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
    }
    if (result.ending == OneWayEnding::Failed)
        showErrorAlert(result.errorText);
}

void GoogleImportViewController::showErrorAlert(const QString& errorText)
{
    AlertQuestion q;
    q.title = QStringLiteral("Error from Google Docs");
    // The service's own words come first; without them the message is built from two general texts
    // and one with the help address.
    q.message = !errorText.isEmpty()
        ? errorText
        : QStringLiteral("%1\n\n%2\n\n%3")
              .arg(L("18_02"), L("18_03"), DriveOneWayTexts::serviceErrorText(deps_.helpAddress));
    q.buttons = {L("31_05"), QStringLiteral("More Info")};
    q.cancelIndex = 0;
    // The alert's answer may come after the screen has been deleted; the QPointer then turns null
    // and the answer is dropped.
    QPointer<GoogleImportViewController> self(this);
    showAlert(this, q, [self](int index, const QStringList&) {
        // Index 1 is "More Info", the second button; it does nothing when no openHelp was given.
        if (index == 1 && self && self->deps_.openHelp)
            self->deps_.openHelp(self);
    });
}
