#pragma once
// FolderSettingDlg: edits one folder, the All-notes or Today defaults, or
// creates a folder; deletes a folder. A NavScreen: push it on the owner's
// NavController, or make it the root of one shown in a popover
// (presentInPopover). As root it has Cancel on the left; Done is always on the
// right.
//
// It works on a private copy of the folder. Nothing reaches the store or the
// settings block before Done or a confirmed delete, except a passcode created
// from the lock switch (kept even when the dialog is cancelled).
//
// The answer, delivered once per Done / Cancel / delete while `context` lives:
//   0 cancelled, or Done with nothing changed (index 0): the owner closes it;
//   2 saved (the folder's idx; a new folder's new idx): the owner refreshes
//     and closes it;
//   1 deleted (index 0): the dialog closes itself (popped, or its popover
//     dismissed when it is the root); the owner goes back to All notes / reloads.
// A Done or delete the store refuses shows an alert and answers nothing;
// the dialog stays open with its changes. The answer to a write comes once
// the store has it; meanwhile a second Done, a delete or Cancel is ignored.

#include "platform/popover/NavScreen.h"

#include <QPointer>

#include <functional>
#include <memory>

class Data_Folder;
class FolderSettingsView_Basic;
class FolderSettingsView_Calendar;
class LineView;
class SegmentControl;
namespace FolderSettings {
class FolderSettingModel;
}

class FolderSettingDlg : public NavScreen {
    Q_OBJECT
public:
    // Edits the folder with folder.idx() (0/-1 All notes, -2 Today, a stored
    // folder or a mirror), read afresh from the store. initType: the first
    // page (0 basic, 1 calendar), -1 the page of the last Done.
    explicit FolderSettingDlg(const Data_Folder& folder, int initType = -1, QWidget* parent = nullptr);
    // Creates a folder.
    static FolderSettingDlg* initNew(QWidget* parent = nullptr);
    ~FolderSettingDlg() override;

    // Response_FolderSettingDlg(code, folder idx); see above.
    void setDelegate(QObject* context, std::function<void(int code, int folderIdx)> answer);

    // The bar buttons (what a tap does).
    void onDone();
    void onCancel();
    void showSettingView(int segment);

    // For tests and pictures.
    FolderSettings::FolderSettingModel& model() { return *model_; }
    FolderSettingsView_Basic* viewBasic() const { return viewBasic_; }
    FolderSettingsView_Calendar* viewCalendar() const { return viewCalendar_; }
    SegmentControl* segmentSetting() const { return segment_; }
    bool isModified() const;
    // The evaluation the dialog runs whenever it comes (back) on screen.
    void evaluate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit FolderSettingDlg(std::unique_ptr<FolderSettings::FolderSettingModel> model, QWidget* parent);
    void build();
    void layoutViews();
    void answer(int code, int idx);
    void basicCallback(int code, int info);
    void closeSelf();
    void showFailure();

    static constexpr QSize kContentSize{320, 460};

    std::unique_ptr<FolderSettings::FolderSettingModel> model_;
    FolderSettingsView_Basic* viewBasic_ = nullptr;
    FolderSettingsView_Calendar* viewCalendar_ = nullptr;
    SegmentControl* segment_ = nullptr;
    QWidget* strip_ = nullptr;
    LineView* line_ = nullptr;
    bool isFirst_ = false;
    bool keypadUp_ = false;
    QPointer<QObject> context_;
    std::function<void(int, int)> answer_;
};
