#pragma once
// The sync rows' sign-in checks. The client ids and keys come from the
// services settings (ServiceConfig); without them no sign-in can work, so the
// hub says what is missing instead of opening a sign-in.

#include <QString>

namespace SignInCheck {

enum class State { Missing, SignedIn, NeedsSignIn };

// Sets up the shared Drive session with the configured client and asks it.
State drive();
// Sets up the note service's shared session with its host and consumer key.
State noteService();
// True when the service's client id and secret (or key and secret) are set.
bool configured(int service);   // 1 drive, 2 note service
// The settings names of what is missing, for the log ("google/client_id").
QString missingSettings(int service);   // 1 drive, 2 note service

} // namespace SignInCheck
