/*
 * Shows the settings rows and turns a tap into a pushed screen. A tap goes from tapRow through the
 * passcode gate to act, which pushes a screen or, for the two sync rows, goes on to checkSync.
 * There the stored sign-ins must be loaded first; then the service's state decides between an
 * alert, its settings screen and the sign-in chooser, whose answer ends in chooserAnswered.
 * selectSyncSite_ carries the chosen service across that wait, because the chooser's answer
 * doesn't name it. Callbacks that can arrive late hold a QPointer to the hub and do nothing once
 * it is gone.
 */
#include "settings/hub/SetupDlg.h"

#include "calendar/reminders/ChooserScreens.h"
#include "calendar/reminders/MirrorFolderList.h"
#include "model/settingsblock/SyncSite.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "settings/hub/HubScreens.h"
#include "settings/hub/SignInCheck.h"
#include "settings/options/AboutDlg.h"
#include "settings/options/GeneralSetupDlg.h"
#include "settings/options/TaskSetupDlg.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/RecoveryAddress.h"
#include "settings/shared/PasscodeAsker.h"
#include "settings/tags/TagListDlg.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/GroupedTable.h"

#include <QDebug>
#include <QDesktopServices>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>

using HubRows::Action;

namespace {

// Owns the store's mirror-folder source for as long as the list is on screen.
class HubMirrorFolderList : public Reminders::EditEventFolderListDlg {
public:
    // The base is constructed before source_, so it takes the raw pointer while the parameter
    // still owns the object. Moving the unique_ptr afterwards changes the owner but not the
    // address, and the base's pointer stays valid.
    explicit HubMirrorFolderList(std::unique_ptr<Reminders::MirrorFolderSource> source)
        : Reminders::EditEventFolderListDlg(source.get()), source_(std::move(source))
    {
    }

private:
    std::unique_ptr<Reminders::MirrorFolderSource> source_;
};

} // namespace

SetupDlg::SetupDlg(std::function<void(int, int)> respond, SetupDlgEnv env, QWidget* parent)
    : NavScreen(parent), respond_(std::move(respond)), env_(std::move(env)), table_(new GroupedTable(this))
{
    // After these two blocks env_.passcode and env_.screens are non-null, which tapRow, act,
    // checkSync and chooserAnswered rely on without testing. Objects handed in stay the caller's
    // and must outlive the hub; the fallbacks are kept in the own… members.
    if (!env_.passcode) {
        ownPasscode_ = std::make_unique<KeypadPasscodeAsker>();
        env_.passcode = ownPasscode_.get();
    }
    if (!env_.screens) {
        ownScreens_ = makePlaceholderHubScreens();
        env_.screens = ownScreens_.get();
    }
    setTitle(LocalizedString(QStringLiteral("07_01")));
    setContentSize(QSize(540, 576));
    setRightItem(BarItem::closingDone([this] { doneSetting(); }));
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { tapRow(i.section, i.row); });
    // Coming back from a pushed screen rebuilds the rows, since that screen may have changed the
    // passcode setting shown as a detail here.
    connect(this, &NavScreen::shownAgain, this, [this] { viewWillAppear(); });
    reload();
}

SetupDlg::~SetupDlg() = default;

// Rebuilds the whole table from HubRows::sections() in the same order, so a tapped section and row
// index the same list in tapRow. Nothing is cached between calls; the passcode detail and the
// sign-in notes are worked out anew.
void SetupDlg::reload()
{
    // gFunction may be null, in which case a fixed dark grey is used for the titles.
    const QColor color = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    QList<TableSection> out;
    for (const HubRows::Section& s : HubRows::sections()) {
        TableSection section;
        section.header = s.header;
        for (const HubRows::Row& r : s.rows) {
            TableRow row;
            row.picture = ImageCatalog::image(r.icon);
            row.title = r.title;
            row.titleFont = FunctionAppearance::defaultBoldFontWithSize(15);
            row.titleColor = color;
            row.detailFont = FunctionAppearance::defaultFontWithSize(15);
            if (r.action == Action::Passcode)
                row.detail = LocalizedString(HubRows::passcodeValueKey(gSettings.OPT_PASSCODELOCK));
            // A service this copy has no sign-in for says so on its row.
            if ((r.action == Action::NoteSync || r.action == Action::DriveSync)
                && !SignInCheck::configured(r.action == Action::DriveSync ? 1 : 2))
                row.detail = LocalizedString(QStringLiteral("hub_signin_not_set_up"));
            row.accessory = r.disclosure ? TableRow::Accessory::Disclosure : TableRow::Accessory::None;
            row.height = HubRows::kRowHeight;
            section.rows << row;
        }
        out << section;
    }
    table_->setSections(out);
}

void SetupDlg::viewWillAppear() { reload(); }

// Reports 0, 0 to the owner. The hub doesn't close itself; that is left to whoever receives the
// answer.
void SetupDlg::doneSetting()
{
    if (respond_)
        respond_(0, 0);
}

void SetupDlg::Response_AboutDlg(int code, int info)
{
    if (respond_)
        respond_(code, info);
}

// Opens a row at once or after the passcode. The position is checked against the current sections,
// so an index outside them is ignored instead of reading past the list.
void SetupDlg::tapRow(int section, int row)
{
    const QList<HubRows::Section> sections = HubRows::sections();
    if (section < 0 || section >= sections.size() || row < 0 || row >= sections[section].rows.size())
        return;
    const HubRows::Row r = sections[section].rows[row];
    if (r.action == Action::NoteSync)
        selectSyncSite_ = SyncSite::NoteService;
    else if (r.action == Action::DriveSync)
        selectSyncSite_ = SyncSite::Drive;
    // The gate depends on the action and on two stored settings, the passcode lock and the
    // transfer lock, read at the time of the tap so that a change made in a pushed screen counts
    // at once.
    if (HubRows::gate(r.action, gSettings.OPT_PASSCODELOCK, gSettings.OPT_LOCKTRANSFER) == HubRows::Gate::Open) {
        act(r.action);
        return;
    }
    QPointer<SetupDlg> self(this);
    // The row's extraInfo travels through the asker and comes back with the answer, where
    // actionOfExtraInfo turns it into an action again. Only result 1 opens anything; other results
    // leave the hub as it is.
    env_.passcode->ask(this, r.extraInfo, 2, true, [self](int result, int extraInfo) {
        if (self && result == 1) {
            const Action a = HubRows::actionOfExtraInfo(extraInfo);
            // Passcode settings reached past the gate go through the recovery-address step first,
            // whereas act pushes them directly for the case where the gate was open.
            if (a == Action::Passcode)
                self->openPasscodeSettings();
            else
                self->act(a);
        }
    });
    table_->verticalScrollBar()->setValue(0);
}

// The settings are pushed from a continuation, not from here, so they appear when the
// recovery-address step calls it. With askRecoveryAddress set, that function decides whether and
// when this happens.
void SetupDlg::openPasscodeSettings()
{
    QPointer<SetupDlg> self(this);
    auto open = [self] {
        if (self)
            self->push(new PasscodeSetupDlg);
    };
    if (env_.askRecoveryAddress)
        env_.askRecoveryAddress(open);
    else
        RecoveryAddress::askBeforePasscodeSettings(this, open);
}

void SetupDlg::act(Action action)
{
    switch (action) {
    case Action::About:
        // The about screen's code and info go through Response_AboutDlg to the hub's owner, so an
        // answer there can have the owner act on the whole hub.
        push(new AboutDlg([this](int code, int info) { Response_AboutDlg(code, info); }));
        break;
    case Action::General: push(new GeneralSetupDlg); break;
    case Action::Passcode: push(new PasscodeSetupDlg); break;   // no passcode yet: straight in
    case Action::Todo: push(new TaskSetupDlg); break;
    case Action::Calendars: push(new HubMirrorFolderList(Reminders::makeStoreMirrorFolderSource())); break;
    case Action::Tags: push(new TagListDlg); break;
    case Action::NoteSync: checkSync(SyncSite::NoteService); break;
    case Action::DriveSync: checkSync(SyncSite::Drive); break;
    case Action::Transfer: push(env_.screens->transport()); break;
    case Action::FileBackup: push(env_.screens->fileBackup()); break;
    case Action::WifiBackup: push(env_.screens->localBackup()); break;
    }
}

// Decides what a sync row does from the service's sign-in state. It may run twice for one tap: the
// first run finds the secrets not loaded and queues itself with the same site, the second does the
// work.
void SetupDlg::checkSync(int site)
{
    // Set before any early return, because chooserAnswered later reads it to know which service
    // the answer belongs to.
    selectSyncSite_ = site;
    // The stored sign-ins are read from the keychain in the background: the
    // row answers once they are known, and nothing waits meanwhile.
    if (!SecretStore::shared()->loaded()) {
        QPointer<SetupDlg> self(this);
        SecretStore::shared()->whenLoaded(this, [self, site] {
            if (self)
                self->checkSync(site);
        });
        return;
    }
    const SignInCheck::State state = site == SyncSite::Drive ? SignInCheck::drive() : SignInCheck::noteService();
    switch (state) {
    case SignInCheck::State::Missing: {
        const QString service = LocalizedString(site == SyncSite::Drive ? QStringLiteral("07_10") : QStringLiteral("07_10_e"));
        // The user reads what is missing in plain words; the settings names
        // go to the log for whoever sets this copy up.
        qInfo().noquote() << "Sign-in not set up, missing:" << SignInCheck::missingSettings(site);
        showMessage(this, {}, LocalizedString(QStringLiteral("hub_signin_missing")).arg(service),
                    LocalizedString(QStringLiteral("31_05")));
        break;
    }
    case SignInCheck::State::SignedIn:
        // 2 tells the screen that the account was already signed in; chooserAnswered passes 1
        // after a fresh sign-in.
        push(site == SyncSite::Drive ? env_.screens->driveSync(2) : env_.screens->noteServiceSync(2));
        break;
    case SignInCheck::State::NeedsSignIn: {
        QPointer<SetupDlg> self(this);
        env_.screens->signInChooser(this, site, [self](int code, int extraInfo) {
            if (self)
                self->chooserAnswered(code, extraInfo);
        });
        break;
    }
    }
}

// Acts on codes 1 and 2; a cancel, 3, falls through and leaves the hub showing. For example, code
// 2 with extraInfo 2 on the note service opens the China host's page, while on Drive extraInfo is
// not looked at.
void SetupDlg::chooserAnswered(int code, int extraInfo)
{
    if (code == 1) {
        push(selectSyncSite_ == SyncSite::Drive ? env_.screens->driveSync(1) : env_.screens->noteServiceSync(1));
    } else if (code == 2) {
        QUrl page;
        if (selectSyncSite_ == SyncSite::Drive)
            page = QUrl(QStringLiteral("https://drive.google.com/"));
        else
            page = QUrl(QStringLiteral("https://%1/")
                            .arg(extraInfo == 2 ? ServiceConfig::evernoteChinaHost() : ServiceConfig::evernoteHost()));
        if (env_.openUrl)
            env_.openUrl(page);
        else
            QDesktopServices::openUrl(page);
    }
}

// Takes responsibility for the screen. A null one is ignored, and when the hub sits in no
// navigation controller the screen is deleted later, as nothing else would own it.
void SetupDlg::push(NavScreen* screen)
{
    if (!screen)
        return;
    if (NavController* nav = navController())
        nav->push(screen, true);
    else
        screen->deleteLater();
}

void SetupDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}
