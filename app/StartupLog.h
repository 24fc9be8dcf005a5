#pragma once
// Start-up timing under the "vq.startup" log category, off unless asked for
// (QT_LOGGING_RULES="vq.startup.info=true"): each launch step and the first
// paint of the visible main screen, in ms since the program was loaded.

#include <QLoggingCategory>
#include <QString>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace StartupLog {

// "step <name> at <ms> ms".
void step(const QString& name);

// Logs "first paint of the main screen at <ms> ms" once, on the first paint
// of w that the user can see (w visible, alpha above 0).
void watchFirstPaint(QWidget* w);

} // namespace StartupLog
