#include "TransferFixture.h"

#include "Eventually.h"
#include "backup/BackupPaths.h"
#include "platform/core/DelayedCall.h"
#include "store/ports/BackupStore.h"

void TransferTest::SetUp()
{
    BackupTest::SetUp();
    mdns = std::make_unique<FakeMdns>();
    make(left, QStringLiteral("Left desk"), TransferProtocol::defaultPaths());
    make(right, QStringLiteral("Right desk"), {rightPackage(), rightTemp()});
}

void TransferTest::TearDown()
{
    left.controller.reset();
    right.controller.reset();
    mdns.reset();
    DelayedCall::dropAll();
    BackupTest::TearDown();
}

QString TransferTest::rightPackage() const
{
    return BackupPaths::scratchFolder() + QStringLiteral("/right/VelvetQuilo_TransferNote.ql");
}

QString TransferTest::rightTemp() const { return BackupPaths::scratchFolder() + QStringLiteral("/right/temp"); }

void TransferTest::make(Endpoint& e, const QString& name, const TransferProtocol::Paths& paths)
{
    TransportController::Options options;
    options.ownName = name;
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.paths = paths;
    e.controller = std::make_unique<TransportController>(BackupStore(*gDBAccess), dates, std::make_unique<MdnsPeerDirectory>(),
                                                         options);
    Endpoint* ep = &e;
    e.controller->setAsker([ep](const QString& peer, const QString&, QObject*, std::function<void(bool)> answer) {
        ep->asked.emplace_back(peer, std::move(answer));
    });
    TransferProtocol* p = &e.protocol();
    QObject::connect(p, &TransferProtocol::alert, [ep](const QString& t) { ep->alerts << t; });
    QObject::connect(p, &TransferProtocol::noteReceived, [ep](int idx, const QString& info) {
        ep->received << idx;
        ep->infos << info;
    });
    QObject::connect(p, &TransferProtocol::sendFinished, [ep] { ++ep->sendsFinished; });
    QObject::connect(p, &TransferProtocol::progress, [ep](double f) { ep->progress << f; });
    QObject::connect(p, &TransferProtocol::overlayShown, [ep](const QString& t) {
        ep->overlay = true;
        ep->overlayTexts << t;
    });
    QObject::connect(p, &TransferProtocol::overlayHidden, [ep] { ep->overlay = false; });
    ASSERT_TRUE(e.controller->open());
}

void TransferTest::connectBoth()
{
    PeerPicker* picker = left.controller->startConnection();
    ASSERT_NE(picker, nullptr);
    ASSERT_EVENTUALLY(picker->peers().size() == 1);
    EXPECT_EQ(picker->peers()[0].name, "Right desk");
    ASSERT_TRUE(picker->choose(0));
    ASSERT_EVENTUALLY(right.asked.size() == 1);
    EXPECT_EQ(right.asked[0].first, "Left desk");
    right.asked[0].second(true);
    ASSERT_EVENTUALLY(left.controller->isConnected() && right.controller->isConnected());
    EXPECT_EQ(left.controller->peerName(), "Right desk");
    EXPECT_EQ(right.controller->peerName(), "Left desk");
}

int TransferTest::sampleNote(const QString& title)
{
    putFile("image", "img_T.jpg", testBytes(20000, 1));
    putFile("draw", "draw_T.jpg", testBytes(3000, 2));
    putFile("map", "map_T.jpg", testBytes(1500, 3));
    Data_Note n;
    n.setTitle(title);
    n.setSettitle(1);
    n.setRegdate(1770000000.0);
    n.setHtml(0x1 | 0x10 | 0x100);
    n.setTags("00000|R&D|00000|a<b");
    const int idx = addNote(n, QString::fromUtf8("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 text"));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_T.jpg"}, idx, false));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"draw_T.jpg"}, idx, false));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1.5|2.5|Here & <there>|map_T.jpg", idx, false));
    return idx;
}
