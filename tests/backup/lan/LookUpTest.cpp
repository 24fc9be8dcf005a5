// The address look-up runs off the UI thread: its answer reaches a screen
// that still lives, never one closed while it ran.

#include "backup/lan/LanAddress.h"

#include "ReceiverGoneCheck.h"

#include <gtest/gtest.h>

TEST(LanAddressLookUp, NoAnswerReachesAScreenClosedWhileItRuns)
{
    expectNoAnswerAfterTheReceiverGoes([](QObject* c, std::function<void()> w, std::function<void()> d) {
        LanAddress::setLookupForTests([w] {
            w();
            return QStringLiteral("10.0.0.2");
        });
        LanAddress::lookUp(c, [d](const QString& address) {
            if (address == QLatin1String("10.0.0.2"))
                d();
        });
    });
    LanAddress::setLookupForTests({});
}
