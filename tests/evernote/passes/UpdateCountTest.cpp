// The update count followed through the run's own uploads: consecutive
// numbers move it on; a gap (changes from elsewhere) holds it and asks for a
// further run, and nothing moves it after that.
#include "evernote/engine/EvernoteSync.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CountCase {
    std::vector<int> answers;
    int count;
    bool furtherRun;
};

TEST(UpdateCount, FollowsOnlyAnUnbrokenRun)
{
    const CountCase cases[] = {
        {{101, 102, 103}, 103, false},
        {{101, 105}, 101, true},
        {{101, 105, 106, 107}, 101, true},
        {{102}, 100, true},
        {{}, 100, false},
    };
    for (const CountCase& c : cases) {
        EvernoteSync engine;
        engine.syncuserinfo.setLastupdatecount(100);
        for (int usn : c.answers)
            engine.sendChangesUpdateCountProcess(usn);
        EXPECT_EQ(engine.syncuserinfo.lastupdatecount(), c.count) << c.answers.size();
        EXPECT_EQ(engine.bRestartIncremetalSync.load(), c.furtherRun) << c.answers.size();
    }
}

} // namespace
