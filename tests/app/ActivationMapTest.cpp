// Which desktop changes are a departure: minimised or hidden, the session
// locked. Focus going to another program is not.

#include "app/ActivationMap.h"
#include "app/SessionLockWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include "Eventually.h"

namespace {

using Step = ActivationMap::Step;
// The lists are compared as a whole, so the order of the steps is part of what is tested: a return
// undoes a departure in reverse.
const QList<Step> kLeave{Step::ResignActive, Step::EnterBackground};
const QList<Step> kReturn{Step::EnterForeground, Step::BecomeActive};

enum class In { FocusIn, FocusOut, Minimise, Restore, Lock, Unlock };

QList<Step> feed(ActivationMap& m, In in)
{
    switch (in) {
    case In::FocusIn: return m.focusChanged(true);
    case In::FocusOut: return m.focusChanged(false);
    case In::Minimise: return m.windowAway(true);
    case In::Restore: return m.windowAway(false);
    case In::Lock: return m.sessionLocked(true);
    case In::Unlock: return m.sessionLocked(false);
    }
    // Reached only by a value outside the enumeration; each named input returns above.
    return {};
}

struct Case {
    const char* name;
    QList<In> inputs;
    QList<QList<Step>> expected;   // one per input
};

} // namespace

// Runs each input sequence through one map and compares the steps after every input. In "back only
// when both ended" the minimise gives the departure, the lock adds nothing as the app is already
// away, the unlock adds nothing as the window is still minimised, and the restore gives the
// return.
TEST(ActivationMap, DesktopChangesMapToTheLifeCycle)
{
    const QList<Case> cases{
        {"launch activates once", {In::FocusIn, In::FocusOut, In::FocusIn}, {{Step::BecomeActive}, {}, {}}},
        {"clicking elsewhere is no departure",
         {In::FocusIn, In::FocusOut, In::FocusIn, In::FocusOut},
         {{Step::BecomeActive}, {}, {}, {}}},
        {"minimise and restore", {In::FocusIn, In::Minimise, In::Restore}, {{Step::BecomeActive}, kLeave, kReturn}},
        {"a second minimise report changes nothing", {In::Minimise, In::Minimise, In::Restore}, {kLeave, {}, kReturn}},
        {"session lock and unlock", {In::FocusIn, In::Lock, In::Unlock}, {{Step::BecomeActive}, kLeave, kReturn}},
        {"back only when both ended",
         {In::Minimise, In::Lock, In::Unlock, In::Restore},
         {kLeave, {}, {}, kReturn}},
        {"restored before any focus: the return is the activation",
         {In::Minimise, In::Restore, In::FocusIn},
         {kLeave, kReturn, {}}},
        {"focus while away does nothing", {In::Lock, In::FocusIn, In::FocusOut}, {kLeave, {}, {}}},
    };
    for (const Case& c : cases) {
        // Each case starts with a new map, because the answer to an input depends on those before
        // it.
        ActivationMap m;
        // Sizes are checked first, since the loop indexes both lists with the same number.
        ASSERT_EQ(c.inputs.size(), c.expected.size()) << c.name;
        for (int i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(feed(m, c.inputs[i]), c.expected[i]) << c.name << ", input " << i;
    }
}

// The screensaver's signal on the session bus reaches the watch once per change.
TEST(SessionLockWatch, FollowsTheScreensaverSignal)
{
    // This is the real session bus, so other programs listening there can receive the test's
    // signals too.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    QList<bool> seen;
    SessionLockWatch watch(nullptr, [&](bool locked) { seen << locked; });
    ASSERT_TRUE(watch.connected());
    // A failed assertion in here leaves the lambda, not the test.
    auto send = [&](const char* path, const char* iface, bool active) {
        QDBusMessage m = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(iface),
                                                    QStringLiteral("ActiveChanged"));
        m << active;
        ASSERT_TRUE(bus.send(m));
    };
    send("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", true);
    // The first change is awaited before the repeat is sent, so the repeat meets a watch that
    // already reported the lock.
    ASSERT_EVENTUALLY_EQ(seen.size(), 1);
    send("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", true);   // the same lock told twice
    send("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", false);
    ASSERT_EVENTUALLY_EQ(seen.size(), 2);
    // Had the repeated lock been passed on, the second entry would be true and this would fail.
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}
