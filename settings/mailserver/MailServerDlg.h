#pragma once
// The Mail Server page: the account the forgotten-passcode mail goes out
// through (server, port, security, user name, password, sender), each row
// asking for its value, and a test mail to an address of the user's choice.
// The settings are read and written off the UI thread (MailServerSettings);
// the rows show them once read.

#include "platform/popover/NavScreen.h"
#include "settings/mailserver/MailServerSettings.h"

class GroupedTable;
class ProgressView;
class SmtpClient;
struct TableIndex;

class MailServerDlg : public NavScreen {
    Q_OBJECT
public:
    explicit MailServerDlg(QWidget* parent = nullptr);
    ~MailServerDlg() override;

    GroupedTable* table() const { return table_; }
    const MailServer::Settings& settings() const { return settings_; }
    // The settings were read (the rows show them).
    bool isRead() const { return read_; }
    bool isSendingTest() const;
    // The row of a field, and the test mail's row.
    static TableIndex rowOf(MailServer::Field field);
    static TableIndex testRow();

signals:
    // A value was stored (saved) or not taken; the rows show the settings as now stored.
    void settingSaved(bool saved);
    // The test mail ended (its alert is up).
    void testFinished(bool sent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void rowTapped(const TableIndex& index);
    void askValue(MailServer::Field field);
    void askSecurity();
    void saveValue(MailServer::Field field, const QString& typed);
    void askTestAddress();
    void sendTest(const QString& address);
    void testEnded(bool ok, const QString& error);

    GroupedTable* table_;
    ProgressView* progress_ = nullptr;
    SmtpClient* mail_ = nullptr;
    MailServer::Settings settings_;
    bool read_ = false;
    QString testAddress_;
};
