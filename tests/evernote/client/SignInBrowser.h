#pragma once
// The user's part of the web sign-in: the "browser" asks the fake service
// for its answer to the approval page and follows it back to the reply
// address, as a browser would after the user chose.

#include "FakeNoteService.h"

#include "evernote/client/BrowserOpener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

class SignInBrowser : public BrowserOpener {
public:
    // HasNoBrowser: no browser can be opened (the page is not shown).
    enum class User { Approves, ApprovesAfterAnIconRequest, Declines, SendsAForeignToken, DoesNothing, HasNoBrowser };

    SignInBrowser(FakeNoteService* service, User user) : service_(service), user_(user) {}

    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (user_ == User::HasNoBrowser)
            return false;
        if (user_ == User::DoesNothing)
            return true;
        QUrl back = service_->oauth().approve(url, user_ != User::Declines);
        if (user_ == User::SendsAForeignToken) {
            QUrlQuery q(back);
            q.removeAllQueryItems(QStringLiteral("oauth_token"));
            q.addQueryItem(QStringLiteral("oauth_token"), QStringLiteral("someone-elses-token"));
            back.setQuery(q);
        }
        if (user_ == User::ApprovesAfterAnIconRequest) {
            QUrl icon = back;
            icon.setPath(QStringLiteral("/favicon.ico"));
            icon.setQuery(QString());
            get(icon);
        }
        get(back);
        return true;
    }

    QList<QUrl> opened;

private:
    void get(const QUrl& url)
    {
        QTimer::singleShot(0, &nam_, [this, url] {
            QNetworkReply* reply = nam_.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }

    FakeNoteService* service_;
    User user_;
    QNetworkAccessManager nam_;
};
