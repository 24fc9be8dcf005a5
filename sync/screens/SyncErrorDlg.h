#pragma once
// The sync error screen: the errors of the last failed sync as a list (a
// text browser: no scripts, no links followed), "try again", and for errors
// that name failed notes or folders of a note-service run, a report to the
// support mailbox. The report goes by the SMTP account of the settings as
// "note.zip"; without an account or a support address the zip is saved in
// Documents, the screen says where, and a mailto: link opens the desktop's
// mail program without the attachment.

#include "sync/SyncError.h"
#include "sync/SyncErrorList.h"

#include "platform/popover/NavScreen.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class DrawnButton;
class QTextBrowser;

struct ErrorReportSender {
    // The support mailbox; empty: none set.
    std::function<QString()> supportAddress;
    // True when a mail account is set up.
    std::function<bool()> canMail;
    // Mails the zip's bytes as "note.zip"; done(ok, error) on the main thread while context lives.
    std::function<void(const QString& to, const QString& subject, const QString& body, const QByteArray& zip,
                       QObject* context, std::function<void(bool, QString)> done)>
        mail;
    std::function<void(const QUrl&)> openUrl;

    // The settings' SMTP account and support address, the desktop's mail program.
    static ErrorReportSender fromSettings();
};

class SyncErrorDlg : public NavScreen {
    Q_OBJECT
public:
    // site: "OPT_SYNCSITE" now. answer(1): try again.
    SyncErrorDlg(const QList<std::shared_ptr<SyncErrorList>>& lists, int site, ErrorReportSender sender,
                 std::function<void(int code)> answer);

    QTextBrowser* webView() const { return webView_; }
    DrawnButton* retryButton() const { return retry_; }
    DrawnButton* sendButton() const { return send_; }   // null without report errors
    const QList<SyncError>& sendErrorArray() const { return sendErrorArray_; }
    QString html() const { return html_; }

    void onRetry();
    void onDone();
    // Asks first; the second button sends.
    void OnErrorSend();
    void send();

    // Where the report zip is made.
    static QString reportZipPath();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void close(int code);
    void finishWithoutMail(const QString& zipPath);

    ErrorReportSender sender_;
    std::function<void(int)> answer_;
    QList<SyncError> sendErrorArray_;
    QString html_;
    QTextBrowser* webView_ = nullptr;
    DrawnButton* retry_ = nullptr;
    DrawnButton* send_ = nullptr;
    bool sending_ = false;
};

SyncErrorDlg* showSyncErrorDlg(QWidget* over, const QList<std::shared_ptr<SyncErrorList>>& lists, int site,
                               std::function<void(int code)> answer);
