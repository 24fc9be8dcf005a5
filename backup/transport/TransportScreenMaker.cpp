#include "backup/transport/TransportScreenMaker.h"

#include "backup/transport/TransportNote.h"
#include "platform/peer/PeerDirectory.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"

NavScreen* makeTransportScreen()
{
    static const FunctionDates fallbackDates;
    TransportNote::Deps deps;
    deps.store = gDBAccess;
    deps.dates = gFunction ? static_cast<const FunctionDates*>(gFunction) : &fallbackDates;
    deps.directory = [] { return std::make_unique<MdnsPeerDirectory>(); };
    deps.options.ownName = TransportController::defaultOwnName();
    return new TransportNote(std::move(deps));
}
