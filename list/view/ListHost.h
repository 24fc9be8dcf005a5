#pragma once
// What the list panel needs of the main screen that owns it. The main screen
// implements it (tests use a fake); the list never reaches the main screen
// any other way. Calls into the list go the other way: ListView::changeFolder,
// rotateScreen, the keyboard notices, selectNoteWithIdx, ...

#include "model/Data_Note.h"

#include <QRect>

#include <optional>

class ListHost {
public:
    virtual ~ListHost() = default;

    // The list's report codes: 0 open a note (info idx, info2 1.0 with its
    // option panel), 3 folder settings saved (info folder idx), 4 new note
    // (info folder idx, info2 chosen day in seconds or 0, info3 kind),
    // 7 folder deleted, 8 selection reset, 12 a load's whole list is shown
    // (ListPanelAdapter reports it from listShown()); other codes come from
    // the table, edit mode, drag and quick entry.
    virtual void listResponse(int code, int info, double info2, double info3) = 0;

    // The process-wide current-folder variable (the folder panel's add menu reads it).
    virtual void setCurrentFolderIdx(int idx) = 0;
    // The process-wide "notes changed" flag the editor reports on closing.
    virtual void setNoteDataChanged(bool changed) = 0;
    // The count of notes without a folder, kept by the main screen.
    virtual int noFolderNoteCount() const = 0;

    // Calendar events and reminders in the list, and the menu of kinds of the
    // add button: built by their own screens; the main screen forwards them.
    // anchor: the tapped row in the list's coordinates (empty: none).
    virtual void openEvent(const Data_Note& item, const QRect& anchor) { (void)item, (void)anchor; }
    virtual void openReminder(const Data_Note& item, const QRect& anchor) { (void)item, (void)anchor; }
    virtual void addEvent(std::optional<double> day) { (void)day; }
    virtual void addReminder(std::optional<double> day) { (void)day; }
    virtual void refuseCalendarChange() {}
    virtual void showKindMenu() {}
    virtual void openFolderSettings(int folderIdx) { (void)folderIdx; }
    // A drag report for the folder panel (info 0 moving, 1 dropped, 2 left,
    // 3 the list stored a change to a note of that folder, 0 for several
    // folders: the panel counts them again); the answer: over a target / taken.
    virtual bool dragInfo(int noteIdx, int folderIdx, int info, double x, double y)
    {
        (void)noteIdx, (void)folderIdx, (void)info, (void)x, (void)y;
        return false;
    }
};
