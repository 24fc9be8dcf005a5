#pragma once
// The sync control of the running app: the real engines, sessions, account
// queries and screens behind SyncController, and the sign-in screen the
// settings hub opens. The note-service engine is EvernoteSync, the Drive
// engine GoogleSync on the app's own Drive client.

#include "app/sync/SyncEnvironment.h"
#include "sync/screens/EvernoteRegDlg.h"

#include <functional>

struct MainChildFactory;
class SyncSettingsHost;
class QUrl;
class QWidget;

namespace SyncApp {

SyncEnvironment environment();
// The sign-in of both services through their clients.
SignInBackend signInBackend();
// Makes SyncController the main screen's sync control.
void install(MainChildFactory& children);
// The sync control of the main screen made last, for the sync settings
// screens; null before one is made or once it is gone.
SyncSettingsHost* settingsHost();
// The hub's sign-in chooser: the real sign-in screen over `over` for a site.
void showSignIn(QWidget* over, int whichSync, std::function<void(int code, int extraInfo)> answer);
// Where the sync opens web pages (tests replace it); default: the desktop's browser.
void setUrlOpener(std::function<void(const QUrl&)> opener);

} // namespace SyncApp
