#pragma once
// What the note-service import and export screens are given: how they reach
// the service (the shared session's sign-in unless a test hands a client to
// its fake service) and how the export opens a web page.

#include "evernote/client/NoteServiceClient.h"
#include "store/ports/NoteServiceStore.h"
#include "sync/oneway/OneWayOverlay.h"

#include <QUrl>

#include <functional>
#include <optional>

struct EvernoteIoDeps {
    // A client of the signed-in account; nothing when no sign-in is stored.
    std::function<std::optional<NoteServiceClient>()> makeClient;
    // Opens an address in the desktop's browser.
    std::function<void(const QUrl&)> openUrl;
    // The store the import writes and the export reads.
    std::optional<NoteServiceStore> store;
    // The progress timer's period (tests shorten it).
    int progressIntervalMs = 1000;

    // The shared store, the shared session's client and the desktop browser.
    static EvernoteIoDeps standard();
};

// A one-way job run with a client of makeClient; a sign-in failure when none
// can be made. Runs on the job's thread.
OneWayResult runWithClient(const std::function<std::optional<NoteServiceClient>()>& makeClient,
                           const std::function<OneWayResult(NoteServiceClient&)>& job);

// The overlay texts of the two screens.
OneWayTexts evernoteImportTexts();
OneWayTexts evernoteExportTexts();

// The message that names the notes the service refused while the rest were
// exported: one quoted title each.
QString exportRefusedText(const QStringList& titles);
