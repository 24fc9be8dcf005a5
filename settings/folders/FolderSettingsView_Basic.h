#pragma once
// The basic page of the folder settings dialog: a grouped table over
// FolderBasicModel, the title field, the pickers it pushes on the dialog's
// navigation stack, the passcode keypad for the lock switch and the delete
// question.

#include "settings/folders/FolderBasicModel.h"
#include "settings/passcode/PasscodeView.h"
#include "toolkit/controls/GroupedTable.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DecoratedTable;
class NavScreen;
class QLineEdit;

class FolderSettingsView_Basic : public QWidget, public PasscodeViewDelegate {
    Q_OBJECT
public:
    // dialog: the screen whose navigation stack the pickers are pushed on.
    FolderSettingsView_Basic(FolderSettings::FolderBasicModel& model, NavScreen* dialog, QWidget* parent = nullptr);
    ~FolderSettingsView_Basic() override;

    // Response_FolderSettingsView_Basic: 1 delete, 2 delete with notes (with
    // the folder's idx), 3 keypad shown, 4 keypad gone (with 0).
    std::function<void(int code, int info)> delegate;

    void editTitle();
    QString titleText() const;
    void reload();
    DecoratedTable* table() const { return table_; }
    QLineEdit* titleField() const { return titleField_; }
    PasscodeView* passcodeView() const { return passcodeView_; }

    // What the rows do (taps and switches), also for tests.
    void tapRow(FolderSettings::BasicRow row);
    void switchPasscode(bool on);
    void switchSync(bool on);
    void onDelete();
    // The index of a row kind in the table; invalid when not shown.
    TableIndex indexOf(FolderSettings::BasicRow row) const;

    void Response_PasscodeView(int result, int extraInfo, const QString& passcode) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showKeypad(const FolderSettings::FolderBasicModel::KeypadRequest& request);
    void askDelete();
    // Writes the passcode a keypad created here; the folder locks once it is
    // kept, and a refusal is told.
    void keepPasscode();
    void push(NavScreen* screen);
    void endTitleEditing();

    FolderSettings::FolderBasicModel& model_;
    QPointer<NavScreen> dialog_;
    DecoratedTable* table_;
    QLineEdit* titleField_;
    PasscodeView* passcodeView_ = nullptr;
    int deleteSection_ = -1;
};
