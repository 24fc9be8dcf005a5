#pragma once
// The places a sync run's connection is lost, the same table for both
// engines: at each step of a run, before the request reaches the service or
// after the service carried it out and before its answer comes back. The
// connection then stays lost for the rest of the run.

#include <ostream>

enum class CutStep {
    SendNew,      // a note made here goes up
    SendUpdate,   // a note edited here goes up
    Fetch,        // a note new on the service comes down
};

struct ConnectionCut {
    const char* name;
    CutStep step;
    bool afterActing;   // the service carried the request out; only its answer was lost
};

inline void PrintTo(const ConnectionCut& cut, std::ostream* os) { *os << cut.name; }

inline constexpr ConnectionCut kConnectionCuts[] = {
    {"sendNewBeforeTheRequest", CutStep::SendNew, false},
    {"sendNewAfterTheServiceActed", CutStep::SendNew, true},
    {"sendUpdateBeforeTheRequest", CutStep::SendUpdate, false},
    {"sendUpdateAfterTheServiceActed", CutStep::SendUpdate, true},
    {"fetchBeforeTheRequest", CutStep::Fetch, false},
    {"fetchAfterTheServiceActed", CutStep::Fetch, true},
};

// The notes each step's run works on; the cut comes at the second of the
// notes sent, or the eighth note fetched.
inline constexpr int kNotesSent = 3;
inline constexpr int kNotesFetched = 15;
