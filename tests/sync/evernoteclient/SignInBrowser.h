#pragma once
// The user's part of the web sign-in: the "browser" asks the fake service
// for its answer to the approval page and follows it back to the reply
// address, as a browser would after the user chose.

#include "FakeNoteService.h"

#include "sync/evernoteclient/BrowserOpener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

class SignInBrowser : public BrowserOpener {
public:
    enum class User { Approves, Declines, SendsAForeignToken, DoesNothing };

    SignInBrowser(FakeNoteService* service, User user) : service_(service), user_(user) {}

    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (user_ == User::DoesNothing)
            return true;
        QUrl back = service_->oauth().approve(url, user_ != User::Declines);
        if (user_ == User::SendsAForeignToken) {
            QUrlQuery q(back);
            q.removeAllQueryItems(QStringLiteral("oauth_token"));
            q.addQueryItem(QStringLiteral("oauth_token"), QStringLiteral("someone-elses-token"));
            back.setQuery(q);
        }
        QTimer::singleShot(0, &nam_, [this, back] {
            QNetworkReply* reply = nam_.get(QNetworkRequest(back));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
        return true;
    }

    QList<QUrl> opened;

private:
    FakeNoteService* service_;
    User user_;
    QNetworkAccessManager nam_;
};
