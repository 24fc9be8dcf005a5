#pragma once
// The rules of the folder settings dialog, without widgets: the private copy
// of the folder, its kind, the segment on screen, the evaluation of both pages
// and what Done, Cancel and a confirmed delete write.
//
// Done writes the folder (or the defaults of the virtual folders) together
// with the calendar page's hide list, in one store transaction; a failed
// write leaves the store as it was and is reported (the dialog stays open).
// The writes run on the store's writer; their answers come back on the UI
// thread while the model lives, and the model's copy changes only then. A
// write stored after the model went still counts: All notes' and Today's
// defaults are kept and the main screen is asked to read the store again.

#include "settings/folders/FolderBasicModel.h"
#include "settings/folders/FolderCalendarModel.h"

#include <functional>
#include <memory>

class QObject;

namespace FolderSettings {

class FolderSettingModel {
public:
    // Editing: the folder is read afresh from the store by its idx (the
    // virtual folders from the settings block); when the store has no row the
    // given folder is copied. initType: the first segment, -1 the last one of a Done.
    static std::unique_ptr<FolderSettingModel> forFolder(const Data_Folder& folder, int initType,
                                                          const DeviceCalendars& calendars,
                                                          const QString& country);
    // Creating a folder.
    static std::unique_ptr<FolderSettingModel> forNewFolder(const DeviceCalendars& calendars,
                                                             const QString& country);
    ~FolderSettingModel();

    bool isEdit() const { return isEdit_; }
    FolderKind kind() const { return kind_; }
    Data_Folder& folder() { return *folder_; }
    std::shared_ptr<Data_Folder> folderPtr() const { return folder_; }
    FolderBasicModel& basic() { return *basic_; }
    // Null for mirror folders (they have no calendar page).
    FolderCalendarModel* calendar() { return calendar_.get(); }
    bool hasSegments() const { return calendar_ != nullptr; }

    int currentType() const { return currentType_; }
    // 0 basic, anything else the calendar page (mirrors stay on 0).
    void showSettingView(int segment);

    // Asks both pages every time (asking folds picker results); titleText:
    // the title field's text now.
    bool evaluate(const QString& titleText);
    bool isModified() const { return modified_; }

    struct Answer {
        int code = 0;        // 0 cancelled / nothing changed, 1 deleted, 2 saved
        int folderIdx = 0;
    };
    // nullopt: the store refused the write; nothing was changed and the
    // dialog stays open.
    using Answered = std::function<void(std::optional<Answer>)>;
    void cancel() { modified_ = false; }
    // Answers at once when nothing is to be written; otherwise once the store
    // has the write (posting "NOTI_REFRESHRECENTLIST_EVENT" after a save).
    void done(const QString& titleText, Answered answered);
    // code 1: delete the folder, 2: with its notes. A folder being created is
    // only dropped (answered at once). Any other code: nullopt at once.
    void deleteFolder(int code, Answered answered);
    // Writes asked for and not answered yet (the dialog takes no second Done
    // or delete meanwhile).
    int writesPending() const { return writesPending_; }

    // The kind bit a note type brings into the filter (0 for none).
    static int ownKindBit(int type);

private:
    FolderSettingModel(std::shared_ptr<Data_Folder> folder, bool isEdit, int currentType,
                       const DeviceCalendars& calendars, const QString& country);
    void saved(int idx, const Answered& answered);

    std::shared_ptr<Data_Folder> folder_;
    bool isEdit_;
    FolderKind kind_;
    int currentType_ = 0;
    std::unique_ptr<FolderBasicModel> basic_;
    std::unique_ptr<FolderCalendarModel> calendar_;
    bool modified_ = false;
    std::unique_ptr<QObject> context_;   // answers come back while it lives
    int writesPending_ = 0;
};

} // namespace FolderSettings
