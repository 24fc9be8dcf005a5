#pragma once
// The transfer screen: unconnected it explains itself and offers Connect
// (the picker); connected it lists the notes to send, with a sort menu and a
// Send button, and shows a progress overlay while a note goes out or comes
// in. Thin: the session and the transfer are TransportController's, the list
// is TransportNoteList's; this class shows them.

#include "backup/transport/TransportController.h"
#include "backup/transport/PeerPickerView.h"
#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DrawnButton;
class ProgressView;
class QLabel;
class QListWidget;
class TransportNoteList;

class TransportNote : public NavScreen {
    Q_OBJECT
public:
    struct Deps {
        std::optional<BackupStore> store;
        const FunctionDates* dates = nullptr;
        // The directory that announces this computer and finds the others.
        std::function<std::unique_ptr<PeerDirectory>()> directory;
        TransportController::Options options;
    };

    explicit TransportNote(Deps deps, QWidget* parent = nullptr);
    ~TransportNote() override;

    TransportController& controller() { return *controller_; }
    TransportNoteList& noteList() { return *list_; }

    // Widgets, for tests.
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* textLabel() const { return textLabel_; }
    DrawnButton* connectButton() const { return connectButton_; }
    QListWidget* listView() const { return listView_; }
    QLabel* infoLabel() const { return infoLabel_; }
    DrawnButton* sendButton() const { return sendButton_; }
    DrawnButton* sortButton() const { return sortButton_; }
    ProgressView* progressView() const { return progress_; }
    PeerPickerView* pickerView() const { return pickerView_; }
    Popover* sortPopover() const { return sortPopover_; }

    // The actions behind the buttons.
    void OnConnect();
    void OnSend();
    void OnSort();
    void Response_PopupMenuCtrl(int menuType, int row);
    // Marks a row of the list as the note to send.
    void selectRow(int row);

private:
    void buildUnconnected();
    void buildConnected();
    void setTransportUI(bool connected);
    void fillList();
    void setSortBtn(int listOrder);
    void closePicker();
    void showAlertText(const QString& text);

    std::unique_ptr<TransportController> controller_;
    TransportNoteList* list_;
    QLabel* picture_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
    DrawnButton* connectButton_ = nullptr;
    QListWidget* listView_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    DrawnButton* sendButton_ = nullptr;
    DrawnButton* sortButton_ = nullptr;
    ProgressView* progress_ = nullptr;
    QPointer<PeerPickerView> pickerView_;
    QPointer<Popover> sortPopover_;
};
