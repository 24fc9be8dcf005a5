#pragma once
// The transfer screen's words for what the network tells it.

#include <QString>

namespace TransferTexts {

// The question before a caller is let in: the name it gives itself (shown as
// PeerName::shown makes it), and the address it really dials from (any
// computer may take any name).
QString question(const QString& peerName, const QString& peerAddress);
// The picker's line when nearby computers cannot be looked for at all; the
// technical reason goes to the log, not to the user.
QString discoveryUnavailable();
// What the receiver is told once a note came in and was stored: its title,
// and, when it named more tags than a note takes, that it kept the first ones.
QString received(const QString& title, bool tagsCut);

} // namespace TransferTexts
