// What the main screen puts over itself (passcode keypad, dashboard, drawing
// dialog, sheets), its folder and count operations, and its mails. Notes from
// handed-over pictures are in MainViewHandedPictures.cpp.

#include "shell/main/MainLayout.h"
#include "shell/main/MainMail.h"
#include "shell/main/MainView.h"

#include "editor/share/MailDelivery.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"
#include "toolkit/mail/MailtoHandler.h"
#include "shell/main/ReleaseLater.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/core/Strings.h"
#include "platform/ui/AlertGate.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/AllNotesCount.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The desktop's opener starts for a mail link even when no program takes it:
// mail links go only where one is registered, and the opener is watched to its
// end, since the program it starts may still fail seconds later.
bool defaultOpener(const QUrl& url, std::function<void()> failed)
{
    if (url.scheme() == QLatin1String("mailto") && !MailtoHandler::registeredOnDesktop())
        return false;
    MailDelivery::Hooks::system().open(url, [failed = std::move(failed)](bool ok) {
        if (!ok && failed)
            failed();
    });
    return true;
}

MainView::UrlOpener& urlOpener()
{
    static MainView::UrlOpener opener = defaultOpener;
    return opener;
}

// A mail no program took is kept as a message file, which a mail program
// opens as a draft, as a note's mail is; the user is told where, over the
// main screen while it is there.
void keepUnsentMail(const MailBuilder::Mail& mail, QWidget* over)
{
    const MailDelivery::Outcome saved =
        MailDelivery::saveMessage(mail, DataHome::documents(), QDateTime::fromSecsSinceEpoch(qint64(Clock::now())));
    if (!over)
        return;
    const QString text = saved.path.isEmpty()
                             ? LocalizedString(QStringLiteral("sh_mail_02"))
                             : LocalizedString(QStringLiteral("sh_mail_03")).replace(QStringLiteral("%@"), saved.path);
    showMessage(over, QString(), text, LocalizedString(QStringLiteral("sh_ok")));
}

// The backdrop of a sheet: darkens the screen and holds the sheet centred.
class SheetBackdrop : public QWidget {
public:
    // sizeFor: the sheet's size for the backdrop's, asked again at every
    // resize (a turn of the window).
    SheetBackdrop(QWidget* parent, QWidget* content, std::function<QSize(QSize)> sizeFor)
        : QWidget(parent), content_(content), sizeFor_(std::move(sizeFor))
    {
        setFocusPolicy(Qt::StrongFocus);
        content->setParent(this);
        content->show();
    }
protected:
    // Escape or Return that nothing inside took (focus on the backdrop, or a
    // widget that ignores it) goes to the sheet's content, whose stack answers
    // with its Cancel, Back or a Done that only closes (Escape) or its Done
    // (Return).
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool answered = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return
                              || event->key() == Qt::Key_Enter;
        if (!answered || forwarding_ || !content_) {
            QWidget::keyPressEvent(event);
            return;
        }
        forwarding_ = true;
        QKeyEvent copy(event->type(), event->key(), event->modifiers());
        // The content's answer may close the sheet and delete this backdrop.
        const QPointer<QWidget> alive(this);
        QCoreApplication::sendEvent(content_, &copy);
        event->accept();
        if (alive)
            forwarding_ = false;
    }
    void resizeEvent(QResizeEvent*) override
    {
        const QSize s = sizeFor_(size()).boundedTo(size());
        content_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 100));
    }
private:
    QPointer<QWidget> content_;
    std::function<QSize(QSize)> sizeFor_;
    bool forwarding_ = false;
};

} // namespace

void MainView::setUrlOpener(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener) : defaultOpener;
}

void MainView::postNotice(const QString& name)
{
    NotificationCenter::defaultCenter().postNotification(name);
}

// ---------------------------------------------------------------- folders and counts

void MainView::showFolder(int folderIdx)
{
    if (list_->hasCurrentFolder() && list_->currentFolderIdx() == folderIdx)
        return;
    list_->changeFolder(folderIdx);
    folder_->setSelectFolderItem(folderIdx);
    OnRequestAllNoteCount();
}

void MainView::OnInitFolderItem()
{
    folder_->loadFolderList();
    folder_->loadFolderItems(true);
}

void MainView::OnReload()
{
    folder_->refreshAllFoldeInfo();
    // The Today tabs' badges too: they count from today.
    list_->OnReloadList(false, true);
    list_->refreshCalendar();
}

void MainView::OnClose()
{
    // What lies over the editor answers first: a drawing kept now becomes
    // part of the note before the editor's closing save.
    if (draw_)
        draw_->OnClose();
    if (dashboard_)
        dashboard_->OnClose();
    list_->OnClose();
    if (editor_)
        editor_->OnClose();
}

bool MainView::holdsRefusedWork() const
{
    return (editor_ && editor_->holdsRefusedText()) || (dashboard_ && dashboard_->holdsRefusedText())
        || (draw_ && draw_->holdsRefusedStrokes());
}

bool MainView::isCurrentFolderIsLock() const
{
    return list_->hasCurrentFolder() && list_->isCurrentFolderLocked();
}

void MainView::changeToAllNoteFolderWhenDeleteCurrentFolder()
{
    folder_->refreshAllFoldeInfo();
    showFolder(0);
}

void MainView::OnRequestAllNoteCount()
{
    if (!gDBAccess)
        return;
    gNoFolderNoteCount = gDBAccess->getNoteCountByFolderIdx(-1);
    // Notes changed somewhere: the Today button's count is asked again too.
    gDBAccess->requestNoteCountWithStatus(1);
    if (!gDBAccess->requestReminderNoteCount(gDBAccess->getFolderSeq(0))) {
        gSettings.allNoteCount = AllNotesCount::shown(*gDBAccess);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE"));
    }
}

void MainView::viewDidAppear()
{
    // A crash while a folder opens must not reopen that folder next time.
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(QStringLiteral("OPT_LATESTFOLDER"), 0);
    d.synchronize();
}

bool MainView::eventExists(const QString& eventId)
{
    if (eventId.isEmpty() || !gDBAccess)
        return false;
    const auto store = gDBAccess->getEventStore();
    return store && store->eventWithIdentifier(eventId).has_value();
}

bool MainView::noteIsLocked(int noteIdx)
{
    if (!gDBAccess || !gSettings.passcodeLockOn())
        return false;
    const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(noteIdx);
    if (!note || note->folderidx() == 0)
        return false;
    const auto folder = gDBAccess->getFolderWithIdx(note->folderidx());
    return folder && folder->lock();
}

void MainView::onAddNoteWithCamera()
{
    initEditor();
    editor_->newNote(list_->currentFolderIdx(), nullptr, 0, true, 6);
}

// ---------------------------------------------------------------- passcode

void MainView::showPasscode()
{
    removePasscode();
    if (!gSettings.passcodeLockOn())
        return;
    passcode_ = factory_.passcode(0, false, -2, true);
    passcode_->setDelegate(&router_);
    QWidget* v = passcode_->view();
    // Nothing of the app is seen or answered over the keypad: its alerts,
    // sheets and popovers wait behind it.
    setAppLockedBy(v);
    v->setParent(this);
    v->setGeometry(QRect(QPoint(0, 0), Orientation::interfaceSize(orientation_)));
    v->show();
    v->raise();
    passcode_->showPasscode();
    v->update();
}

void MainView::showLockedFolderPasscode(int folderIdx)
{
    removePasscode();
    passcode_ = factory_.passcode(0, true, folderIdx, false);
    passcode_->setDelegate(&router_);
    QWidget* v = passcode_->view();
    setAppLockedBy(v);
    v->setParent(this);
    v->setGeometry(QRect(QPoint(0, 0), Orientation::interfaceSize(orientation_)));
    v->show();
    v->raise();
    passcode_->showPasscode();
}

void MainView::removePasscode()
{
    if (!passcode_)
        return;
    // An editor a handed-over picture opened under the keypad comes into
    // place once nothing covers it (a keypad of another lock may follow).
    QTimer::singleShot(0, this, [this] { placeUncoveredEditor(); });
    setAppLockedBy(nullptr);
    // The keypad may be the caller: it goes on a later turn.
    passcode_->view()->hide();
    passcode_->view()->setParent(nullptr);
    releaseLater(std::move(passcode_));
}

// ---------------------------------------------------------------- dashboard and drawing

void MainView::quickMemo()
{
    dashboard_ = factory_.dashboard();
    dashboard_->setDelegate(&router_);
    QWidget* v = dashboard_->view();
    v->setParent(this);
    v->setGeometry(0, 0, 1024, 748);
    dashboard_->rotateScreen(orientation_);
    ViewAnimation::setAlpha(v, 0);
    v->show();
    v->raise();
    ViewAnimation::animateAlpha(v, 1.0, 250);
}

void MainView::closeDashboard()
{
    if (dashboard_)
        fadeOutAndRelease(std::move(dashboard_));
}

void MainView::fadeOutAndRelease(std::unique_ptr<MainChild> child)
{
    child->setDelegate(nullptr);
    MainChild* const leaving = child.get();
    QWidget* const v = child->view();
    fading_.push_back(std::move(child));
    // The fade lives in the child's widget: it holds no share of the child.
    QPointer<MainView> self(this);
    ViewAnimation::animateAlpha(v, 0.0, 250, [self, leaving] {
        if (!self)
            return;
        auto& fading = self->fading_;
        const auto it = std::find_if(fading.begin(), fading.end(),
                                     [leaving](const std::unique_ptr<MainChild>& c) { return c.get() == leaving; });
        if (it == fading.end())
            return;
        std::unique_ptr<MainChild> done = std::move(*it);
        fading.erase(it);
        done->view()->hide();
        done->view()->setParent(nullptr);
        releaseLater(std::move(done));
    });
}

void MainView::openDrawDialog(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx)
{
    if (draw_) {
        draw_->view()->hide();
        draw_->view()->setParent(nullptr);
        releaseLater(std::move(draw_));
    }
    draw_ = factory_.drawDialog(preDraw, overlay, overlayMode, currentIdx);
    QWidget* v = draw_->view();
    v->setParent(this);
    v->setGeometry(0, 20, 1024, 1024);
    draw_->rotateScreen(orientation_);
    ViewAnimation::setAlpha(v, 0);
    draw_->setDelegate(&router_);
    v->show();
    v->raise();
    ViewAnimation::animateAlpha(v, 1.0, 250);
}

void MainView::closeDrawDialog()
{
    if (draw_)
        fadeOutAndRelease(std::move(draw_));
}

// ---------------------------------------------------------------- sheets

void MainView::presentSheet(QWidget* content, const QSize& size)
{
    presentSheet(content, [size](QSize) { return size; });
}

void MainView::presentSheet(QWidget* content, std::function<QSize(QSize)> sizeFor)
{
    delete sheet_;
    auto* backdrop = new SheetBackdrop(this, content, std::move(sizeFor));
    sheet_ = backdrop;
    backdrop->setGeometry(rect());
    backdrop->show();
    backdrop->raise();
    // Keys go to the sheet, not to the screen behind it.
    backdrop->setFocus();
}

void MainView::showSetup()
{
    setup_ = factory_.setupHub();
    setup_->setDelegate(&router_);
    presentSheet(setup_->view(), QSize(540, 620));
}

void MainView::dismissSetup(bool)
{
    if (setup_) {
        setup_->view()->hide();
        setup_->view()->setParent(nullptr);
        releaseLater(std::move(setup_));
    }
    delete sheet_;
    QTimer::singleShot(0, this, [this] { placeUncoveredEditor(); });
}

void MainView::placeUncoveredEditor()
{
    if (!editor_ || !isShowTextView_ || passcode_ || sheet_)
        return;
    const double offset = scroll_->contentOffset().x();
    if (offset == MainLayout::pageOffset(MainLayout::EditorPage, isVertical_) ||
        offset == MainLayout::pageOffset(MainLayout::TypingPage, isVertical_))
        return;
    showNoteView(MainLayout::EditorPage, true);
}

void MainView::showPhotoViewer(const QStringList& images, int currentIdx)
{
    presentSheet(factory_.photoViewer(images, currentIdx), [](QSize area) { return area; });
    photoViewer_ = sheet_;
}

void MainView::openGuidePage(int which)
{
    QUrl url(which == 1 ? MainMail::kHowToPage : MainMail::kLicencePage);
    QUrlQuery q;
    const QStringList langs = QLocale().uiLanguages();
    q.addQueryItem(QStringLiteral("lang"), langs.isEmpty() ? QStringLiteral("en") : langs.first());
    url.setQuery(q);
    // As tall as the window less a margin, in either orientation.
    presentSheet(factory_.guidePage(url), [](QSize area) { return QSize(768, area.height() - 20); });
}

// ---------------------------------------------------------------- mails

bool MainView::sendMail(const QString& subject, const QString& htmlBody, const QString& to)
{
    MailBuilder::Mail mail;
    mail.to = to;
    mail.subject = subject;
    mail.html = htmlBody;
    mail.plainText = MainMail::plainBody(htmlBody);
    // The desktop has no mail composer inside the app: the mail program opens
    // with recipient, subject and body filled in. No program takes the link,
    // now or when the one started ends in a failure: the mail is kept.
    QPointer<QWidget> self(this);
    if (urlOpener()(MainMail::mailtoUrl({subject, htmlBody, to}), [mail, self] { keepUnsentMail(mail, self); }))
        return true;
    keepUnsentMail(mail, this);
    return false;
}

bool MainView::sendMailToContact()
{
    const QStringList langs = QLocale().uiLanguages();
    const QString first = langs.isEmpty() ? QString() : langs.first().section(QLatin1Char('-'), 0, 0);
    const MainMail::Mail m = MainMail::contactMail(first, QCoreApplication::applicationVersion(), gSettings.systemVersion,
                                                   QSysInfo::prettyProductName(), ServiceConfig::supportAddress());
    return sendMail(m.subject, m.htmlBody, m.to);
}

void MainView::sendMailToFriend()
{
    const MainMail::Mail m = MainMail::friendMail(ServiceConfig::shareLink());
    sendMail(m.subject, m.htmlBody, m.to);
}
