/*
 * Fills the transfer screen's dependencies from the given store and shared helpers, then moves
 * them into a new TransportNote.
 */
#include "backup/transport/TransportScreenMaker.h"

#include "backup/transport/TransportNote.h"
#include "platform/peer/PeerDirectory.h"
#include "store/ports/BackupStore.h"
#include "toolkit/Function.h"

NavScreen* makeTransportScreen(const BackupStore& store)
{
    TransportNote::Deps deps;
    deps.store.emplace(store);
    deps.dates = &functionDates();
    // A factory: the directory is made only when this is called.
    deps.directory = [] { return std::make_unique<MdnsPeerDirectory>(); };
    deps.options.ownName = TransportController::defaultOwnName();
    return new TransportNote(std::move(deps));
}
