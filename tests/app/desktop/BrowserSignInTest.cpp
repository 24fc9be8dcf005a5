// The Drive sign-in pressed on the window, against the fake's authorisation
// page on 127.0.0.1, with the desktop's browser played by the test: a
// browser that cannot be opened (at once, or a moment after it was asked)
// is said at once with the address to open by hand, and the sign-in goes on
// waiting for it; a browser that opens shows the screen waiting, and Sign in
// shows the page again.

#include "AppFixture.h"
#include "DriveTestSupport.h"
#include "Eventually.h"
#include "FakeDrive.h"

#include "platform/core/DesktopBrowser.h"
#include "platform/core/Strings.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/SecretStore.h"
#include "settings/hub/SetupDlg.h"
#include "sync/screens/EvernoteRegDlg.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

enum class Browser { Fails, FailsAMomentLater, Opens };

class BrowserSignIn : public AppFixture {
protected:
    void SetUp() override
    {
        // The app's Drive settings on the fake, not signed in, in place
        // before the app starts: they are environment variables, and adding
        // one while the app's threads read the environment (the time zone,
        // at each date they format) can pull the list from under them.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        ASSERT_TRUE(drive.running());
        ASSERT_TRUE(signInAppTo(drive, QStringLiteral("person@example.test")));
        GoogleSession::sharedSession()->logout();
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        DesktopBrowser::setOpener([this](const QUrl& url, QObject* context, DesktopBrowser::Answer answer) {
            opened << url;
            if (browser == Browser::Fails)
                answer(false);
            else if (browser == Browser::FailsAMomentLater)
                giveUp = [context = QPointer<QObject>(context), answer] {
                    if (context)
                        answer(false);
                };
            else
                answer(true);
        });
    }
    void TearDown() override
    {
        DesktopBrowser::setOpener({});
        AppFixture::TearDown();
        clearAppDriveSettings();
        GoogleSession::resetShared();
        SecretStore::setShared(nullptr);
    }

    // The settings hub's Drive row pressed on the window (the hub opened
    // first when it is not up), and the sign-in screen it brings.
    EvernoteRegDlg* pressDriveRow()
    {
        auto* hub = qobject_cast<SetupDlg*>(sheetStack() ? sheetStack()->root() : nullptr);
        if (!hub) {
            if (!pressHubRow(HubRows::Action::DriveSync))
                return nullptr;
        } else {
            const auto [section, row] = hubRow(HubRows::Action::DriveSync);
            GroupedTable* table = hub->table();
            for (int i = 0; i < 10 && table->rowRect({section, row}).bottom() > table->viewport()->height(); ++i)
                wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              table->viewport()->mapTo(top(), table->rowRect({section, row}).center()));
            QCoreApplication::processEvents();
        }
        EvernoteRegDlg* dlg = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (dlg = top()->findChild<EvernoteRegDlg*>()) != nullptr && dlg->isVisible(); }, kEventuallyMs);
        return shown ? dlg : nullptr;
    }

    // The user's browser: the authorisation page, then its redirect back to
    // the sign-in's address on 127.0.0.1.
    void browse(const QUrl& url)
    {
        QNetworkRequest page(url);
        page.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nam.get(page);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl to(QString::fromUtf8(reply->rawHeader("Location")));
            if (!to.isValid())
                return;
            QNetworkReply* back = nam.get(QNetworkRequest(to));
            QObject::connect(back, &QNetworkReply::finished, back, &QObject::deleteLater);
        });
    }

    // What the screen shows in words: its visible labels and text boxes.
    static QStringList shownTexts(QWidget* screen)
    {
        QStringList out;
        for (QLabel* l : screen->findChildren<QLabel*>())
            if (l->isVisibleTo(screen->window()) && !l->text().isEmpty())
                out << l->text();
        for (QTextEdit* t : screen->findChildren<QTextEdit*>())
            if (t->isVisibleTo(screen->window()) && !t->toPlainText().isEmpty())
                out << t->toPlainText();
        return out;
    }
    // The text box that shows an address of the fake's authorisation page; null when none.
    QTextEdit* addressBox(QWidget* screen) const
    {
        for (QTextEdit* t : screen->findChildren<QTextEdit*>())
            if (t->isVisibleTo(screen->window()) && t->toPlainText().startsWith(drive.baseUrl() + QStringLiteral("/o/oauth2/auth?")))
                return t;
        return nullptr;
    }

    static QString said(const char* key) { return LocalizedString(QString::fromLatin1(key)).arg(LocalizedString(QStringLiteral("07_10"))); }

    FakeDrive drive;
    QNetworkAccessManager nam;
    Browser browser = Browser::Opens;
    QList<QUrl> opened;
    // The browser that fails a moment later gives up when the test says:
    // once the screen has shown what it waits for, however slow the machine.
    std::function<void()> giveUp;
};

using BrowserSignInTurned = InBothOrientations<BrowserSignIn>;

} // namespace

TEST_P(BrowserSignInTurned, TheScreenSaysWhatTheSignInWaitsForAndGivesTheAddressWhenNoBrowserOpens)
{
    struct Case {
        const char* name;
        Browser browser;
    };
    // The last case signs in through the address opened by hand.
    const Case cases[] = {{"browser-opens", Browser::Opens},
                          {"no-browser-later", Browser::FailsAMomentLater},
                          {"no-browser", Browser::Fails}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser = c.browser;
        opened.clear();
        QPointer<EvernoteRegDlg> dlg = pressDriveRow();
        ASSERT_TRUE(dlg);
        auto* signIn = qobject_cast<DrawnButton*>(dlg->viewWithTag(1));
        ASSERT_NE(signIn, nullptr);
        const QString waiting = said("signin_waiting");
        const QString noBrowser = said("signin_no_browser");
        EXPECT_FALSE(shownTexts(dlg).contains(waiting)) << "nothing runs yet";

        tap(signIn);
        // At once, without waiting: what the sign-in waits for, and the
        // address of its page.
        QStringList shown = shownTexts(dlg);
        EXPECT_TRUE(shown.contains(c.browser == Browser::Fails ? noBrowser : waiting)) << shown.join(" | ").toStdString();
        QTextEdit* box = addressBox(dlg);
        ASSERT_NE(box, nullptr) << "the address shows";
        ASSERT_EQ(opened.size(), 1);
        const QUrl page = opened.first();
        const QString address = page.toString(QUrl::FullyEncoded);
        EXPECT_EQ(box->toPlainText(), address);
        if (c.browser == Browser::FailsAMomentLater) {
            ASSERT_TRUE(giveUp);
            std::exchange(giveUp, {})();
            ASSERT_EVENTUALLY(shownTexts(dlg).contains(noBrowser));
            EXPECT_FALSE(shownTexts(dlg).contains(waiting));
            EXPECT_EQ(addressBox(dlg), box);
        }
        shot(QStringLiteral("browser-sign-in-%1").arg(QString::fromLatin1(c.name)));

        if (c.browser == Browser::Opens) {
            // Sign in shows the same page again, and the screen keeps waiting.
            EXPECT_TRUE(signIn->isEnabled());
            EXPECT_EQ(signIn->text(), LocalizedString(QStringLiteral("signin_show_again")));
            tap(signIn);
            EXPECT_EQ(opened, (QList<QUrl>{page, page}));
            EXPECT_TRUE(shownTexts(dlg).contains(waiting));
            EXPECT_FALSE(dlg->viewWithTag(2)->isEnabled());
            pressEscape();
            ASSERT_EVENTUALLY(!dlg);
            continue;
        }
        // Nothing to show the page in again: Sign in is off, and the
        // address is taken from the screen as text.
        EXPECT_FALSE(signIn->isEnabled());
        EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        tap(box->viewport());
        QTest::keyClick(top()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(top()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
        if (c.browser == Browser::FailsAMomentLater) {
            pressEscape();
            ASSERT_EVENTUALLY(!dlg);
            continue;
        }
        // The sign-in still waits: the address opened by hand signs in.
        browse(QUrl::fromEncoded(QGuiApplication::clipboard()->text().toUtf8()));
        ASSERT_EVENTUALLY(!dlg);
        EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
        EXPECT_EQ(drive.verifiedCodeExchanges(), 1);
    }
}

VQ_IN_BOTH_ORIENTATIONS(BrowserSignInTurned);
