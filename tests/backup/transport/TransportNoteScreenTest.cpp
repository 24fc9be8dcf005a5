// The transfer screen on two computers in one process (discovery faked):
// unconnected, the picker with two computers, the other side's question, the
// list with a marked note, the receiving overlay; pictures of each go to
// $VQ_TEST_OUTPUT/transport.

#include "TransferFixture.h"

#include "backup/BackupPaths.h"

#include "Eventually.h"
#include "TempHome.h"
#include "backup/transport/PeerPickerView.h"
#include "backup/transport/TransportNote.h"
#include "backup/transport/TransportNoteList.h"
#include "platform/core/Strings.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/ProgressView.h"
#include "store/ports/BackupStore.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Runs two transfer screens in one process, with discovery faked and questions answered by script,
// so that one test body plays both users. SetUp builds what the screens lean on and then the
// screens through make(); connectScreens() takes the pair from the picker through the question to
// a connection. Both screens build their store from the same gDBAccess, so a note added by a test
// can show on either side. Their names and file paths keep them apart.
class TransportNoteScreenTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        toolkit = std::make_unique<Function>();
        // A plain pointer to the fixture's own object. It is set before the first screen is made
        // and cleared in TearDown before that object is freed, so it never dangles.
        gFunction = toolkit.get();
        mdns = std::make_unique<FakeMdns>();
        left.reset(make("Left desk", TransferProtocol::defaultPaths()));
        // Right gets its own transfer file and temp folder, since two screens in one process would
        // otherwise work on the same default paths.
        right.reset(make("Right desk", {BackupPaths::scratchFolder() + "/right/VelvetQuilo_TransferNote.ql",
                                        BackupPaths::scratchFolder() + "/right/temp"}));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the screens go first, while the fake discovery and gFunction they
        // were made with still exist.
        left.reset();
        right.reset();
        mdns.reset();
        gFunction = nullptr;
        toolkit.reset();
        BackupTest::TearDown();
    }

    // Returns a shown screen that the caller owns; the callers here hand it straight to a
    // unique_ptr. The screen keeps a pointer to the fixture's dates, so it must not outlive the
    // fixture.
    TransportNote* make(const QString& name, const TransferProtocol::Paths& paths)
    {
        TransportNote::Deps deps;
        deps.store.emplace(*gDBAccess);
        deps.dates = &dates;
        deps.directory = [] { return std::make_unique<MdnsPeerDirectory>(); };
        deps.options.ownName = name;
        // Loopback keeps the traffic on this machine, and it is the address the question test
        // expects to read as the caller's.
        deps.options.listenAddress = QStringLiteral("127.0.0.1");
        deps.options.paths = paths;
        auto* screen = new TransportNote(std::move(deps));
        screen->resize(screen->contentSize());
        screen->show();
        return screen;
    }

    void png(QWidget* w, const QString& name)
    {
        // Lets posted layout and paint events run first, so that the picture shows the settled
        // state. Other pending events are delivered here too, so handlers may run inside this
        // call.
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->grab().save(testOutputDir("transport") + "/" + name + ".png"));
    }

    // Left picks Right in its picker; Right's user accepts.
    void connectScreens()
    {
        left->OnConnect();
        ASSERT_NE(left->pickerView(), nullptr);
        ASSERT_EVENTUALLY(left->pickerView()->list()->count() >= 1);
        QListWidget* list = left->pickerView()->list();
        int row = -1;
        // The row is found by its name, so the helper does not depend on the order of the list or
        // on what else is in it.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == "Right desk")
                row = i;
        ASSERT_GE(row, 0);
        emit list->itemClicked(list->item(row));
        // Both screens share one alert script; the single entry is Right's question, which arrives
        // only after the event loop has run.
        ASSERT_EVENTUALLY(alerts.count() == 1);
        alerts.answer(LocalizedString("transfer.ask.accept"));
        ASSERT_EVENTUALLY(left->controller().isConnected() && right->controller().isConnected());
    }

    std::unique_ptr<Function> toolkit;   // the sort menu's colours
    FunctionDates dates;
    ScriptedAlerts alerts;
    std::unique_ptr<FakeMdns> mdns;
    std::unique_ptr<TransportNote> left, right;
};

TEST_F(TransportNoteScreenTest, UnconnectedThePickerAndTheQuestion)
{
    EXPECT_TRUE(left->connectButton()->isVisible());
    EXPECT_TRUE(left->connectButton()->isEnabled());
    EXPECT_EQ(left->connectButton()->geometry(), QRect(85, 435, 370, 46));
    EXPECT_EQ(left->titleLabel()->geometry().topLeft(), QPoint(0, 128));
    EXPECT_EQ(left->textLabel()->geometry().topLeft(), QPoint(70, 215));
    EXPECT_EQ(left->textLabel()->text(), LocalizedString("35_03"));
    png(left.get(), "transfer-unconnected");

    // A computer of another host besides Right.
    MdnsFound kitchen;
    kitchen.name = "Kitchen iMac";
    kitchen.type = PeerDirectory::serviceType();
    kitchen.addresses = {QStringLiteral("127.0.0.1")};
    kitchen.port = 9;
    // This computer is only listed and never picked, so nothing has to answer at its address and
    // port.
    mdns->addRemote(kitchen);

    left->OnConnect();
    ASSERT_NE(left->pickerView(), nullptr);
    EXPECT_FALSE(left->connectButton()->isEnabled());
    QListWidget* list = left->pickerView()->list();
    ASSERT_EVENTUALLY(list->count() == 2);
    EXPECT_EQ(list->item(0)->text(), "Kitchen iMac");
    EXPECT_EQ(list->item(1)->text(), "Right desk");
    png(left.get(), "transfer-picker");

    emit list->itemClicked(list->item(1));
    ASSERT_EVENTUALLY(alerts.count() == 1);
    // The name the caller gives, and the address it dials from.
    EXPECT_EQ(alerts.last().title, LocalizedString("transfer.ask.titleFrom").arg("Left desk", "127.0.0.1"));
    EXPECT_EQ(left->pickerView()->statusLabel()->text(),
              LocalizedString("transfer.picker.waiting").arg("Right desk"));
    png(left.get(), "transfer-picker-waiting");
    {
        // The scripted alerts record the question, so the overlay is built here from that record
        // for the picture. The block removes it before the answer is given.
        AlertOverlay overlay(right.get(), alerts.last());
        overlay.showOverlay();
        png(right.get(), "transfer-question");
    }
    // Refused: Left stays unconnected, the picker says so and can be cancelled.
    alerts.answer(LocalizedString("transfer.ask.decline"));
    ASSERT_EVENTUALLY(left->pickerView()->statusLabel()->text()
                      == LocalizedString("transfer.picker.refused").arg("Right desk"));
    EXPECT_FALSE(left->controller().isConnected());
    EXPECT_FALSE(right->controller().isConnected());
    left->pickerView()->cancelButton()->click();
    ASSERT_EVENTUALLY(left->pickerView() == nullptr);
    EXPECT_TRUE(left->connectButton()->isVisible());
    EXPECT_TRUE(left->connectButton()->isEnabled());
}

TEST_F(TransportNoteScreenTest, TheListSendsTheMarkedNoteAndTheOtherSideShowsItReceiving)
{
    putFile("image", "img_big.jpg", testBytes(60000, 5));
    // Three notes are added but two are expected in the list: the one in this folder, which is not
    // synced, must stay out.
    const int folder = addFolder("Kept out of sync", false, /*sync=*/false);
    Data_Note hidden;
    hidden.setTitle("Not listed");
    hidden.setFolderidx(folder);
    addNote(hidden, "x");
    Data_Note plain;
    plain.setTitle("Shopping");
    plain.setRegdate(1780000000);
    addNote(plain, "milk, eggs");
    Data_Note n;
    // The ampersand must come through unchanged: the list row and Right's closing message are both
    // compared with the plain title.
    n.setTitle("Tom & Jerry");
    n.setRegdate(1780000100);
    const int idx = addNote(n, "cat and mouse");
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_big.jpg"}, idx, false));

    connectScreens();
    ASSERT_TRUE(left->listView()->isVisible());
    EXPECT_FALSE(left->connectButton()->isVisible());
    ASSERT_EVENTUALLY(left->listView()->count() == 2);
    EXPECT_EQ(left->listView()->geometry(), QRect(0, 0, 540, 478));
    EXPECT_EQ(left->sendButton()->geometry(), QRect(20, 50, 170, 44));
    EXPECT_FALSE(left->sendButton()->isEnabled());
    EXPECT_EQ(left->infoLabel()->text(), LocalizedString("35_05"));

    // Sort menu: row 1 is order 2 (creation date), row 6 descending.
    left->OnSort();
    ASSERT_NE(left->sortPopover(), nullptr);
    left->Response_PopupMenuCtrl(5, 1);
    EXPECT_EQ(left->noteList().listOrder(), 2);
    left->Response_PopupMenuCtrl(5, 6);
    EXPECT_EQ(left->noteList().listOrder2(), 1);
    left->Response_PopupMenuCtrl(5, 0);
    left->Response_PopupMenuCtrl(5, 5);
    // The rows are looked up only once the list has finished loading after the sort choices.
    ASSERT_EVENTUALLY(!left->noteList().isLoading() && left->listView()->count() == 2);

    int row = -1;
    for (int i = 0; i < left->listView()->count(); ++i)
        if (left->listView()->item(i)->text() == "Tom & Jerry")
            row = i;
    ASSERT_GE(row, 0);
    emit left->listView()->itemClicked(left->listView()->item(row));
    EXPECT_EQ(left->noteList().selectedNoteIdx(), idx);
    EXPECT_TRUE(left->sendButton()->isEnabled());
    png(left.get(), "transfer-list-selected");

    bool shotTaken = false;
    // The picture is taken from inside the signal because the progress view is hidden again once
    // the transfer is over. The flag is set before png() runs, as png() processes events and may
    // bring in further progress: if 0.4 takes the picture, a nested 0.6 finds the flag set and
    // does nothing.
    QObject::connect(&right->controller().protocol(), &TransferProtocol::progress, right.get(), [&](double f) {
        if (!shotTaken && f >= 0.3) {
            shotTaken = true;
            EXPECT_TRUE(right->progressView()->isVisible());
            png(right.get(), "transfer-receiving");
        }
    });
    left->sendButton()->click();
    ASSERT_EVENTUALLY(right->infoLabel()->text() == LocalizedString("35_08").arg("Tom & Jerry"));
    EXPECT_TRUE(shotTaken);
    ASSERT_EVENTUALLY(!left->progressView()->isVisible() && !right->progressView()->isVisible());
    EXPECT_TRUE(alerts.isEmpty());
    // The received note is in the other side's list now.
    ASSERT_EVENTUALLY(right->listView()->count() == 3);
}

TEST_F(TransportNoteScreenTest, WithoutAnMdnsDaemonThePickerSaysWhy)
{
    mdns->setDaemonRunning(false);
    // A local screen, destroyed when the test body ends and so before TearDown removes the fake
    // discovery and gFunction.
    std::unique_ptr<TransportNote> third(make("Third desk", {BackupPaths::scratchFolder() + "/third/p.ql",
                                                             BackupPaths::scratchFolder() + "/third/temp"}));
    third->OnConnect();
    ASSERT_NE(third->pickerView(), nullptr);
    // In the user's words; the daemon's own message stays in the log.
    ASSERT_EVENTUALLY(third->pickerView()->statusLabel()->text() == LocalizedString("transfer.picker.unavailable"));
    // Checked first because every string contains the empty one: with no problem text, the next
    // check would fail without any message having leaked.
    EXPECT_FALSE(third->controller().picker()->problem().isEmpty());
    EXPECT_FALSE(third->pickerView()->statusLabel()->text().contains(third->controller().picker()->problem()));
    png(third.get(), "transfer-picker-no-daemon");
    QTest::keyClick(third->pickerView(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(third->pickerView() == nullptr);
}

} // namespace
