/*
 * Drives the passcode keypad, the recovery address pop-ups and the passcode settings screen with
 * mouse clicks and scripted alert answers. What a click causes is then read from the delegate, the
 * labels, gSettings, the user defaults or the settings file. Some results come only after a delay,
 * so the tests move time on with DelayedCall::advance and, for the settings screen, run the posted
 * events before they look. gSettings and the user defaults are global, so a test that creates a
 * passcode clears the present one first. Several tests also save pictures, which are written but
 * not compared.
 */
#include "PasscodeFixture.h"

#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "settings/passcode/RecoveryAddress.h"
#include "toolkit/controls/GroupedTable.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// grab() paints a widget and its children even when it is not on screen, which the bare pad's
// owner relies on. A failed save marks the test as failed but lets it go on.
void savePng(QWidget* w, const QString& name)
{
    const QString dir = testOutputDir(QStringLiteral("passcode"));
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// Taps a key of the keypad by its digit (10: backspace).
void tap(PasscodeView& v, const char* digits)
{
    for (const char* c = digits; *c; ++c) {
        const int d = *c - '0';
        // '1' to '9' are keys 0 to 8 and '0' is key 10, so "10" clicks key 0 and then key 10. The
        // backspace is key 11, which no digit reaches; a test clicks it directly. The text must
        // hold digits only, as nothing checks it here.
        QPushButton* key = v.key(d == 0 ? 10 : d - 1);
        QTest::mouseClick(key, Qt::LeftButton);
    }
}

// Parent of the keypads. The picture test expects the full view to cover exactly this size, so its
// numbers have to change together with the resize below.
struct Host : QWidget {
    Host()
    {
        resize(1024, 768);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(239, 239, 244));
        setPalette(pal);
    }
};

// Keeps the answers in the order they arrive. The callback has no value for the fourth member of
// Answer, so that is set to 0. Tests declare the recorder before the view, so it is destroyed
// after the view that calls it.
class Recorder : public PasscodeViewDelegate {
public:
    void Response_PasscodeView(int r, int e, const QString& p) override { got.append({r, e, p, 0}); }
    QList<Answer> got;
};

} // namespace

TEST(RecoveryAddressRule, WholeTrimmedTextMustBeOneAddress)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"owner@example.com", true},
        {"first.last@mail.example.co", true},
        {"  Owner@Example.COM \t", true},
        {"write to owner@example.com please", false},
        {"owner@example.com other@example.com", false},
        {"owner@example.com,other@example.com", false},
        {"owner@example.com\nother", false},
        {"owner@example.com\r\nBcc: x@y.com", false},
        {"owner@exa\rmple.com", false},
        {"", false},
        {"   ", false},
        {"owner@localhost", false},
        {"owner@example.c0m", false},
        // Addresses people have.
        {"anna-lee@mail.example.com", true},
        {"a+b@x.org", true},
        {"o'neil@x.ie", true},
        {"first_last@sub-domain.example.com", true},
        {"x!#$%&*/=?^`{|}~@example.com", true},
        // Never more than one plain address in a header.
        {"a b@x.org", false},
        {"a@x.org b", false},
        {"<a@x.org>", false},
        {"Anna <a@x.org>", false},
        {"a@x.org>", false},
        {"a,b@x.org", false},
        {"a@x.org;b@y.org", false},
        {"a@b@x.org", false},
        {"a\tb@x.org", false},
        {"a@x.org\r\nBcc: y@z.org", false},
        {"\"a\"@x.org", false},
        {".a@x.org", false},
        {"a.@x.org", false},
        {"a..b@x.org", false},
        {"a@-x.org", false},
        {"a@x-.org", false},
        {"a@x..org", false},
        {"@x.org", false},
        {"a@", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecoveryAddress::isValid(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// The cases build on each other: the address stored by the second one is what the third expects to
// find unchanged, so their order matters.
TEST_F(PasscodeFixture, AddressPopUpsInThePasscodeSettings)
{
    ScriptedAlerts alerts;
    Host host;
    registerAddress(QStringLiteral("Owner@Example.com"));
    struct Case {
        const char* name;
        QStringList typed;   // each answered with "31_05"
        QString stored;
        QStringList titles;  // the pop-ups shown, in order
    };
    // Title with a "%@" placeholder, which the expected title below replaces by the trimmed
    // address.
    const QString reconfirm = L("109_14");
    // An address that differs only in case counts as the same: no reconfirmation comes and the
    // stored spelling stays. A text that is no address brings the input back under the title
    // "109_04", where the second typed text goes.
    const QList<Case> cases = {
        {"equal but for case", {QStringLiteral("owner@example.COM")}, QStringLiteral("Owner@Example.com"), {L("109_03")}},
        {"between words, then fixed",
         {QStringLiteral("mail me at new@example.com"), QStringLiteral(" new@example.com ")},
         QStringLiteral("new@example.com"),
         {L("109_03"), L("109_04"), QString(reconfirm).replace(QStringLiteral("%@"), QStringLiteral("new@example.com"))}},
        {"empty", {QString()}, QStringLiteral("new@example.com"), {L("109_03"), L("109_04")}},
    };
    for (const Case& c : cases) {
        // The history keeps growing over the cases; this marks where the titles of the present
        // case begin.
        const qsizetype before = alerts.history().size();
        RecoveryAddress::ask(&host, {});
        for (const QString& t : c.typed)
            alerts.answer(1, {t});
        // Only a changed address leads to the reconfirmation. It is known by having no text field
        // and by the first five characters of its title, since the whole title contains the
        // address and differs from the template.
        if (!alerts.isEmpty() && alerts.first().title.startsWith(reconfirm.left(5)) && alerts.first().textFields.isEmpty())
            alerts.answer(0);   // reconfirm "31_05"
        // Closes what is still open, such as the input that returns after an empty text, so that
        // the next case starts without pop-ups.
        while (!alerts.isEmpty())
            alerts.answer(0);
        QStringList titles;
        // Takes at most as many titles as the case lists, beginning after those of the earlier
        // cases.
        for (qsizetype i = before; i < alerts.history().size() && titles.size() < c.titles.size(); ++i)
            titles.append(alerts.history()[i].title);
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(RecoveryAddress::registered(), c.stored) << c.name;
    }
    // The input starts with the registered address.
    RecoveryAddress::ask(&host, {});
    EXPECT_EQ(alerts.last().fieldTexts, QStringList{QStringLiteral("new@example.com")});
}

TEST_F(PasscodeFixture, SettingsHubAsksOnceBeforeThePasscodeSettings)
{
    ScriptedAlerts alerts;
    Host host;
    int opened = 0;
    // Stands for opening the settings. The counter must rise by one for each call, whichever way
    // the pop-ups are answered.
    auto open = [&] { ++opened; };
    // Declined at the question: the settings open, and the question comes again next time.
    RecoveryAddress::askBeforePasscodeSettings(&host, open);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, L("109_15"));
    alerts.answer(0);
    EXPECT_EQ(opened, 1);
    // Registered there: "EMAILFIRST" is set with the address.
    RecoveryAddress::askBeforePasscodeSettings(&host, open);
    // Button 1 leads on to the address input, the second answer fills it in, and button 0 of the
    // last pop-up confirms the address.
    alerts.answer(1);
    alerts.answer(1, {QStringLiteral("hub@example.com")});
    alerts.answer(0);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("EMAILFIRST")));
    EXPECT_EQ(RecoveryAddress::registered(), QStringLiteral("hub@example.com"));
    // With the address registered the settings open at once and no pop-up is left waiting.
    RecoveryAddress::askBeforePasscodeSettings(&host, open);
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(PasscodeFixture, KeypadPicturesInEachMode)
{
    Host host;
    struct Case {
        const char* name;
        int mode;
        bool lockedOut;
        bool forgot;
    };
    registerAddress();
    for (const Case c : {Case{"keypad_check", 0, false, false}, Case{"keypad_create", 1, false, false},
                         Case{"keypad_change", 2, false, false}, Case{"keypad_locked_out", 0, true, false},
                         Case{"keypad_forgot", 0, false, true}}) {
        // Both values are in the user defaults and outlive a view. Left in place, the five wrong
        // entries of "keypad_locked_out" would still count when "keypad_forgot" begins.
        UserDefaults::standard().removeKey(QStringLiteral("PASSCODE_WRONGCOUNT"));
        UserDefaults::standard().removeKey(QStringLiteral("PASSCODE_LOCKEDUNTIL"));
        // A local child of the host: it goes at the end of each round, so the next picture holds
        // one keypad only, and always before the host, which would otherwise delete it too.
        PasscodeView view(c.mode, true, 0, 2, true, &host);
        view.showPasscode();
        EXPECT_EQ(view.geometry(), QRect(0, 0, 1024, 768));
        EXPECT_EQ(view.padOrigin(), QPoint(345, 151));
        // Half an entry, so that the picture shows the display partly filled.
        if (c.mode == 1)
            tap(view, "12");
        if (c.lockedOut || c.forgot) {
            // Three wrong entries bring up the forgot button, five lock the keypad.
            for (int i = 0; i < (c.forgot ? 3 : 5); ++i) {
                // The third wrong entry raises the question, which has to be answered before a
                // fourth can be typed. The forgot case stops at i = 2 and so leaves it open for
                // the picture.
                if (i == 3)
                    view.machine().forgotQuestionAnswered();
                tap(view, "9999");
                // Lets the delayed end of a wrong entry pass, so that the next four taps start a
                // new one.
                DelayedCall::advance(0.3);
            }
            EXPECT_EQ(view.forgotButton()->isVisibleTo(&view), c.forgot) << c.name;
            // The digits are disabled in both cases, by the open question as well as by the lock.
            EXPECT_EQ(view.key(0)->isEnabled(), false) << c.name;
        }
        host.show();
        savePng(&host, QString::fromLatin1(c.name));
    }
    // The bare pad at its owner's origin.
    QWidget owner;
    owner.resize(334, 520);
    PasscodeView bare(0, true, 1, 0, false, &owner);
    bare.showPasscode();
    // Without the full-screen surroundings the view begins 5 pixels left of its owner and takes
    // 516 of its 520 pixels in height, while the pad origin is (0, 0).
    EXPECT_EQ(bare.geometry(), QRect(-5, 0, 334, 516));
    EXPECT_EQ(bare.padOrigin(), QPoint(0, 0));
    savePng(&owner, QStringLiteral("keypad_bare"));
}

// Each mode's title as the keypad draws it stays out of the Cancel button's
// place: "Change Passcode" never runs into "Cancel".
TEST_F(PasscodeFixture, KeypadTitleKeepsClearOfTheCancel)
{
    Host host;
    for (int mode : {0, 1, 2}) {
        PasscodeView view(mode, true, 0, 2, true, &host);
        view.showPasscode();
        QLabel* title = view.titleLabel();
        QPushButton* cancel = view.cancelButton();
        // Stops here when there is no Cancel button, because the lines below use the pointer.
        ASSERT_TRUE(cancel && cancel->isVisibleTo(&view)) << mode;
        ASSERT_FALSE(title->text().isEmpty()) << mode;
        // Measured in the label's own font: the label's box may be wider than the text, so
        // comparing boxes would not tell how far apart the words are.
        const double textWidth = QFontMetricsF(title->font()).horizontalAdvance(title->text());
        EXPECT_LE(textWidth, title->width()) << title->text().toStdString();
        // Both texts are centred in their places; at least a space apart.
        const double textRight = title->geometry().center().x() + textWidth / 2;
        // Half the text's width is taken off the middle of the button. For example, a text 50 wide
        // centred at x 300 begins at 275, and a title 150 wide centred at 170 ends at 245, which
        // leaves 30 between them. geometry() counts from the parent, so both widgets need the same
        // one.
        const double cancelLeft = cancel->geometry().center().x() -
                                  QFontMetricsF(cancel->font()).horizontalAdvance(cancel->text()) / 2;
        EXPECT_GE(cancelLeft - textRight, QFontMetricsF(title->font()).horizontalAdvance(QLatin1Char(' ')))
            << title->text().toStdString();
    }
}

TEST_F(PasscodeFixture, KeypadTapsReachTheRulesAndTheDelegate)
{
    Host host;
    Recorder rec;
    // The third argument, 4, is expected back as extraInfo in the answer.
    PasscodeView view(0, true, 4, 2, true, &host);
    view.setDelegate(&rec);
    view.showPasscode();
    tap(view, "12");
    EXPECT_EQ(view.displayView()->visibleDots(), 2);
    QTest::mouseClick(view.key(11), Qt::LeftButton);   // backspace
    EXPECT_EQ(view.displayView()->visibleDots(), 1);
    // With the 2 taken back, the entry is now 1, 2, 3, 4, and its fourth digit completes it
    // without any further key.
    tap(view, "234");
    DelayedCall::advance(0.45);
    // Must stop on failure, since the next lines read the first element.
    ASSERT_EQ(rec.got.size(), 1);
    EXPECT_EQ(rec.got[0].result, 1);
    EXPECT_EQ(rec.got[0].extraInfo, 4);
}

TEST_F(PasscodeFixture, CreationWithTheAddressPopUps)
{
    ScriptedAlerts alerts;
    Host host;
    // Creation starts from no passcode, so one left in the settings is cleared before the view is
    // built.
    gSettings.OPT_PASSCODELOCK.clear();
    Recorder rec;
    PasscodeView view(1, true, 0, 2, true, &host);
    view.setDelegate(&rec);
    view.showPasscode();
    // The new passcode and its repetition in one go: 2468, then 2468 again. The address input
    // follows at once, before time is moved on.
    tap(view, "24682468");
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, L("109_03"));
    alerts.answer(0);                        // cancel: the warning
    EXPECT_EQ(alerts.last().title, L("109_02"));
    alerts.answer(1);                        // "109_08": the input again
    alerts.answer(1, {QStringLiteral("me@example.org")});
    alerts.answer(0);                        // reconfirm "31_05"
    EXPECT_EQ(RecoveryAddress::registered(), QStringLiteral("me@example.org"));
    // The address pop-ups end with an answer of their own, result 4. The one that carries the new
    // passcode, result 2, follows only after the delay.
    ASSERT_EQ(rec.got.size(), 1);
    EXPECT_EQ(rec.got[0].result, 4);
    DelayedCall::advance(0.45);
    ASSERT_EQ(rec.got.size(), 2);
    EXPECT_EQ(rec.got[1].result, 2);
    EXPECT_EQ(rec.got[1].passcode, QStringLiteral("2468"));
}

TEST_F(PasscodeFixture, SettingsScreenTurnsOnChangesAndTurnsOff)
{
    ScriptedAlerts alerts;
    gSettings.OPT_PASSCODELOCK.clear();
    PasscodeSetupDlg dlg;
    dlg.resize(540, 620);
    dlg.show();
    EXPECT_FALSE(dlg.passcodeStatus());
    EXPECT_EQ(dlg.mainButton()->text(), L("10_03"));
    EXPECT_FALSE(dlg.table()->row({0, 0}).selectable);
    savePng(&dlg, QStringLiteral("settings_off"));

    // On: create keypad, no address yet -> warning -> go on without.
    dlg.turnPasscode();
    ASSERT_TRUE(dlg.passcodeView());
    tap(*dlg.passcodeView(), "13571357");
    alerts.answer(0);
    alerts.answer(0);   // warning "109_13"
    // First the delayed answer of the keypad, then the events posted because of it; the settings
    // are read only after both.
    DelayedCall::advance(0.45);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.passcodeStatus());
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, QStringLiteral("1357"));
    EXPECT_TRUE(gSettings.OPT_LOCKTRANSFER);
    const QString file = UserDefaults::standard().path();
    // Looks the value up through a separate QSettings on the same path, so the key and the INI
    // format are checked too, not just what gSettings holds.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("OPT_PASSCODELOCK")).toString(),
              QStringLiteral("1357"));
    // Compared as a whole, so a single group or other bit fails. On Unix, Qt reports the rights of
    // a file's owner twice when that owner runs the test, as Owner and as User, hence the pairs.
    EXPECT_EQ(QFileInfo(file).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_FALSE(QFileInfo(QFileInfo(file).absolutePath()).permissions()
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther));

    // The address row registers an address.
    EXPECT_EQ(dlg.table()->row({2, 0}).detail, L("10_13"));
    // Emits the table's signal by hand, which takes the same path as a tap on the address row.
    emit dlg.table()->rowTapped({2, 0});
    alerts.answer(1, {QStringLiteral("owner@example.com")});
    alerts.answer(0);
    EXPECT_TRUE(dlg.sendPasscode());
    EXPECT_EQ(dlg.table()->row({2, 0}).detail, QStringLiteral("owner@example.com"));

    dlg.switchStartup(true);
    EXPECT_TRUE(gSettings.OPT_LOCKSTARTUP);
    dlg.changePasscodeStatus(true);
    savePng(&dlg, QStringLiteral("settings_on"));

    // Change.
    dlg.changePasscode();
    // A change asks for the present passcode first and then for the new one twice: 1357, 2424,
    // 2424.
    tap(*dlg.passcodeView(), "1357");
    tap(*dlg.passcodeView(), "24242424");
    DelayedCall::advance(0.45);
    QCoreApplication::processEvents();
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, QStringLiteral("2424"));
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("OPT_PASSCODELOCK")).toString(),
              QStringLiteral("2424"));

    // Off reaches the user defaults at once; transfer lock and address stay.
    dlg.turnPasscode();
    savePng(&dlg, QStringLiteral("settings_keypad"));
    tap(*dlg.passcodeView(), "2424");
    DelayedCall::advance(0.45);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.passcodeStatus());
    EXPECT_TRUE(gSettings.OPT_PASSCODELOCK.isEmpty());
    // The startup lock, switched on above, is cleared together with the passcode, unlike the
    // transfer lock.
    EXPECT_FALSE(gSettings.OPT_LOCKSTARTUP);
    EXPECT_TRUE(gSettings.OPT_LOCKTRANSFER);
    // A missing key and an empty value both read as an empty string here, so either passes.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("OPT_PASSCODELOCK")).toString(), QString());
    EXPECT_EQ(RecoveryAddress::registered(), QStringLiteral("owner@example.com"));
    EXPECT_FALSE(dlg.passcodeView());
}

TEST_F(PasscodeFixture, AnOlderWorldReadableSettingsFileIsTightenedOnOpen)
{
    const QString file = UserDefaults::standard().path();
    UserDefaults::standard().setString(QStringLiteral("OPT_PASSCODELOCK"), QStringLiteral("1234"));
    // Writes the file out first, so that the rights set next apply to a file that exists.
    UserDefaults::standard().synchronize();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                    | QFile::ReadGroup | QFile::ReadOther);
    // Opening again is what takes the group and other read rights away: 0644 becomes 0600.
    UserDefaults::standard().open();
    EXPECT_EQ(QFileInfo(file).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(PasscodeFixture, SettingsScreenHeaderHidesWhatIsBehindIt)
{
    // A red page behind the screen must not show through the header's gaps.
    QWidget behind;
    behind.resize(540, 620);
    QPalette red = behind.palette();
    red.setColor(QPalette::Window, Qt::red);
    behind.setPalette(red);
    behind.setAutoFillBackground(true);
    // Owned by the page behind it, which deletes it at the end of the test.
    auto* dlg = new PasscodeSetupDlg(&behind);
    dlg->setGeometry(behind.rect());
    behind.show();
    const QImage shot = behind.grab().toImage();
    int redPixels = 0;
    // Checks the upper 220 rows over the full width, where the header is; one pure red pixel is
    // enough to fail.
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(Qt::red))
                ++redPixels;
    EXPECT_EQ(redPixels, 0);
}
