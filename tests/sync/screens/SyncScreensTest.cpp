/*
 * Puts the sync chooser, the sign-in screen and the error screen in a bare window over a test
 * store and checks their layout, texts and answers. The outside world is replaced by functions set
 * on SignInBackend and ErrorReportSender, so a test decides what a sign-in or a mail program
 * replies. Answers come back through callbacks that append to local lists, which the tests then
 * compare. Screens may be deleted later than the call that closes them, so several tests run the
 * pending Qt events before they look again or present the next screen. The error report is also
 * checked as a zip archive read back from disk.
 */
#include "Eventually.h"
#include "StoreTestSupport.h"

#include "sync/screens/EvernoteRegDlg.h"
#include "sync/screens/FormSheet.h"
#include "sync/screens/SelectDefaultSyncView.h"
#include "sync/screens/SyncErrorDlg.h"
#include "sync/screens/SyncErrorReport.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/text/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTextBrowser>
#include <QUrlQuery>

namespace {

// Saves a picture of the widget for a person to look at; nothing is compared with it. A failed
// save does fail the test.
void png(QWidget* w, const QString& name)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(QColor(70, 62, 56));
    QPainter p(&img);
    // DrawChildren without the window background flag keeps the fill colour visible wherever the
    // widget paints nothing itself.
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter must let go of the image before it is saved.
    p.end();
    const QString file = testOutputDir(QStringLiteral("sync")) + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(img.save(file)) << file.toStdString();
}

// Adds the shared store, the global function object and an empty parent window to the store
// fixture. The window owns the screens presented in it.
class SyncScreensTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        // Made once and left in place, so later tests in the same process reuse it.
        if (!gFunction)
            gFunction = new Function;
        // With animations off, geometry and opacity have their final values as soon as a screen is
        // presented. The switch is global, so TearDown turns it on again.
        ViewAnimation::setEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(768, 1024);
    }
    // Undoes SetUp in reverse. The window and its screens go first, and the events they leave
    // behind run while the store fixture still stands.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        ViewAnimation::setEnabled(true);
        StoreTest::TearDown();
    }

    // Stores a note in folder 1 and returns its idx, or -1 if the store did not take it.
    int addNote(const QString& title, const QString& text)
    {
        Data_Note n;
        n.setFolderidx(1);
        n.setTitle(title);
        n.setRegdate(1781000000.0);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        return stored ? stored->idx() : -1;
    }

    // A note-service list with a failed note (idx) and a general error.
    static std::shared_ptr<SyncErrorList> noteServiceList(int noteIdx, const QString& title)
    {
        auto list = std::make_shared<EvernoteErrorList>();
        list->addError(110, 0, QStringLiteral("sign in again"), QString());
        // Set between the first and second error, so the general sign-in error is added before the
        // list carries the note's idx.
        list->idx = noteIdx;
        list->addError(104, 5, QStringLiteral("refused <b>bold</b>"), title);
        list->addError(100, 3, QStringLiteral("tag failed"), QStringLiteral("a tag"));
        return list;
    }
    // One error without a note idx, so the error screen offers no send button for it.
    static std::shared_ptr<SyncErrorList> driveList()
    {
        auto list = std::make_shared<GoogleErrorList>();
        list->addError(104, 500, QStringLiteral("server error"), QStringLiteral("Drive note"));
        return list;
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

// ---------------------------------------------------------------- chooser

TEST_F(SyncScreensTest, ChooserLaysItsPartsOutAroundTheCentreAndAnswers)
{
    // Both orientations use the same offsets from the centre; only the window size changes.
    struct Case {
        bool portrait;
        QSize size;
        const char* name;
    };
    for (const Case& c : {Case{true, {768, 1024}, "chooser-portrait"}, Case{false, {1024, 768}, "chooser-landscape"}}) {
        SCOPED_TRACE(c.name);
        window->resize(c.size);
        QList<int> answers;
        SelectDefaultSyncView* v = SelectDefaultSyncView::present(window.get(), c.portrait, [&](int a) { answers << a; });
        // The picture is 293 high, so its top lies 146 above the middle. Portrait gives cx = 384
        // and top = 512 - 146 = 366, landscape cx = 512 and top = 384 - 146 = 238.
        const int cx = c.size.width() / 2, top = c.size.height() / 2 - 146;
        EXPECT_EQ(v->geometry(), QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(v->bgImageView()->geometry(), QRect(cx - 159, top, 318, 293));
        EXPECT_EQ(v->lebelTitle()->geometry(), QRect(0, top + 34, c.size.width(), 20));
        EXPECT_EQ(v->btnEvernote()->geometry(), QRect(cx - 130, top + 70, 260, 60));
        EXPECT_EQ(v->btnGoogle()->geometry(), QRect(cx - 130, top + 140, 260, 60));
        EXPECT_EQ(v->btnCancel()->geometry(), QRect(cx - 130, top + 218, 260, 40));
        EXPECT_DOUBLE_EQ(ViewAnimation::alpha(v), 1.0);
        png(v, QString::fromLatin1(c.name));
        // The view is pressed again after it has answered, so it must not be deleted inside this
        // click.
        v->btnEvernote()->click();
        v->btnGoogle()->click();   // answered already: nothing more
        // Exactly two calls are expected, 1 and then 0, so a caller cannot take the first call for
        // the last.
        EXPECT_EQ(answers, (QList<int>{1, 0}));
    }
}

// ---------------------------------------------------------------- sign-in

TEST_F(SyncScreensTest, SignInScreenPerServiceAndLocale)
{
    struct Case {
        int site;
        QString locale;
        QString sessionHost;
        int service;        // the choice shown; 0: no choice
        const char* name;
    };
    // The service choice appears for site 2 with a Chinese locale only. The session host then
    // picks the selected entry: a host equal to chinaHost gives 2, the other host here gives 1.
    const Case cases[] = {
        {1, "en_US", "", 0, "signin-drive"},
        {2, "en_GB", "", 0, "signin-evernote"},
        {2, "zh_TW", "www.evernote.com", 1, "signin-evernote-zh"},
        {2, "zh_CN", "app.yinxiang.com", 2, "signin-evernote-zh-china"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInBackend backend;
        backend.sessionHost = [&] { return c.sessionHost; };
        backend.chinaHost = [] { return QStringLiteral("app.yinxiang.com"); };
        QList<QPair<int, int>> answers;
        auto* dlg = new EvernoteRegDlg(c.site, backend, [&](int code, int extra) { answers.append({code, extra}); },
                                       c.locale);
        FormSheet* sheet = FormSheet::present(window.get(), dlg);
        EXPECT_EQ(dlg->evernoteService(), c.service);
        EXPECT_EQ(dlg->viewWithTag(10) != nullptr, c.service != 0);
        EXPECT_EQ(dlg->viewWithTag(3) != nullptr, c.site == 2);
        // The choice takes up room, so part 1 sits 75 higher: y is 345 with it and 420 without.
        EXPECT_EQ(dlg->viewWithTag(1)->y() + 44, c.service ? 389 : 464);
        if (c.service) {
            auto* intl = static_cast<DrawnButton*>(dlg->viewWithTag(10));
            auto* china = static_cast<DrawnButton*>(dlg->viewWithTag(11));
            EXPECT_EQ(intl->isSelected(), c.service == 1);
            EXPECT_EQ(china->isSelected(), c.service == 2);
        }
        png(sheet, QString::fromLatin1(c.name));
        // Asking for a new account answers with code 2 and the chosen service but leaves the
        // screen open, as the presses that follow need it.
        dlg->clickCreateAccount();
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.last(), qMakePair(2, c.service));
        if (c.service) {
            dlg->clickChina();
            dlg->clickChina();   // already chosen: nothing
            EXPECT_EQ(dlg->evernoteService(), 2);
            dlg->clickInternational();
            EXPECT_EQ(dlg->evernoteService(), 1);
        }
        dlg->onCancel();
        // Cancelling answers with code 3.
        EXPECT_EQ(answers.last().first, 3);
        // Lets the closed screen finish its pending work before the next case presents a sheet in
        // the same window.
        QCoreApplication::processEvents();
    }
}

// Why the screen opened (an expired sign-in) and that a sign-in cannot be
// kept without a keychain stand over the picture, clear of the buttons.
TEST_F(SyncScreensTest, SignInScreenSaysWhyItOpenedAndWhetherTheSignInIsKept)
{
    struct Case {
        int site;
        bool kept;
        bool expired;
        QString locale;
        QSize window;
        const char* name;
    };
    // The cases combine both notes, either one alone, both window shapes and the layout with the
    // service choice, where space is tightest.
    const Case cases[] = {
        {1, false, true, "en_US", {768, 1024}, "signin-drive-expired-unkept-portrait"},
        {1, false, true, "en_US", {1024, 768}, "signin-drive-expired-unkept-landscape"},
        {2, true, true, "en_US", {768, 1024}, "signin-evernote-expired"},
        {2, false, false, "zh_CN", {1024, 768}, "signin-evernote-zh-unkept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->resize(c.window);
        SignInBackend backend;
        backend.sessionHost = [] { return QStringLiteral("www.evernote.com"); };
        backend.chinaHost = [] { return QStringLiteral("app.yinxiang.com"); };
        // Decides whether the screen shows the note that the sign-in will not be kept.
        backend.signInsKept = [&c] { return c.kept; };
        auto* dlg = new EvernoteRegDlg(c.site, backend, [](int, int) {}, c.locale);
        if (c.expired)
            dlg->setNotice(QStringLiteral("Your sign-in has expired. Please sign in again."));
        FormSheet* sheet = FormSheet::present(window.get(), dlg);
        EXPECT_EQ(dlg->notice().isEmpty(), !c.expired);
        EXPECT_EQ(dlg->keepingNote(), c.kept ? QString() : LocalizedString(QStringLiteral("sync_signin_not_kept")));
        // Nothing covers the buttons or the service choices.
        int lines = 0;
        // The two lines are recognised by their text. The empty check matters: when a case has no
        // notice or no keeping note, that text is empty and a blank label would match it.
        for (QLabel* line : dlg->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (line->isHidden() || line->text().isEmpty()
                || (line->text() != dlg->notice() && line->text() != dlg->keepingNote()))
                continue;
            ++lines;
            // Tags 10 and 11 exist only when the service choice is shown, hence the null check
            // below.
            for (int tag : {1, 2, 10, 11}) {
                if (QWidget* part = dlg->viewWithTag(tag)) {
                    EXPECT_FALSE(line->geometry().intersects(part->geometry())) << tag;
                }
            }
        }
        // Makes sure the overlap check really met its lines: an expired and unkept sign-in needs 1
        // + 1 = 2, the other cases 1.
        EXPECT_EQ(lines, int(c.expired) + int(!c.kept));
        png(sheet, QString::fromLatin1(c.name));
        dlg->onCancel();
        QCoreApplication::processEvents();
    }
}

// Unlike the test above, nothing calls setNotice here: the screen has to ask the backend itself
// whether site 1 has expired.
TEST_F(SyncScreensTest, TheDriveSignInScreenSaysWhenTheSignInExpired)
{
    for (const bool expired : {false, true}) {
        SCOPED_TRACE(expired);
        SignInBackend backend;
        backend.signInExpired = [expired](int site) { return site == 1 && expired; };
        auto* dlg = new EvernoteRegDlg(1, backend, [](int, int) {}, QStringLiteral("en_US"));
        FormSheet::present(window.get(), dlg);
        bool says = false;
        // Searches labels at any depth, since the test does not say where the line must stand.
        for (const QLabel* label : dlg->findChildren<QLabel*>())
            says = says || label->text().contains(QStringLiteral("The sign-in has expired."));
        EXPECT_EQ(says, expired);
        dlg->onCancel();
        QCoreApplication::processEvents();
    }
}

// Plays each sign-in result into an open screen. SignedIn answers 1 and closes, Failed closes
// without an answer, and the others keep the screen for another try.
TEST_F(SyncScreensTest, SignInOutcomes)
{
    using Outcome = SignInBackend::Outcome;
    struct Case {
        int site;
        Outcome outcome;
        bool answered;   // code 1 and closed
        bool stays;      // the screen stays with its buttons usable
    };
    const Case cases[] = {
        {2, Outcome::SignedIn, true, false}, {2, Outcome::Cancelled, false, true},
        {2, Outcome::Failed, false, false},  {1, Outcome::SignedIn, true, false},
        {1, Outcome::Cancelled, false, true},
        // A sign-in that could not begin: said in an alert, the screen stays.
        {2, Outcome::Unreachable, false, true}, {2, Outcome::KeyRefused, false, true},
        {2, Outcome::Refused, false, true},
    };
    ScriptedAlerts alerts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.site << int(c.outcome));
        const int alertsBefore = alerts.count();
        QList<int> signedOut;
        // Holds the screen's completion callback, so the test can look at the waiting screen first
        // and deliver the outcome when it chooses.
        std::function<void(Outcome)> finish;
        SignInBackend backend;
        backend.signIn = [&](int, int, QObject*, DesktopBrowser::PageWatcher, std::function<void(Outcome)> done) {
            finish = std::move(done);
        };
        backend.signOut = [&](int site) { signedOut << site; };
        QList<int> codes;
        // Turns null when the screen is deleted, which is how the test tells a closed screen from
        // one that stayed.
        QPointer<EvernoteRegDlg> dlg =
            new EvernoteRegDlg(c.site, backend, [&](int code, int) { codes << code; }, QStringLiteral("en_US"));
        FormSheet::present(window.get(), dlg);
        dlg->clickLogin();
        // The sign-in button stays off while the answer is pending, so a second press cannot begin
        // another sign-in.
        EXPECT_FALSE(dlg->viewWithTag(1)->isEnabled());
        ASSERT_TRUE(finish);
        finish(c.outcome);
        QCoreApplication::processEvents();
        // processEvents does not carry out deleteLater when no event loop is running, so the
        // deferred deletes are sent explicitly. Without this a closed screen would still seem to
        // be there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(codes, c.answered ? QList<int>{1} : QList<int>{});
        // Whatever did not end signed in must be signed out, so no half-finished sign-in remains.
        EXPECT_EQ(signedOut.isEmpty(), c.outcome == Outcome::SignedIn);
        EXPECT_EQ(bool(dlg), c.stays);
        // Only the three outcomes where the sign-in could not begin raise an alert. Cancelled and
        // Failed stay silent.
        const char* said = c.outcome == Outcome::Unreachable ? "signin_unreachable"
                         : c.outcome == Outcome::KeyRefused  ? "signin_key_refused"
                         : c.outcome == Outcome::Refused     ? "signin_refused"
                                                             : nullptr;
        ASSERT_EQ(alerts.count(), alertsBefore + (said ? 1 : 0));
        if (said) {
            EXPECT_EQ(alerts.last().message, LocalizedString(QString::fromLatin1(said)).arg(LocalizedString(QStringLiteral("07_10_e"))));
            // Closes the alert before the screen is used again and the next case starts.
            alerts.answer(0);
        }
        if (c.stays) {
            EXPECT_TRUE(dlg->viewWithTag(1)->isEnabled());
            EXPECT_TRUE(dlg->viewWithTag(2)->isEnabled());
            dlg->onCancel();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---------------------------------------------------------------- error screen

TEST_F(SyncScreensTest, ErrorScreenShowsRetryOnlyForDriveAndSendForNoteErrors)
{
    const int note = addNote(QStringLiteral("Groceries"), QStringLiteral("milk"));
    struct Case {
        int site;
        QList<std::shared_ptr<SyncErrorList>> lists;
        bool send;
        int entries;
        const char* name;
    };
    // The send button follows the errors, not the site: the note list brings it up for site 1 as
    // well as site 2. A row without a name is checked but not saved as a picture.
    const Case cases[] = {
        {1, {driveList()}, false, 1, "errors-drive"},
        {2, {noteServiceList(note, QStringLiteral("Groceries"))}, true, 3, "errors-evernote"},
        {1, {noteServiceList(note, QStringLiteral("Groceries"))}, true, 2, nullptr},   // no tag errors for Drive
        {2, {}, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        QList<int> answers;
        auto* dlg = new SyncErrorDlg(c.lists, c.site, {}, [&](int a) { answers << a; });
        FormSheet* sheet = FormSheet::present(window.get(), dlg);
        EXPECT_EQ(dlg->sendButton() != nullptr, c.send);
        // Counts the heading that each entry prints once, so the number equals the errors shown.
        EXPECT_EQ(dlg->html().count(QStringLiteral("Error Code : ")), c.entries);
        // A send button pushes the retry button up by 50, from y = 528 to 478, and the text area
        // shrinks from 522 to 470 in height.
        EXPECT_EQ(dlg->retryButton()->geometry().y() + 44, c.send ? 522 : 572);
        EXPECT_EQ(dlg->webView()->height() + 44, c.send ? 514 : 566);
        if (c.name)
            png(sheet, QString::fromLatin1(c.name));
        dlg->onRetry();
        EXPECT_EQ(answers, QList<int>{1});
        // Deletes the answered screen before the next case builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Error texts and titles come from a service, so markup in them must be escaped: absent as a tag
// in the HTML, yet readable unchanged in the plain text.
TEST_F(SyncScreensTest, ServiceTextsShowAsTextNeverAsMarkup)
{
    auto list = std::make_shared<GoogleErrorList>();
    list->addError(104, 1, QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("<script>alert(1)</script>"));
    SyncErrorDlg dlg({list}, 1, {}, {});
    EXPECT_FALSE(dlg.html().contains(QStringLiteral("<script>")));
    EXPECT_TRUE(dlg.webView()->toPlainText().contains(QStringLiteral("<script>alert(1)</script>")));
    EXPECT_TRUE(dlg.webView()->toPlainText().contains(QStringLiteral("<img src=x onerror=alert(1)>")));
    // An error without a service text or title must leave the place blank instead of printing a
    // null word.
    const SyncError empty(7, QStringLiteral("t"), QString(), QString());
    EXPECT_FALSE(SyncErrorReport::entryHtml(empty).contains(QStringLiteral("null")));
}

TEST_F(SyncScreensTest, ReportZipHoldsTheEscapedIndexAndTheNoteTexts)
{
    const int note = addNote(QStringLiteral("A & <B>"), QStringLiteral("the text"));
    // The report is built in two steps: first the errors shown for site 2, then those among them
    // that belong in a report.
    const QList<SyncError> errors = SyncErrorReport::reportErrors(
        SyncErrorReport::shownErrors({noteServiceList(note, QStringLiteral("A & <B>"))}, 2));
    const QString path = home->file(QStringLiteral("report.zip"));
    ASSERT_TRUE(SyncErrorReport::createErrorNoteZip(path, errors));
    ZipReader zip;
    ASSERT_TRUE(zip.open(path));
    // The index comes first, then one text file named after the note's idx. The note has a single
    // file although the list holds three errors.
    EXPECT_EQ(zip.entryNames(), (QStringList{QStringLiteral("noteinfo.xml"), QStringLiteral("text_%1.txt").arg(note)}));
    QByteArray index, text;
    ASSERT_TRUE(zip.readEntry(QStringLiteral("noteinfo.xml"), &index));
    ASSERT_TRUE(zip.readEntry(QStringLiteral("text_%1.txt").arg(note), &text));
    EXPECT_TRUE(index.startsWith("<velvetquilo><packversion>1</packversion><noteitem>"));
    // The title A & <B> has to be escaped, or the index would not be well-formed XML.
    EXPECT_TRUE(index.contains("<title>A &amp; &lt;B&gt;</title>"));
    EXPECT_TRUE(index.contains("<desc>refused &lt;b&gt;bold&lt;/b&gt;</desc>"));
    EXPECT_TRUE(index.endsWith("</velvetquilo>"));
    EXPECT_EQ(text, QByteArray("the text"));
    // A note that is gone is left out.
    ASSERT_TRUE(gDBAccess->getNoteWithIdx(note));
    // Only the idx changes, so a title left in the error is not enough: the note must be found in
    // the store to get an item.
    SyncError gone = errors.first();
    gone.erroridx = 999999;
    EXPECT_EQ(SyncErrorReport::indexXml({gone}), QByteArray("<velvetquilo><packversion>1</packversion></velvetquilo>"));
    // An archive that cannot be written leaves nothing.
    EXPECT_FALSE(SyncErrorReport::createErrorNoteZip(home->file(QStringLiteral("no/such/dir/r.zip")), errors));
}

// The fallback when no mail can be sent: the archive is kept in the documents folder, an alert
// names its path, and a mailto address opens with the recipient and subject filled in.
TEST_F(SyncScreensTest, WithoutMailTheReportIsSavedInDocumentsAndTheMailProgramOpens)
{
    ScriptedAlerts alerts;
    const int note = addNote(QStringLiteral("Trip"), QStringLiteral("pack"));
    QList<QUrl> opened;
    int mailed = 0;
    ErrorReportSender sender;
    sender.supportAddress = [] { return QStringLiteral("help@example.org"); };
    sender.canMail = [] { return false; };
    sender.mail = [&](const QString&, const QString&, const QString&, const QByteArray&, QObject*,
                      std::function<void(bool, QString)>) { ++mailed; };
    sender.openUrl = [&](const QUrl& u) { opened << u; };
    auto* dlg = new SyncErrorDlg({noteServiceList(note, QStringLiteral("Trip"))}, 2, sender, {});
    FormSheet::present(window.get(), dlg);
    dlg->OnErrorSend();
    // Sending from the button asks first. Nothing should go out until the alert is answered with
    // button 1.
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(1);
    // The report is finished some time after the answer, so the test waits for the address to be
    // opened before it checks any files.
    ASSERT_EVENTUALLY(!opened.isEmpty());
    EXPECT_EQ(mailed, 0);
    const QString saved = DataHome::documents() + QStringLiteral("/errorNote.zip");
    EXPECT_TRUE(QFileInfo::exists(saved));
    // The working copy must be gone once the report has reached its final place.
    EXPECT_FALSE(QFileInfo::exists(SyncErrorDlg::reportZipPath()));
    EXPECT_TRUE(alerts.last().message.contains(saved));
    const QUrl& url = opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("help@example.org"));
    // Decoded before comparing, because the brackets and spaces may be percent-encoded in the
    // address.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("[Quilo] Request sync troubleshooting"));
}

// The direct way: send() is called without the question, and the archive is handed to the mail
// function as bytes.
TEST_F(SyncScreensTest, WithMailTheReportGoesAsNoteZip)
{
    ScriptedAlerts alerts;
    const int note = addNote(QStringLiteral("Trip"), QStringLiteral("pack"));
    QByteArray sentZip;
    QString sentTo;
    ErrorReportSender sender;
    sender.supportAddress = [] { return QStringLiteral("help@example.org"); };
    sender.canMail = [] { return true; };
    sender.mail = [&](const QString& to, const QString&, const QString&, const QByteArray& zip, QObject*,
                      std::function<void(bool, QString)> done) {
        // The arguments are references, so they are copied before the call returns.
        sentTo = to;
        sentZip = zip;
        // Reports success from inside the mail call, so the screen must cope with the reply
        // arriving before mail has returned.
        done(true, {});
    };
    auto* dlg = new SyncErrorDlg({noteServiceList(note, QStringLiteral("Trip"))}, 2, sender, {});
    FormSheet::present(window.get(), dlg);
    dlg->send();
    ASSERT_EVENTUALLY(!sentZip.isEmpty());
    EXPECT_EQ(sentTo, QStringLiteral("help@example.org"));
    // Zip archives begin with the letters PK, which shows that real archive bytes were passed on.
    EXPECT_TRUE(sentZip.startsWith("PK"));
    EXPECT_FALSE(QFileInfo::exists(SyncErrorDlg::reportZipPath()));
}
