#pragma once
// The passcode settings screen: a header with the on/off button and the status
// line, then the change row, the start and transfer lock switches, the
// recovery address row and the row of the Mail Server page (saying when mail
// is not set up). Passcode entry runs through a keypad over the screen;
// its answers and the switches store the lock in the settings block and the
// settings file at once; a change the file refused is undone and told.

#include "platform/popover/NavScreen.h"
#include "settings/passcode/PasscodeView.h"

#include <QPointer>

class GroupedTable;
class QLabel;
class QPushButton;
struct TableIndex;

class PasscodeSetupDlg : public NavScreen, public PasscodeViewDelegate {
    Q_OBJECT
public:
    explicit PasscodeSetupDlg(QWidget* parent = nullptr);

    // Sets the address flag from the user defaults and rebuilds the rows.
    void viewWillAppear();
    void changePasscodeStatus(bool on);
    void turnPasscode();          // the header button
    void changePasscode();
    void switchStartup(bool on);
    void switchTransfer(bool on);
    // The Mail Server page, pushed on this screen's stack.
    void openMailServer();
    static TableIndex mailRow();
    // Whether mail is set up, once read.
    bool mailKnown() const { return mailKnown_; }

    void Response_PasscodeView(int result, int extraInfo, const QString& passcode) override;

    bool passcodeStatus() const { return psasscodeStatus_; }
    bool sendPasscode() const { return sendPasscode_; }
    GroupedTable* table() const { return table_; }
    QPushButton* mainButton() const { return mainBtn_; }
    QLabel* mainLabel() const { return mainLabel_; }
    PasscodeView* passcodeView() const { return passcodeView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader();
    void reloadTable();
    void openKeypad(int mode);
    void rowTapped(const TableIndex& index);
    void switchToggled(const TableIndex& index, bool on);
    void askAddress();
    // Writes the passcode and both locks of gSettings to the settings file
    // now (off the UI thread). A write the file refused puts all three back
    // to what the file holds, shows them, and tells notKeptKey's text.
    void keepLocks(const char* notKeptKey);

    QWidget* myHeaderView_;
    QPushButton* mainBtn_ = nullptr;
    QLabel* mainLabel_ = nullptr;
    GroupedTable* table_;
    bool psasscodeStatus_ = false;
    bool sendPasscode_ = false;
    bool mailKnown_ = false;
    bool mailSetUp_ = false;
    QString mailHost_;
    QPointer<PasscodeView> passcodeView_;
};
