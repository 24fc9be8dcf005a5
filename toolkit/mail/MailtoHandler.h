#pragma once
// Whether the desktop has a program for "mailto:" links. The desktop's opener
// starts even when nothing takes the link and then fails where the program
// cannot hear it; the associations the desktop keeps (mimeapps.list, the
// desktop's own "<desktop>-mimeapps.list", defaults.list and mimeinfo.cache,
// freedesktop.org's layout) say beforehand whether an installed program
// claims the scheme.

#include <QStringList>

namespace MailtoHandler {

// configDirs: the configuration folders, most important first ($XDG_CONFIG_HOME,
// then $XDG_CONFIG_DIRS); dataDirs: the data folders likewise, each with its
// "applications" folder. desktops: the names in $XDG_CURRENT_DESKTOP.
// True when a program named for x-scheme-handler/mailto has its desktop file.
bool registered(const QStringList& configDirs, const QStringList& dataDirs, const QStringList& desktops);

// The same for this session's folders and desktop.
bool registeredOnDesktop();

} // namespace MailtoHandler
