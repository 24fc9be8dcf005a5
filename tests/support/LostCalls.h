#pragma once
// Where a call that makes or changes something on a service loses its
// connection, the same for every engine: before the request is written (the
// service never sees it), after it was written and before the answer, or in
// the middle of the answer (the service carried it out); and whether the
// network is back at once or stays down for the run.

#include "FaultRelay.h"

#include <string>

struct LostCallPlace {
    const char* name;
    FaultRelay::Cut cut;
    bool staysDown;
};

inline constexpr LostCallPlace kLostCallPlaces[] = {
    {"BeforeWrittenNetworkBack", FaultRelay::Cut::BeforeWritten, false},
    {"BeforeWrittenNetworkDown", FaultRelay::Cut::BeforeWritten, true},
    {"BeforeAnswerNetworkBack", FaultRelay::Cut::BeforeAnswer, false},
    {"BeforeAnswerNetworkDown", FaultRelay::Cut::BeforeAnswer, true},
    {"MidAnswerNetworkBack", FaultRelay::Cut::MidAnswer, false},
    {"MidAnswerNetworkDown", FaultRelay::Cut::MidAnswer, true},
};

// A row's name: the call's and the place's.
template <typename Call>
std::string lostCallName(const Call& call, const LostCallPlace& place)
{
    return std::string(call.name) + "_" + place.name;
}
