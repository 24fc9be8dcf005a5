/*
 * Builds the sign-in screen for one service and turns its presses into a single path. A press on
 * sign in goes through progress_, which decides whether to start, show the page again or do
 * nothing. The backend then reports page states and one outcome back through lambdas that hold a
 * QPointer to the dialog. After progress_ changes, showProgress() redraws the buttons and the
 * progress box from it, so the widgets hold no sign-in state of their own. Closing with an answer
 * goes through answerAndClose(), which dismisses the sheet before it tells the owner.
 */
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
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The image is asked for at the frame's size because the label does not scale its contents.
// choose() relies on the same rule when it swaps the logo, using the label's size.
QLabel* picture(const QString& name, const QRect& frame, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setPixmap(QPixmap::fromImage(SyncArt::image(name, frame.size())));
    return l;
}

} // namespace

// The constructor runs build() last, since that reads syncSite_, backend_ and locale_ to decide
// which parts exist.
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
    // For another site the part pointers stay null. This is why showProgress(), setNotice(),
    // choose() and the key handler test them before use.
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
    // The China layout hides the text and moves both buttons up by 75 (464 to 389, 516 to 441).
    // With the 44 taken off, sign in lies at y 345 and create at 397 to 439, which leaves room for
    // the two choices at 490.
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
            // The label is taller than the button but shares its middle: -6 + 40 / 2 = 14, half of
            // the button's 28, so one line or two stay centred on the box.
            label->setGeometry(28, -6, 145, 40);   // clear of the next choice at x 267
            label->setWordWrap(true);
            label->setFont(FunctionAppearance::defaultFontWithSize(13));
            // Clicks on the title must reach the button under it, or only the small box would
            // answer.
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
        // The test for an empty China host matters: with neither host known, two empty strings
        // would compare equal and select China. Any host other than the China one, an empty one
        // included, gives the international service.
        const bool onChina = !chinaHost.isEmpty() && host.compare(chinaHost, Qt::CaseInsensitive) == 0;
        // choose() returns early when the service is unchanged, so it has to start from 0, which
        // is neither choice, for the first call to tick a box.
        evernoteService_ = 0;
        choose(onChina ? 2 : 1);
    }
    // In the usual layout sign in takes y 420 to 462 and create 472 to 514, which ends above the
    // keeping note at 522.
    login_->setGeometry(92, loginY - 44, 356, 42);
    create_->setGeometry(92, createY - 44, 356, 42);
    for (DrawnButton* b : {login_, create_}) {
        // The background is made for the button's current size, so this has to come after
        // setGeometry().
        b->setBackgroundImage(SyncArt::longButton(b->size()), DrawnButton::Normal);
        // Off while a sign-in runs: seen to be off, not just doing nothing.
        b->setTitleColor(QColor(170, 170, 170), DrawnButton::Disabled);
    }
    connect(login_, &QAbstractButton::clicked, this, [this] { clickLogin(); });
    connect(create_, &QAbstractButton::clicked, this, [this] { clickCreateAccount(); });

    // Lines of our own over the picture: why the screen opened (top), and
    // that a sign-in cannot be kept without a keychain (bottom).
    auto line = [this](const QRect& frame, const QColor& color) {
        // Each line starts hidden and is shown once it has words; notice() and keepingNote() read
        // that hidden flag to tell whether there is something to report.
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

    // What the running sign-in waits for, in place of the picture above the
    // text (covered whole: a logo cut by the box's edge reads as a fault),
    // with its page's address to select and copy when the browser cannot
    // show it.
    progressBox_ = new QWidget(this);
    progressBox_->setObjectName(QStringLiteral("signInProgress"));
    // The box starts under the notice, which ends at 10 + 56 = 66, and ends at 72 + 248 = 320,
    // exactly where text_ begins (364 - 44).
    progressBox_->setGeometry(20, 72, 500, 248);
    progressBox_->setAttribute(Qt::WA_StyledBackground);
    // The rule names the box by its object name so that the white background and rounded corners
    // do not spread to the label and the text field inside it.
    progressBox_->setStyleSheet(QStringLiteral("#signInProgress { background: white; border-radius: 6px; }"));
    auto* column = new QVBoxLayout(progressBox_);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    // This stretch and the one after the page field keep the contents centred vertically, also
    // when the address is hidden and only the text is left.
    column->addStretch();
    progressText_ = new QLabel(progressBox_);
    progressText_->setWordWrap(true);
    progressText_->setAlignment(Qt::AlignCenter);
    progressText_->setFont(FunctionAppearance::defaultBoldFontWithSize(14));
    progressText_->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(SyncArt::darkButtonText().name()));
    column->addWidget(progressText_);
    page_ = new QTextEdit(progressBox_);
    page_->setReadOnly(true);
    page_->setAcceptRichText(false);
    page_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    page_->setWordWrapMode(QTextOption::WrapAnywhere);   // an address has no spaces to break at
    page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_->setFont(FunctionAppearance::defaultFontWithSize(12));
    page_->setAccessibleName(QStringLiteral("address"));
    column->addWidget(page_);
    column->addStretch();
    progressBox_->hide();
}

// Brings the widgets in line with progress_. It can be called at any time and repeatedly: it reads
// the state and changes nothing in it. An empty status key hides the whole box, and an empty
// address hides just the page field.
void EvernoteRegDlg::showProgress()
{
    if (login_) {
        login_->setEnabled(progress_.signInEnabled());
        login_->setText(LocalizedString(progress_.signInTitleKey()));
    }
    if (create_)
        create_->setEnabled(progress_.createAccountEnabled());
    if (!progressBox_)
        return;
    const QString key = progress_.statusKey();
    const QString service = LocalizedString(syncSite_ == SyncSite::Drive ? QStringLiteral("07_10") : QStringLiteral("07_10_e"));
    progressText_->setText(key.isEmpty() ? QString() : LocalizedString(key).arg(service));
    const QString address = progress_.showsPage() ? progress_.page().toString(QUrl::FullyEncoded) : QString();
    // Setting the text again would drop the user's selection, so an unchanged address is left
    // alone while it is being copied.
    if (page_->toPlainText() != address)
        page_->setPlainText(address);
    page_->setVisible(!address.isEmpty());
    // The whole address in view, within the box, which ends above the text under it.
    const int width = progressBox_->width() - 24;
    // The wrapping width must be set before the document's height is read, as the height follows
    // from it. The box's 500 less its two margins of 12 gives 476; with a frame of 1 the text gets
    // 476 - 2 - 4 = 470. The height adds the same frame and 4 back and stops at 150, after which
    // the field scrolls.
    page_->document()->setTextWidth(width - 2 * page_->frameWidth() - 4);
    page_->setFixedHeight(std::min(150, int(page_->document()->size().height()) + 2 * page_->frameWidth() + 4));
    progressBox_->setVisible(!key.isEmpty());
    if (progressBox_->isVisible())
        progressBox_->raise();
}

// Any state other than NoBrowser counts as the page having been handed to the browser. Both ways
// keep the address in progress_, from where clickLogin() takes it for a repeated press.
void EvernoteRegDlg::pageReport(DesktopBrowser::PageState state, const QUrl& page)
{
    if (state == DesktopBrowser::PageState::NoBrowser)
        progress_.noBrowser(page);
    else
        progress_.pageAsked(page);
    showProgress();
}

void EvernoteRegDlg::setNotice(const QString& text)
{
    if (!notice_)
        return;
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

// Tests isHidden() and not isVisible(), because build() may set the notice before the sheet is on
// screen, when no child is visible yet.
QString EvernoteRegDlg::notice() const { return notice_ && !notice_->isHidden() ? notice_->text() : QString(); }

QString EvernoteRegDlg::keepingNote() const
{
    return keeping_ && !keeping_->isHidden() ? keeping_->text() : QString();
}

// The logo is absent for Drive, and the two choices are absent unless the note service is shown on
// a Chinese locale.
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

// Does nothing where the choices were not built, so evernoteService_ stays 0 there. The chosen box
// stops taking the mouse, so a click cannot untick it; the way to change is to click the other
// one.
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

void EvernoteRegDlg::showEvent(QShowEvent* event)
{
    NavScreen::showEvent(event);
    // Shown again: the buttons as the sign-in has them (all on when none runs).
    showProgress();
}

// Handles the button and the Return key alike. One press starts a sign-in, while a press during a
// running one may show its page again.
void EvernoteRegDlg::clickLogin()
{
    btnSelect_ = 1;
    const SignInProgress::Press press = progress_.press();
    if (press == SignInProgress::Press::ShowPageAgain) {
        // The page was closed or got lost: the browser shows it again, and
        // says so when it cannot.
        const QUrl page = progress_.page();
        QPointer<EvernoteRegDlg> self(this);
        DesktopBrowser::open(page, this, [self, page](bool opened) {
            if (self && !opened)
                self->pageReport(DesktopBrowser::PageState::NoBrowser, page);
        });
        return;
    }
    if (press != SignInProgress::Press::Start)
        return;
    // Without a backend the press already counted as a start, so it is ended here to give the
    // button back.
    if (!backend_.signIn) {
        progress_.finished(false);
        showProgress();
        return;
    }
    // Shows the running state before the backend is called, so a report made during that call is
    // drawn over it and not the other way round.
    showProgress();
    QPointer<EvernoteRegDlg> self(this);
    const int site = syncSite_;
    auto page = [self](DesktopBrowser::PageState state, const QUrl& url) {
        if (self)
            self->pageReport(state, url);
    };
    // The outcome may arrive after the dialog is gone, hence the check of self first. The site is
    // captured by value for the steps that follow.
    backend_.signIn(site, evernoteService_, this, page, [self, site](SignInBackend::Outcome outcome) {
        if (!self)
            return;
        // Ends the run in progress_ before anything else, so that a screen that stays open takes
        // the next press as a new start.
        self->progress_.finished(outcome == SignInBackend::Outcome::SignedIn);
        if (outcome == SignInBackend::Outcome::SignedIn) {
            self->answerAndClose(1);
            return;
        }
        // Each outcome except SignedIn signs the site out, a cancel included, so that no half-made
        // sign-in is left to be used.
        if (self->backend_.signOut)
            self->backend_.signOut(site);
        // A failed note-service sign-in closes the sheet without calling answer_. For Drive the
        // same outcome keeps the screen open and shows no alert.
        if (site == SyncSite::NoteService && outcome == SignInBackend::Outcome::Failed) {
            FormSheet::dismiss(self);
            return;
        }
        // Given up or refused: the screen stays, ready for another try. A
        // sign-in that could not even begin says why; a cancel says nothing.
        self->showProgress();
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
    // Create leaves the sheet open and can be pressed again, so the owner may get code 2 more than
    // once before the closing answer.
    btnSelect_ = 2;
    if (answer_)
        answer_(2, evernoteService_);
}

void EvernoteRegDlg::onCancel() { answerAndClose(3); }

// The callback and the service are copied first, and after dismiss() only the copies are used, so
// the answer may do as it likes with the screen. Dismissing first also lets the sheet return the
// keyboard focus before the owner opens something else that wants it.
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
    // Return is swallowed even while sign in is disabled, so it does not travel on to the parent
    // widgets.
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
    // The locale name looks like "zh_CN"; build() lowers its case and compares the first two
    // letters, so "zh_TW" gets the China choice as well.
    auto* dlg = new EvernoteRegDlg(site, std::move(backend), std::move(answer), QLocale().name());
    FormSheet::present(over, dlg);
    return dlg;
}
