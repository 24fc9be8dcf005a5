#pragma once
// Service codes of a sync account, of the bookkeeping tables and of the
// "OPT_SYNCSITE" setting (0: none chosen). Stored values: never renumber.

namespace SyncSite {
enum : int { Drive = 1, NoteService = 2 };
}
