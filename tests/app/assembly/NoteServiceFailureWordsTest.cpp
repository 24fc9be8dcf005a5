// What the user reads when a call to the note service fails, in the assembled
// app against the fake service on 127.0.0.1, pressed on the window as a user
// does: the sign-in refused (INVALID_AUTH) or expired (AUTH_EXPIRED), the
// service down (the connection dropped and kept lost), or an HTTP 500 answer,
// each met by the settings screen opening, its Export and Import, a sync from
// the panel's button and from the screen's Sync row, and an automatic sync.
// "Could not reach" is said only when no connection held; a refused sign-in
// asks for a new one; the settings screen never stays open blank.

#include "Eventually.h"
#include "FakeNoteService.h"
#include "ListFixture.h"
#include "ServiceSignIn.h"

#include "app/assembly/AppAssembly.h"
#include "app/sync/SyncController.h"
#include "evernote/ioscreens/EvernoteExportDlg.h"
#include "evernote/ioscreens/EvernoteImportDlg.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "sync/SyncErrorList.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/screens/EvernoteRegDlg.h"
#include "sync/settingsscreens/SyncSettingsScreen.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

using Fault = FakeNoteService::Fault;

enum class Failure { InvalidAuth, AuthExpired, ServiceDown, Http500 };
enum class Action { OpenScreen, Export, Import, SyncFromPanel, SyncFromScreen, AutomaticSync };

struct Row {
    Failure failure;
    Action action;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    static const char* failures[] = {"InvalidAuth", "AuthExpired", "ServiceDown", "Http500"};
    static const char* actions[] = {"OpenScreen", "Export", "Import", "SyncFromPanel", "SyncFromScreen", "AutomaticSync"};
    return std::string(failures[int(info.param.failure)]) + actions[int(info.param.action)];
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Failure f : {Failure::InvalidAuth, Failure::AuthExpired, Failure::ServiceDown, Failure::Http500})
        for (Action a : {Action::OpenScreen, Action::Export, Action::Import, Action::SyncFromPanel,
                         Action::SyncFromScreen, Action::AutomaticSync})
            out.push_back({f, a});
    return out;
}

QString key(const char* k) { return LocalizedString(QString::fromLatin1(k)); }

FakeNoteService::FaultPlan planOf(Failure f)
{
    FakeNoteService::FaultPlan p;
    switch (f) {
    case Failure::InvalidAuth:
        p.fault = Fault::UserException;
        p.code = 8;
        p.parameter = "authenticationToken";
        break;
    case Failure::AuthExpired:
        p.fault = Fault::UserException;
        p.code = 9;
        p.parameter = "authenticationToken";
        break;
    case Failure::ServiceDown:
        p.fault = Fault::DropConnection;
        p.staysDown = true;
        break;
    case Failure::Http500:
        p.fault = Fault::HttpStatus;
        p.code = 500;
        break;
    }
    return p;
}

bool refused(Failure f) { return f == Failure::InvalidAuth || f == Failure::AuthExpired; }

// The words a sync and the settings screen say for the failure.
QString syncWords(Failure f)
{
    if (refused(f))
        return key("sync_signin_expired").arg(key("07_10_e"));
    return f == Failure::ServiceDown ? key("18_03_e") : key("104_40");
}

class NoteServiceFailureWords : public ListTest::ListFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ViewAnimation::setEnabled(false);
        DelayedCall::dropAll();
        // The hub slides its pages in, as in the app: a read that fails while
        // the page still slides must close it all the same.
        gSettings.animateTransitions = true;
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("quilo-user"), true));
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::chooseForSync(QStringLiteral("quilo-user|us")));
        {
            std::lock_guard<std::mutex> lock(service.account().mutex());
            edam::Notebook nb;
            nb.__set_name("Notes");
            nb.__set_defaultNotebook(true);
            service.account().createNotebook(nb);
        }
        root = std::make_unique<QWidget>();
        root->resize(1024, 768);
        main = new MainView(assembleMainChildren(), InterfaceOrientation::LandscapeRight, root.get());
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        main->OnInitFolderItem();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (main) {
            if (SyncControl* s = main->syncControl())
                s->terminateSync();
        }
        root.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        NetworkReachable::setProbeForTesting({});
        for (const char* name : {"VQ_EVERNOTE_HOST", "VQ_EVERNOTE_CONSUMER_KEY", "VQ_EVERNOTE_CONSUMER_SECRET"})
            qunsetenv(name);
        EvernoteSession::resetShared();
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }

    FolderView* panel() const { return dynamic_cast<FolderView*>(main->folderPanel()); }
    // A press where the point of w is on the window, as the window system gives it.
    void press(QWidget* w, const QPoint& at)
    {
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, w->mapTo(root.get(), at));
        QCoreApplication::processEvents();
    }
    void press(QWidget* w) { press(w, w->rect().center()); }
    // A table row pressed where it shows, the table turned by the wheel until it does.
    void pressRow(GroupedTable* table, TableIndex index)
    {
        QWidget* port = table->viewport();
        for (int i = 0; i < 10 && table->rowRect(index).bottom() > port->height(); ++i) {
            QWheelEvent e(QPointF(port->rect().center()), QPointF(port->mapToGlobal(port->rect().center())), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(port, &e);
            QCoreApplication::processEvents();
        }
        press(port, table->rowRect(index).center());
    }
    NavController* sheet() const
    {
        auto* hub = root->findChild<SetupDlg*>();
        return hub ? hub->navController() : nullptr;
    }
    // The settings button, then the hub's note-service row: the sheet's stack.
    NavController* openSettingsScreen()
    {
        press(panel()->setupButton());
        if (!QTest::qWaitFor([&] { return sheet() != nullptr; }, 10000))
            return nullptr;
        const QList<HubRows::Section> sections = HubRows::sections();
        for (int s = 0; s < sections.size(); ++s)
            for (int r = 0; r < sections[s].rows.size(); ++r)
                if (sections[s].rows[r].action == HubRows::Action::NoteSync)
                    pressRow(qobject_cast<SetupDlg*>(sheet()->root())->table(), {s, r});
        return sheet();
    }
    // The settings screen opened and its account read.
    EvernoteSyncDlg* openedScreen()
    {
        NavController* nav = openSettingsScreen();
        if (!nav)
            return nullptr;
        EvernoteSyncDlg* s = nullptr;
        const bool read = QTest::qWaitFor(
            [&] {
                s = qobject_cast<EvernoteSyncDlg*>(nav->top());
                return s && s->session().account().present && !nav->isAnimating();
            },
            20000);
        return read ? s : nullptr;
    }
    bool syncing() const { return main->syncControl()->evernoteSyncNow(); }
    SyncController* controller() const { return dynamic_cast<SyncController*>(main->syncControl()); }
    // The titles and details of the error screen's entries.
    QStringList errorWords() const
    {
        QStringList out;
        for (const auto& list : controller()->syncErrorLists()) {
            if (list->generalList)
                for (const SyncError& e : *list->generalList)
                    out << e.itemTitle << e.errorDetail;
            for (const auto* entries : {&list->notebookList, &list->noteList})
                if (*entries)
                    for (const SyncError& e : **entries)
                        out << e.itemTitle << e.errorDetail;
        }
        return out;
    }
    static QString overlayText(OneWayListPanel* p) { return p->progressView()->infoLabel()->text(); }
    // An export's closing words: in the bar, nothing left drawn over the list.
    static QString endedText(OneWayListPanel* p)
    {
        return p->progressView()->isVisible() ? QStringLiteral("(the overlay still covers the list)")
                                              : p->barLabel()->text();
    }

    // A sync pressed by the user ends: refused sign-in opens the sign-in
    // screen saying so, anything else says what happened in an alert.
    void expectUserSyncWords(ScriptedAlerts& alerts, Failure f)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                DelayedCall::advance(0.05);
                const bool told = refused(f) ? root->findChild<EvernoteRegDlg*>() != nullptr : alerts.count() > 0;
                return told && !syncing();
            },
            60000));
        if (f != Failure::ServiceDown)
            for (const AlertQuestion& q : alerts.history())
                EXPECT_NE(q.message, key("18_03_e")) << "no \"could not reach\" unless the connection failed";
        if (refused(f)) {
            EXPECT_EQ(root->findChild<EvernoteRegDlg*>()->notice(), syncWords(f));
        } else {
            ASSERT_GE(alerts.count(), 1);
            EXPECT_EQ(alerts.last().message, syncWords(f));
        }
        EXPECT_TRUE(panel()->getSyncButtonStatus()) << "the error mark leads to the error screen";
    }

    FakeNoteService service;
    std::unique_ptr<QWidget> root;
    MainView* main = nullptr;
};

} // namespace

TEST_P(NoteServiceFailureWords, SayWhatHappenedAndLeaveAWayOut)
{
    const Row row = GetParam();
    const Failure f = row.failure;
    ScriptedAlerts alerts;
    switch (row.action) {
    case Action::OpenScreen: {
        service.injectFault("getUser", 1, planOf(f));
        NavController* nav = openSettingsScreen();
        ASSERT_TRUE(nav);
        // Closed, saying why: never left open blank.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.count() > 0 && qobject_cast<SetupDlg*>(nav->top()); }, 20000))
            << "the screen closes";
        EXPECT_FALSE(root->findChild<EvernoteSyncDlg*>() && root->findChild<EvernoteSyncDlg*>()->isVisible());
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().message, syncWords(f));
        // A refused sign-in is let go: the row now leads to a new sign-in.
        EXPECT_EQ(EvernoteSession::sharedSession()->isAuthenticated(), !refused(f));
        break;
    }
    case Action::Export: {
        addNote({.title = QStringLiteral("From here"), .text = QStringLiteral("local text")});
        EvernoteSyncDlg* s = openedScreen();
        ASSERT_TRUE(s);
        service.injectFault("listNotebooks", 1, planOf(f));
        pressRow(s->table(), {4, 0});
        // The note's row is pressed where it shows once the screen has slid
        // in: while it slides, the row is still off the window's edge.
        NavController* nav = s->navController();
        EvernoteExportDlg* e = nullptr;
        QListWidgetItem* item = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                e = qobject_cast<EvernoteExportDlg*>(nav->top());
                if (!e || nav->isAnimating())
                    return false;
                const QList<QListWidgetItem*> found =
                    e->panel()->listView()->findItems(QStringLiteral("From here"), Qt::MatchExactly);
                item = found.isEmpty() ? nullptr : found.first();
                return item != nullptr;
            },
            20000));
        bool ended = false;
        QObject::connect(e, &EvernoteExportDlg::exportEnded, [&] { ended = true; });
        QListWidget* list = e->panel()->listView();
        list->scrollToItem(item);
        press(list->viewport(), list->visualItemRect(item).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return e->panel()->startButton()->isEnabled(); }, 5000));
        press(e->panel()->startButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
        const QString expected = refused(f) ? key("30_08_e")
                                            : key("24_05") + "\n" + key(f == Failure::ServiceDown ? "18_03_e" : "104_40");
        EXPECT_EQ(endedText(e->panel()), expected);
        EXPECT_TRUE(e->panel()->startButton()->isEnabled()) << "the ticked note may be sent again";
        break;
    }
    case Action::Import: {
        EvernoteSyncDlg* s = openedScreen();
        ASSERT_TRUE(s);
        service.injectFault("findNotesMetadata", 1, planOf(f));
        pressRow(s->table(), {4, 1});
        EvernoteImportDlg* i = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (i = qobject_cast<EvernoteImportDlg*>(s->navController()->top())) && i->listed(); }, 30000));
        EXPECT_EQ(overlayText(i->panel()), refused(f) ? key("30_08_e") : key("ow_listing_failed"));
        break;
    }
    case Action::SyncFromPanel:
        service.injectFault("getSyncState", 1, planOf(f));
        press(panel()->syncButton());
        ASSERT_NO_FATAL_FAILURE(expectUserSyncWords(alerts, f));
        break;
    case Action::SyncFromScreen: {
        EvernoteSyncDlg* s = openedScreen();
        ASSERT_TRUE(s);
        service.injectFault("getSyncState", 1, planOf(f));
        pressRow(s->table(), {1, 0});
        ASSERT_NO_FATAL_FAILURE(expectUserSyncWords(alerts, f));
        break;
    }
    case Action::AutomaticSync: {
        gSettings.OPT_AUTOSYNC = true;
        gSettings.userStartedSync = false;
        service.injectFault("getSyncState", 1, planOf(f));
        main->syncControl()->OnPerformAutoSyncEvent();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                DelayedCall::advance(5);
                return service.callCount("getSyncState") >= 1 && !syncing();
            },
            60000));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(alerts.count(), 0) << "an automatic sync asks nothing";
        const QStringList words = errorWords();
        if (f == Failure::ServiceDown) {
            // Unreachable now, tried again later: nothing is marked.
            EXPECT_FALSE(panel()->getSyncButtonStatus());
            break;
        }
        EXPECT_TRUE(panel()->getSyncButtonStatus()) << "the error mark leads to the error screen";
        EXPECT_FALSE(words.contains(key("18_03_e"))) << words.join(" | ").toStdString();
        if (refused(f)) {
            // The engine's own entry names the refused sign-in; none of ours beside it.
            EXPECT_TRUE(words.contains(key("30_08_e")) && words.contains(key("106_19"))) << words.join(" | ").toStdString();
            EXPECT_FALSE(words.contains(key("19_02"))) << words.join(" | ").toStdString();
        } else
            EXPECT_TRUE(words.contains(key("104_40"))) << words.join(" | ").toStdString();
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NoteServiceFailureWords, ::testing::ValuesIn(rows()), rowName);
