#include "sync/screens/EvernoteRegDlg.h"

#include "model/settingsblock/SyncSite.h"
#include "sync/screens/FormSheet.h"
#include "sync/screens/SyncArt.h"

#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

namespace {

QLabel* picture(const QString& name, const QRect& frame, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setPixmap(QPixmap::fromImage(SyncArt::image(name, frame.size())));
    return l;
}

} // namespace

EvernoteRegDlg::EvernoteRegDlg(int whichSync, SignInBackend backend, std::function<void(int, int)> answer,
                               const QString& locale)
    : syncSite_(whichSync), backend_(std::move(backend)), answer_(std::move(answer)), locale_(locale)
{
    setObjectName(QStringLiteral("EvernoteRegDlg"));
    setContentSize(QSize(540, 576));
    setFocusPolicy(Qt::StrongFocus);
    setRightItem(BarItem::cancel([this] { onCancel(); }));
    build();
}

void EvernoteRegDlg::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    if (syncSite_ != SyncSite::Drive && syncSite_ != SyncSite::NoteService)
        return;   // no title and no artwork
    const bool note = syncSite_ == SyncSite::NoteService;
    setTitle(note ? QStringLiteral("Evernote") : QStringLiteral("Google Drive"));
    // The screen's area starts below the bar: its y values are taken 44 up.
    background_ = picture(note ? QStringLiteral("settings_bg_evernote.jpg") : QStringLiteral("settings_bg_google.png"),
                          QRect(0, 0, 540, 576), this);
    QString text = LocalizedString(note ? QStringLiteral("12_02_e") : QStringLiteral("12_02"));
    text_ = new QLabel(text, this);
    text_->setGeometry(80, 364 - 44, 380, 80);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setFont(FunctionAppearance::defaultFontWithSize(18));
    text_->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(SyncArt::darkButtonText().name()));
    login_ = SyncArt::makeLongButton(LocalizedString(QStringLiteral("12_04")), 14, this);
    login_->setTag(1);
    create_ = SyncArt::makeLongButton(LocalizedString(note ? QStringLiteral("24_09") : QStringLiteral("30_04")), 14, this);
    create_->setTag(2);
    int loginY = 464, createY = 516;
    if (note) {
        logo_ = picture(QStringLiteral("settings_bg_evernote_logo_en.png"), QRect(115, 284 - 44, 310, 75), this);
        logo_->setProperty("tag", 3);
    }
    const bool chinese = locale_.toLower().startsWith(QLatin1String("zh"));
    if (note && chinese) {
        text_->hide();
        loginY = 389;
        createY = 441;
        auto check = [this](const QString& title, int x, int tag) {
            auto* b = new DrawnButton(this);
            b->setTag(tag);
            b->setGeometry(x, 534 - 44, 200, 28);
            b->setImage(SyncArt::image(QStringLiteral("check_sub_normal.png")), DrawnButton::Normal);
            b->setImage(SyncArt::image(QStringLiteral("check_sub_done.png")), DrawnButton::Selected);
            b->setContentLeftAligned(true);
            b->setAccessibleName(title);
            // The two-line title beside the box.
            auto* label = new QLabel(title, b);
            label->setGeometry(28, -6, 145, 40);   // clear of the next choice at x 267
            label->setWordWrap(true);
            label->setFont(FunctionAppearance::defaultFontWithSize(13));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(SyncArt::darkButtonText().name()));
            return b;
        };
        international_ = check(LocalizedString(QStringLiteral("sc_china_01")), 92, 10);
        china_ = check(LocalizedString(QStringLiteral("sc_china_02")), 267, 11);
        line_ = picture(QStringLiteral("evernote_line.png"), QRect(285, 529 - 44, 2, 40), this);
        connect(international_, &QAbstractButton::clicked, this, [this] { clickInternational(); });
        connect(china_, &QAbstractButton::clicked, this, [this] { clickChina(); });
        // The stored sign-in tells which service was used last.
        const QString host = backend_.sessionHost ? backend_.sessionHost() : QString();
        const QString chinaHost = backend_.chinaHost ? backend_.chinaHost() : QString();
        const bool onChina = !chinaHost.isEmpty() && host.compare(chinaHost, Qt::CaseInsensitive) == 0;
        evernoteService_ = 0;
        choose(onChina ? 2 : 1);
    }
    login_->setGeometry(92, loginY - 44, 356, 42);
    create_->setGeometry(92, createY - 44, 356, 42);
    for (DrawnButton* b : {login_, create_})
        b->setBackgroundImage(SyncArt::longButton(b->size()), DrawnButton::Normal);
    connect(login_, &QAbstractButton::clicked, this, [this] { clickLogin(); });
    connect(create_, &QAbstractButton::clicked, this, [this] { clickCreateAccount(); });

    // Lines of our own over the picture: why the screen opened (top), and
    // that a sign-in cannot be kept without a keychain (bottom).
    auto line = [this](const QRect& frame, const QColor& color) {
        auto* l = new QLabel(this);
        l->setGeometry(frame);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setFont(FunctionAppearance::defaultBoldFontWithSize(14));
        l->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 215); border-radius: 6px; padding: 4px; color: %1;")
                             .arg(color.name()));
        l->hide();
        return l;
    };
    notice_ = line(QRect(20, 10, 500, 56), QColor(153, 0, 0));
    keeping_ = line(QRect(20, 522, 500, 48), SyncArt::darkButtonText());
    // A kept Drive sign-in whose refresh was refused: the screen says why it
    // asks again (the sync's own notice, when it opens it, says the same).
    if (!note && backend_.signInExpired && backend_.signInExpired(syncSite_))
        setNotice(LocalizedString(QStringLiteral("104_29")));
    if (backend_.signInsKept && !backend_.signInsKept()) {
        keeping_->setText(LocalizedString(QStringLiteral("sync_signin_not_kept")));
        keeping_->show();
    }
}

void EvernoteRegDlg::setNotice(const QString& text)
{
    if (!notice_)
        return;
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

QString EvernoteRegDlg::notice() const { return notice_ && !notice_->isHidden() ? notice_->text() : QString(); }

QString EvernoteRegDlg::keepingNote() const
{
    return keeping_ && !keeping_->isHidden() ? keeping_->text() : QString();
}

QWidget* EvernoteRegDlg::viewWithTag(int tag) const
{
    switch (tag) {
    case 1: return login_;
    case 2: return create_;
    case 3: return logo_;
    case 10: return international_;
    case 11: return china_;
    default: return nullptr;
    }
}

void EvernoteRegDlg::choose(int service)
{
    if (service == evernoteService_ || !international_)
        return;
    evernoteService_ = service;
    international_->setSelected(service == 1);
    international_->setAttribute(Qt::WA_TransparentForMouseEvents, service == 1);
    china_->setSelected(service == 2);
    china_->setAttribute(Qt::WA_TransparentForMouseEvents, service == 2);
    if (logo_) {
        const QString name = service == 2 ? QStringLiteral("settings_bg_evernote_logo_china.png")
                                          : QStringLiteral("settings_bg_evernote_logo_en.png");
        logo_->setPixmap(QPixmap::fromImage(SyncArt::image(name, logo_->size())));
    }
}

void EvernoteRegDlg::clickInternational() { choose(1); }
void EvernoteRegDlg::clickChina() { choose(2); }

void EvernoteRegDlg::setButtonsEnabled(bool on)
{
    if (login_)
        login_->setEnabled(on);
    if (create_)
        create_->setEnabled(on);
}

void EvernoteRegDlg::showEvent(QShowEvent* event)
{
    NavScreen::showEvent(event);
    setButtonsEnabled(true);
}

void EvernoteRegDlg::clickLogin()
{
    btnSelect_ = 1;
    setButtonsEnabled(false);
    if (!backend_.signIn) {
        setButtonsEnabled(true);
        return;
    }
    QPointer<EvernoteRegDlg> self(this);
    const int site = syncSite_;
    backend_.signIn(site, evernoteService_, this, [self, site](SignInBackend::Outcome outcome) {
        if (!self)
            return;
        if (outcome == SignInBackend::Outcome::SignedIn) {
            self->answerAndClose(1);
            return;
        }
        if (self->backend_.signOut)
            self->backend_.signOut(site);
        if (site == SyncSite::NoteService && outcome == SignInBackend::Outcome::Failed) {
            FormSheet::dismiss(self);
            return;
        }
        // Given up or refused: the screen stays, ready for another try. A
        // sign-in that could not even begin says why; a cancel says nothing.
        self->setButtonsEnabled(true);
        const QString service = LocalizedString(site == SyncSite::Drive ? QStringLiteral("07_10") : QStringLiteral("07_10_e"));
        if (outcome == SignInBackend::Outcome::Unreachable)
            showMessage(self, {}, LocalizedString(QStringLiteral("signin_unreachable")).arg(service),
                        LocalizedString(QStringLiteral("31_05")));
        else if (outcome == SignInBackend::Outcome::KeyRefused)
            showMessage(self, {}, LocalizedString(QStringLiteral("signin_key_refused")).arg(service),
                        LocalizedString(QStringLiteral("31_05")));
        else if (outcome == SignInBackend::Outcome::Refused)
            showMessage(self, {}, LocalizedString(QStringLiteral("signin_refused")).arg(service),
                        LocalizedString(QStringLiteral("31_05")));
    });
}

void EvernoteRegDlg::clickCreateAccount()
{
    btnSelect_ = 2;
    if (answer_)
        answer_(2, evernoteService_);
}

void EvernoteRegDlg::onCancel() { answerAndClose(3); }

void EvernoteRegDlg::answerAndClose(int code)
{
    std::function<void(int, int)> answer = answer_;
    const int service = evernoteService_;
    FormSheet::dismiss(this);
    if (answer)
        answer(code, service);
}

void EvernoteRegDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (login_ && login_->isEnabled())
            clickLogin();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        return;
    }
    NavScreen::keyPressEvent(event);
}

EvernoteRegDlg* showEvernoteRegDlg(QWidget* over, int site, SignInBackend backend,
                                   std::function<void(int, int)> answer)
{
    auto* dlg = new EvernoteRegDlg(site, std::move(backend), std::move(answer), QLocale().name());
    FormSheet::present(over, dlg);
    return dlg;
}
