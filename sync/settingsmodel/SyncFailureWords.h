#pragma once
// What the user is told when a call to a sync service failed, by what
// happened: no connection was made or it broke ("could not reach"), the
// service refused or let expire the stored sign-in (sign in again), or the
// service answered, but not with what was asked (an HTTP error status, an
// answer that cannot be read, an error of the service's own). Only the first
// is "could not reach". Sites: 1 Drive, 2 the note service.

#include <QString>

enum class SyncFailure {
    None,
    Unreachable,
    SignInRefused,
    Answered,
};

namespace SyncFailureWords {

// The failure of a call: a refused sign-in wins over the rest.
SyncFailure of(bool failed, bool signInRefused, bool connectionFailed);
// The words for it, as the sync button's run says them; empty for None.
QString text(int site, SyncFailure failure);
// True when the way on is a new sign-in.
inline bool asksForSignIn(SyncFailure failure) { return failure == SyncFailure::SignInRefused; }

} // namespace SyncFailureWords
