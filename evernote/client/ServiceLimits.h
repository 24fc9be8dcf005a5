#pragma once
// The service's published limits on what this program sends, met before
// sending: a name or title is cut to the longest length the service takes
// (whole characters, never inside a composed one), stripped of what its
// pattern refuses, and trimmed. Lengths count Unicode characters.

#include "evernote/client/ServiceError.h"

#include "edam/Types_types.h"

#include <QString>

namespace ServiceLimits {

// Control characters and line or paragraph separators removed, blanks
// around trimmed, then cut to maxChars characters and trimmed again.
QString fit(const QString& text, int maxChars);

// A note's title: at most 255 characters; empty stays empty (the caller
// names it).
QString noteTitle(const QString& title);
// A tag's name: at most 100 characters, without commas.
QString tagName(const QString& name);
// A notebook's whole name, marks included: at most 100 characters.
QString notebookName(const QString& name);
int notebookNameMax();

// Characters of ENML content the service takes at most.
int noteContentMax();

// The largest note (content characters plus resource bytes) and resource an
// account may send.
struct SizeLimits {
    qint64 noteSizeMax = 0;
    qint64 resourceSizeMax = 0;
};
// The free accounts' limits: for an account whose own limits are not known.
SizeLimits freeAccountLimits();
// The account's own limits (User.accountLimits; a premium account's are
// larger), the free accounts' for any the service leaves out.
SizeLimits accountLimits(const edam::User& user);

// The service's answer to a note that breaks a size limit of the account,
// given before it is sent (kind None when it fits): content too long
// (BAD_DATA_FORMAT "Note.content"), a resource or the whole note too large
// (LIMIT_REACHED "Resource.data.size", "Note.size"). Only the resources the
// note carries count.
ServiceError sizeRefusal(const edam::Note& note, const SizeLimits& limits);

} // namespace ServiceLimits
