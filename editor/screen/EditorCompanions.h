#pragma once
// The editor's companions, met through small interfaces so that their own
// screens can be plugged in: the info panel of to-dos, anniversaries and
// diary entries, the folder chooser, the share actions (mail, print), the
// photo sources and the map. The app's assembly gives the real info panels
// and folder chooser; without them the editor shows none.

#include "editor/share/ShareContent.h"
#include "model/Data_Note.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class Popover;
#include <memory>

// The info panel of a typed note. It lies above the body's first line.
class InfoPanel {
public:
    virtual ~InfoPanel() = default;
    virtual QWidget* widget() = 0;
    // Height in points: anniversary 390, diary 140, to-do 170 (90 for a to-do
    // without a date while the panel is not being edited), 0 otherwise.
    virtual int getHeight() const = 0;
    // Takes the note and redraws.
    virtual void resetUI(const Data_Note& note) = 0;
    // Redraws for the editor's own note, which the panel may edit in place.
    virtual void redraw(Data_Note& note) { resetUI(note); }
    // Opens the panel's options (anchored offset points below its top).
    virtual void showSetting(double offset) { Q_UNUSED(offset) }
    // The panel's options are open.
    virtual bool optionsShown() const { return false; }
    // The editor's edit-lock gate, asked before the panel changes the note
    // itself (the done box): false refuses (the gate told the user why).
    virtual void setChangeGate(std::function<bool()> mayChange) { Q_UNUSED(mayChange) }
};

// The height rule of the info panel.
int infoPanelHeight(const Data_Note& note, bool panelEditing);

class EditorCompanions {
public:
    virtual ~EditorCompanions() = default;
    // A panel for the note's kind (to-do, anniversary, diary). Default: none (null).
    virtual std::unique_ptr<InfoPanel> makeInfoPanel(QWidget* parent, const Data_Note& note);
    // The same for the editor's note, which the panel edits in place; answer
    // gets the panel's codes (0 done box, 1 options done, 2 changed, 3 options
    // removed, 4 the panel's options button). Default: none (null).
    virtual std::unique_ptr<InfoPanel> makeInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)> answer);
    // Mail (choice 0) or print (choice 1) of the shown note; done() hides the
    // progress. Default: the desktop's mail program and the print dialog.
    virtual void share(QWidget* editor, int choice, const ShareContent& note, std::function<void()> done);

    // The folder chooser (code 1 and the idx of another folder, 0 for the
    // marked one); returns the popover it shows. Default: none (null).
    virtual Popover* chooseFolder(QWidget* editor, const QRect& anchor, int selectedIdx,
                                  std::function<void(int code, int folderIdx)> answer);

    // ---- Pictures ----
    // A camera is there to take photos with.
    virtual bool cameraAvailable();
    // The photo library (the user's Pictures folder): done gets the chosen
    // picture, or a null image when the user cancelled.
    virtual void pickPhoto(QWidget* editor, std::function<void(const QImage&)> done);
    // The camera, full screen: done gets the photo taken, or a null image.
    virtual void takePhoto(QWidget* editor, std::function<void(const QImage&)> done);
    // The map dialog of the note, anchored at `anchor` (window coordinates):
    // mapInfo and mapFileName are the note's map, or empty for a new one.
    // answer(true, new map value) after the map picture was saved, or
    // (false, "") when the dialog closed without a new map. viewOnly: the
    // note is locked against editing; the map is shown, and moving its pin
    // or saving is refused with the lock message. Returns the popover it
    // shows. Default: no dialog (null), answered at once with false.
    virtual Popover* openMap(QWidget* editor, const QRect& anchor, const QString& mapInfo, const QString& mapFileName,
                             bool viewOnly, std::function<void(bool saved, const QString& mapInfo)> answer);
};
