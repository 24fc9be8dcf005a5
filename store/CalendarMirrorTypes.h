#pragma once
// What the store's declarations need of the device calendar store: its value
// types and a forward declaration of the store class (users of the stores
// include platform/calendarstore/EventStore.h themselves).

#include "platform/calendarstore/CalendarTypes.h"

namespace CalendarStore {
class EventStore;
}
