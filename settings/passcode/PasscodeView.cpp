/*
 * Puts a keypad on screen, passes what is typed to a PasscodeMachine and draws whatever state the
 * machine is then in. Clicks and keyboard keys meet in clickButton(); the machine answers with
 * signals, on which refresh() redraws the texts, dots and buttons, and the display slides or the
 * view fades. The final answer goes to the delegate first and then out as a signal. The
 * constructor leaves the view transparent, so showPasscode() has to be called to reveal it and
 * start the machine. The forgot button runs a separate path: a question, then a mail to the
 * registered address, with a retry after each failure.
 */
#include "settings/passcode/PasscodeView.h"

#include "platform/core/Strings.h"
#include "platform/mail/SmtpClient.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/mailserver/MailServerSettings.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/KeyboardHold.h"
#include "settings/passcode/PasscodeLook.h"
#include "settings/passcode/PasscodeSubView.h"
#include "settings/passcode/PasscodeTitle.h"
#include "settings/passcode/RecoveryAddress.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The key grid inside the pad, four rows by three columns. Neighbouring columns overlap by one
// point: the first ends at 0 + 110 while the second begins at 109.
constexpr int kRowY[4] = {257, 309, 361, 413};
constexpr int kRowH[4] = {52, 52, 53, 52};
constexpr int kColX[3] = {0, 109, 224};
constexpr int kColW[3] = {110, 116, 110};

// Sets both roles because labels draw their text with WindowText and buttons with ButtonText, and
// this serves both.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

// A plain colour, drawn by itself so that no style sheet of an owner paints over it.
class FilledView : public QWidget {
public:
    FilledView(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

QString format1(const QString& key, const QString& value)
{
    return LocalizedString(key).replace(QStringLiteral("%@"), value);
}

} // namespace

PasscodeView::PasscodeView(int mode, bool canCancel, int extraInfo, int hideBackground, bool centerPos,
                           QWidget* parent)
    : QWidget(parent)
    , machine_(new PasscodeMachine(mode, canCancel, extraInfo, this))
    , hideBackground_(hideBackground)
    , isCenter_(centerPos)
    , hold_(new KeyboardHold(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // For hideBackground, 1 is opaque black, 0 has no backdrop here, and other values give black
    // at 153 of 255. The backdrop is made before the pad so that it is stacked below it.
    if (hideBackground_ != 0)
        bgShadowView_ = new FilledView(hideBackground_ == 1 ? QColor(0, 0, 0) : QColor(0, 0, 0, 153), this);
    pad_ = new QWidget(this);
    pad_->resize(kPadSize);
    bgImage_ = new QLabel(pad_);
    bgImage_->setGeometry(QRect(QPoint(0, 0), kPadSize));
    bgImage_->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("keypad_bg.png")))
                           .scaled(kPadSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    labelTitle_ = new QLabel(pad_);
    labelTitle_->setGeometry(PasscodeTitle::kLine);
    labelTitle_->setFont(FunctionAppearance::defaultBoldFontWithSize(20));
    labelTitle_->setAlignment(Qt::AlignCenter);
    setTextColor(labelTitle_, PasscodeLook::darkText());

    // btnClose_ exists only when the machine allows cancelling, so later uses of it test for null
    // first.
    if (machine_->canCancel()) {
        btnClose_ = new QPushButton(LocalizedString(QStringLiteral("31_06")), pad_);
        btnClose_->setGeometry(PasscodeTitle::kCancel);
        btnClose_->setFont(FunctionAppearance::defaultBoldFontWithSize(16));
        btnClose_->setFlat(true);
        setTextColor(btnClose_, gFunction ? gFunction->defaultTintColor : QColor(255, 170, 0));
        connect(btnClose_, &QPushButton::clicked, machine_, &PasscodeMachine::cancel);
    }

    display_ = new PasscodeSubView(pad_);
    display_->move(5, 46);

    labelBottom_ = new QLabel(pad_);
    labelBottom_->setGeometry(14, 182, 300, 40);
    labelBottom_->setFont(FunctionAppearance::defaultFontWithSize(15));
    labelBottom_->setAlignment(Qt::AlignCenter);
    labelBottom_->setWordWrap(true);
    setTextColor(labelBottom_, PasscodeLook::darkGrey());

    forgotBtn_ = new QPushButton(LocalizedString(QStringLiteral("28_14")), pad_);
    forgotBtn_->setGeometry(48, 182, 240, 42);
    forgotBtn_->setFont(FunctionAppearance::defaultFontWithSize(16));
    forgotBtn_->setFlat(true);
    setTextColor(forgotBtn_, gFunction ? gFunction->defaultTintColor : QColor(255, 170, 0));
    forgotBtn_->hide();
    connect(forgotBtn_, &QPushButton::clicked, this, &PasscodeView::onForgotPasscode);

    static const char* kPictures[12] = {"key_1.png", "key_2.png", "key_3.png", "key_4.png",
                                        "key_5.png", "key_6.png", "key_7.png", "key_8.png",
                                        "key_9.png", nullptr,     "key_0.png", "key_back.png"};
    // A digit's tag is 9000 plus the digit, and 9010 is backspace. Place 10, for example, falls in
    // column 10 % 3 = 1 and row 10 / 3 = 3 and has tag 9000, the digit 0. Place 9, at the bottom
    // left, has no picture and stays a dead key.
    static const int kTags[12] = {9001, 9002, 9003, 9004, 9005, 9006, 9007, 9008, 9009, 0, 9000, 9010};
    for (int i = 0; i < 12; ++i) {
        auto* key = new QPushButton(pad_);
        key->setGeometry(kColX[i % 3], kRowY[i / 3], kColW[i % 3], kRowH[i / 3]);
        key->setFlat(true);
        // A clicked key must not take the focus, or typed digits would no longer reach
        // keyPressEvent() of this view.
        key->setFocusPolicy(Qt::NoFocus);
        if (kPictures[i]) {
            const QImage art = ImageCatalog::image(QString::fromLatin1(kPictures[i]));
            key->setIcon(QIcon(QPixmap::fromImage(art)));
            key->setIconSize(art.size().boundedTo(key->size()));
            const int tag = kTags[i];
            connect(key, &QPushButton::clicked, this, [this, tag] { clickButton(tag); });
        } else {
            key->setEnabled(false);
        }
        keys_[size_t(i)] = key;
    }

    ViewAnimation::setAlpha(this, 0.0);

    connect(machine_, &PasscodeMachine::changed, this, &PasscodeView::refresh);
    connect(machine_, &PasscodeMachine::displayPlaced, display_, &PasscodeSubView::initMode);
    connect(machine_, &PasscodeMachine::displaySlid, display_, &PasscodeSubView::setMode);
    // The progress box goes first, so that it does not linger over the fading pad; refresh() then
    // shows the machine's state for the closing phase.
    connect(machine_, &PasscodeMachine::fadeOutStarted, this, [this] {
        if (progressView_)
            progressView_->show(false);
        fadeTo(0.0);
        refresh();
    });
    connect(machine_, &PasscodeMachine::cancelling, this, [this] {
        if (mail_)
            mail_->cancel();
    });
    connect(machine_, &PasscodeMachine::addressStepNeeded, this, [this] {
        // The question may be answered after this view and its machine are gone, so both answers
        // go through a guarded pointer. Either answer finishes the new passcode; the flag only
        // says whether an address was given.
        QPointer<PasscodeMachine> m(machine_);
        RecoveryAddress::ask(this, {[m](const QString&) { if (m) m->finishNewPasscode(true); },
                                    [m] { if (m) m->finishNewPasscode(false); }});
    });
    connect(machine_, &PasscodeMachine::answered, this, [this](int result, int extra, const QString& code) {
        // Answered for good (a registered address is not the end): the owner
        // gives the keyboard to what it opens.
        if (result != PasscodeMachine::AddressRegistered)
            hold_->setHeld(false);
        // The delegate hears the answer before listeners of the signal do. The emit below still
        // uses this view, so a delegate must not delete it outright during the call; deleteLater()
        // is fine.
        if (delegate_)
            delegate_->Response_PasscodeView(result, extra, code);
        emit answered(result, extra, code);
    });

    // A new passcode may ask for a recovery address, which then says whether
    // mail is set up: know it by then (read off the UI thread).
    if (mode == PasscodeMachine::Create)
        MailServer::read(this, {});
    // The mail account's password comes from the keychain: have it read before the forgot button.
    connect(machine_, &PasscodeMachine::forgotOffered, this,
            [] { SecretStore::shared()->load({kSmtpKeychainItemName}); });

    // The machine was built before the connections above, so its starting page and texts are
    // fetched here by hand. Page 2 corresponds to display mode 1, anything else to mode 0.
    display_->initMode(machine_->page() == 2 ? 1 : 0);
    rotateScreen(gFunction ? gFunction->getScreenOrientation() : false);
    refresh();
}

PasscodeView::~PasscodeView()
{
    // Child objects are deleted only after this body has run, so mail_ is still alive here and a
    // mail under way can be cancelled.
    if (mail_)
        mail_->cancel();
}

// The duration is 250 ms, or 0 when the display's animation switch is off, so that tests see the
// end state without waiting.
void PasscodeView::fadeTo(double opacity)
{
    // Through the views' alpha, which redraws the view at each step and drops
    // the effect once opaque: a bare effect drew the picture it took during
    // the fade at its old window place after a turn had moved the sheet.
    ViewAnimation::animateAlpha(this, opacity, PasscodeSubView::animationsEnabled() ? 250 : 0, {},
                                opacity > 0 ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
}

// The view is shown and raised before it asks for the focus, since a hidden widget cannot take it
// at once. With the opaque backdrop it appears immediately, so that what lies below does not shine
// through a fade. The machine starts last, when everything is in place.
void PasscodeView::showPasscode()
{
    show();
    raise();
    hold_->setHeld(true);
    setFocus(Qt::OtherFocusReason);
    if (hideBackground_ == 1)
        ViewAnimation::setAlpha(this, 1.0);
    else
        fadeTo(1.0);
    machine_->show();
}

void PasscodeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An owner that turns the screen resizes the full-screen keypad: the pad follows.
    const bool vertical = height() > width();
    // rotateScreen() sets the geometry and so can bring about another resize. It stores the new
    // orientation beforehand, which makes this test fail the second time and ends the loop. A
    // square size counts as landscape.
    if (isCenter_ && hideBackground_ != 2 && vertical != isVertical_) {
        rotateScreen(vertical);
        return;
    }
    if (bgShadowView_)
        bgShadowView_->setGeometry(rect());
}

// Places the view, its backdrop, the pad and the progress box for one of three layouts: centred
// over the parent, centred on a fixed 1024 by 768 screen (or that turned upright), or filling a
// narrow panel. Only the second is turned by resizeEvent(); the first follows a new parent size
// only when this is called again.
void PasscodeView::rotateScreen(bool vertical)
{
    isVertical_ = vertical;
    if (isCenter_ && hideBackground_ == 2) {
        const QSize s = parentWidget() ? parentWidget()->size() : QSize(1024, 768);
        setGeometry(0, 0, s.width(), s.height());
        // Half the pad is taken off the middle: a parent of 1024 by 768 gives 512 - 167 = 345 and
        // 384 - 233 = 151.
        origin_ = QPoint(s.width() / 2 - 167, s.height() / 2 - 233);
    } else if (isCenter_) {
        setGeometry(0, 0, vertical ? 768 : 1024, vertical ? 1024 : 768);
        origin_ = vertical ? QPoint(220, 270) : QPoint(347, 142);
    } else {
        setGeometry(-5, 0, 334, 516);
        if (!bgShadowView_) {
            bgShadowView_ = new FilledView(QColor(55, 60, 67), this);
            // This backdrop is made after the pad and would cover it, so it is sent to the bottom.
            // The null test keeps repeated calls from making a second one.
            bgShadowView_->lower();
        }
        origin_ = QPoint(0, 0);
    }
    if (bgShadowView_)
        bgShadowView_->setGeometry(rect());
    pad_->move(origin_);
    placeProgress();
}

// The progress box is a child of this view and not of the pad, so moving the pad does not carry it
// along. Until sendMail() first creates it there is nothing to place.
void PasscodeView::placeProgress()
{
    if (!progressView_)
        return;
    QRect frame;
    if (isCenter_ && hideBackground_ == 2)
        frame = QRect(106, 100, 328, 418);
    else if (isCenter_)
        frame = isVertical_ ? QRect(224, 312, 328, 418) : QRect(352, 184, 328, 418);
    else
        frame = QRect(0, 0, 328, 460);
    progressView_->setGeometry(frame);
}

// Takes the whole state from the machine each time instead of tracking what changed, so it can be
// called at any moment and as often as needed.
void PasscodeView::refresh()
{
    const PasscodeMachine& m = *machine_;
    // The title keeps clear of the Cancel beside it, smaller when it must.
    const bool cancelShown = btnClose_ && m.cancelVisible();
    // With Cancel shown the line loses 324 - 264 + 1 + 10 = 71 points on each side, leaving a
    // frame 178 wide from x 76. The title is then measured from 20 pixels downwards until it fits
    // or reaches 14.
    const QRect titleFrame = PasscodeTitle::frame(cancelShown);
    QFont titleFont = labelTitle_->font();
    titleFont.setPixelSize(PasscodeTitle::fontSize(
        [&](int size) {
            QFont f = titleFont;
            f.setPixelSize(size);
            return QFontMetricsF(f).horizontalAdvance(m.title());
        },
        titleFrame.width()));
    labelTitle_->setFont(titleFont);
    labelTitle_->setGeometry(titleFrame);
    labelTitle_->setText(m.title());
    display_->setText1(m.prompt1());
    display_->setText2(m.prompt2());
    display_->setStep(m.dots());
    labelBottom_->setText(m.message());
    // The message and the forgot button occupy the same strip of the pad, so the message gives way
    // while the button is offered.
    labelBottom_->setVisible(m.messageVisible() && !m.forgotVisible());
    switch (m.messageColor()) {
    case PasscodeMachine::MessageColor::Red: setTextColor(labelBottom_, PasscodeLook::red()); break;
    case PasscodeMachine::MessageColor::Light: setTextColor(labelBottom_, PasscodeLook::lightGrey()); break;
    default: setTextColor(labelBottom_, PasscodeLook::darkGrey()); break;
    }
    forgotBtn_->setVisible(m.forgotVisible());
    for (size_t i = 0; i < keys_.size(); ++i) {
        // Place 9 is the empty key and must stay disabled when the others come back.
        if (i != 9)
            keys_[i]->setEnabled(m.keysEnabled());
    }
    if (btnClose_)
        btnClose_->setVisible(m.cancelVisible());
}

void PasscodeView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The same key on the pad: 1..9 in places 0..8, 0 in place 10.
        const int digit = key - Qt::Key_0;
        // Typed keys obey the state of their pad key, so input is ignored whenever the machine has
        // the pad disabled. A 7 looks at place 6 and sends tag 9007.
        if (keys_[size_t(digit == 0 ? 10 : digit - 1)]->isEnabled())
            clickButton(9000 + digit);
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (keys_[11]->isEnabled())
            clickButton(9010);
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape works only while Cancel is on offer; otherwise the key is swallowed and does not
        // reach the base class.
        if (btnClose_ && !btnClose_->isHidden())
            btnClose_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PasscodeView::clickButton(int tag)
{
    if (tag == 9010)
        machine_->inputBackspace();
    else
        machine_->inputNum(tag - 9000);
}

// Asks before mailing. Without a registered address nothing happens, and the machine is not told
// either.
void PasscodeView::onForgotPasscode()
{
    const QString address = RecoveryAddress::registered();
    if (address.isEmpty())
        return;
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("28_31"));
    question.message = format1(QStringLiteral("109_01"), address);
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("35_06"))};
    question.cancelIndex = 0;
    showAlert(this, question, [this](int index, const QStringList&) {
        if (index == 1)
            sendMail();
        // Told for both answers, and only after sendMail() has been called, which itself refuses
        // to start once the machine is closing.
        machine_->forgotQuestionAnswered();
    });
}

// Runs for the first attempt and for each retry from showFailure(), so the address, the closing
// state and the network are checked anew. The forgot button is disabled from here until an outcome
// is known, which prevents a second mail in parallel; each way out after that point has to enable
// it again.
void PasscodeView::sendMail()
{
    const QString address = RecoveryAddress::registered();
    if (address.isEmpty() || machine_->isClosing())
        return;
    if (!NetworkReachable::isNetworkReachable()) {
        if (progressView_)
            progressView_->show(false);
        forgotBtn_->setEnabled(true);
        showFailure(LocalizedString(QStringLiteral("30_09")));
        return;
    }
    forgotBtn_->setEnabled(false);
    // The client is made once and kept for retries. Connecting again on each attempt would make
    // mailFinished() run several times for one mail.
    if (!mail_) {
        mail_ = new SmtpClient(this);
        connect(mail_, &SmtpClient::finished, this, &PasscodeView::mailFinished);
    }
    MailMessage message;
    message.to = address;
    message.subject = LocalizedString(QStringLiteral("28_22"));
    message.body = format1(QStringLiteral("109_12"), gSettings.OPT_PASSCODELOCK);
    if (!progressView_) {
        progressView_ = new ProgressView(QRect(0, 0, 328, 418), 0.86, this);
        placeProgress();
    }
    progressView_->showProgressInd(true);
    progressView_->setInfo(format1(QStringLiteral("109_11"), address));
    progressView_->show(true);
    progressView_->raise();
    // The password is read from the keychain's memory: once the keychain answered.
    QPointer<SmtpClient> client(mail_);
    // The keychain may answer after the keypad has been closed, so the view and the client are
    // held by guarded pointers and tested before use. The message was completed beforehand and
    // travels as a copy.
    QPointer<PasscodeView> self(this);
    SecretStore::shared()->whenLoaded(this, [self, client, message] {
        const SmtpAccount account = SmtpAccount::fromSettings();
        // Nothing is sent in this case, so mailFinished() will not tidy up; the progress box and
        // the button are reset here instead.
        if (!account.isComplete()) {
            // Said without naming a screen: the one that sets mail up is behind this lock.
            if (self) {
                if (self->progressView_)
                    self->progressView_->show(false);
                self->forgotBtn_->setEnabled(true);
                self->showFailure(LocalizedString(QStringLiteral("passcode_mail_not_set_up")));
            }
            return;
        }
        if (client)
            client->send(message, account);
    });
}

// The end of a send, good or bad. The progress box and the button are restored before any alert,
// so the keypad is usable again behind it.
void PasscodeView::mailFinished(bool ok, const QString& error)
{
    if (progressView_)
        progressView_->show(false);
    forgotBtn_->setEnabled(true);
    if (ok) {
        showMessage(this, LocalizedString(QStringLiteral("28_33")), QString(),
                    LocalizedString(QStringLiteral("31_05")));
        return;
    }
    // Both texts are filled in with one arg() call, so a percent sign followed by a digit in the
    // error text is not taken for a place marker.
    showFailure(QStringLiteral("%1\n%2").arg(LocalizedString(QStringLiteral("28_29")), error));
}

// The second button starts sendMail() from the beginning, and a further failure leads back here.
// The first button just closes the alert and leaves the keypad as it was.
void PasscodeView::showFailure(const QString& message)
{
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("28_32"));
    question.message = message;
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("109_10"))};
    question.cancelIndex = 0;
    showAlert(this, question, [this](int index, const QStringList&) {
        if (index == 1)
            sendMail();
    });
}
