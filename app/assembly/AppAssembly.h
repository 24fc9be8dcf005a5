#pragma once
// The one place the app's screens are put together: main() and the
// end-to-end tests build the same app from it, so what a test drives is what
// the user runs.

struct MainChildFactory;
struct HubScreenMakers;
struct SyncTransferScreens;

// Every child of the main screen, each its real screen.
MainChildFactory assembleMainChildren();
// The screens the settings hub opens (backup, transfer, sync).
HubScreenMakers assembleHubScreens();
// The imports and exports the sync settings screens open; a maker left
// empty shows its row as not working.
SyncTransferScreens assembleSyncTransferScreens();
// Draws now, on the calling thread (any thread), the pictures of the main
// screen's first frame that the screens draw in their own code, for their
// first use on the main thread to take.
void prepareFirstFrameDrawings();
