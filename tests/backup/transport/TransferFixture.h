#pragma once
// Two transfer endpoints in one process over loopback: "Left desk" (the default scratch paths) and "Right
// desk" (a scratch folder of its own), sharing one store. Discovery is the
// fake DNS-SD network.

#include "BackupFixture.h"

#include "backup/transport/TransportController.h"
#include "platform/mdns/FakeMdns.h"
#include "platform/peer/PeerDirectory.h"
#include "toolkit/dates/FunctionDates.h"

#include <QStringList>

#include <memory>
#include <vector>

struct Endpoint {
    std::unique_ptr<TransportController> controller;
    QStringList alerts;
    QList<int> received;          // stored note idxs
    QStringList infos;            // "35_08" texts
    int sendsFinished = 0;
    QList<double> progress;
    bool overlay = false;
    QStringList overlayTexts;
    // Questions asked before a peer is accepted; answered by the test.
    std::vector<std::pair<QString, std::function<void(bool)>>> asked;

    TransferProtocol& protocol() { return controller->protocol(); }
};

class TransferTest : public BackupTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Left dials Right, Right accepts.
    void connectBoth();
    // A note with the sample's pictures; its idx.
    int sampleNote(const QString& title);

    QString rightPackage() const;
    QString rightTemp() const;

    FunctionDates dates;
    std::unique_ptr<FakeMdns> mdns;   // before the endpoints, gone after them
    Endpoint left, right;

private:
    void make(Endpoint& e, const QString& name, const TransferProtocol::Paths& paths);
};
