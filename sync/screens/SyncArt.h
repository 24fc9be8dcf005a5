#pragma once
// The pictures of the sync screens, drawn here: the service buttons and
// backgrounds, the note service's logos, the check boxes of the service
// choice and its separator, and the long button stretched with 15-point caps.
// Glyphs come from the installed icon set.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class DrawnButton;
class QWidget;

namespace SyncArt {

// By the names the screens use ("btn_evernote.png", "settings_bg_google.png",
// "settings_bg_evernote_logo_china.png", "check_sub_done.png",
// "evernote_line.png"), at their size; names not drawn here go to the
// image catalog.
QImage image(const QString& name, const QSize& size = QSize());

// "btn_long.png" stretched to size with 15-point caps on every side.
QImage longButton(const QSize& size);

// The toolkit's dark button text colour.
QColor darkButtonText();

// A long button titled text in bold size pt, dark text, white title shadow.
DrawnButton* makeLongButton(const QString& text, int pt, QWidget* parent);

} // namespace SyncArt
