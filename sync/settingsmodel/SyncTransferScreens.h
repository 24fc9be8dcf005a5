#pragma once
// The one-way imports and exports the two sync settings screens open. The
// app's assembly fills each maker; the settings screens push what a maker
// returns and show a row whose maker is empty as not working (dimmed).

#include <functional>

class NavScreen;

struct SyncTransferScreens {
    std::function<NavScreen*()> evernoteImport;
    std::function<NavScreen*()> evernoteExport;
    std::function<NavScreen*()> driveImport;
    std::function<NavScreen*()> driveExport;
};
