// The main screens as a user first meets them, rendered offscreen in both
// orientations at a fixed time with fixed notes, compared with the approved
// pictures (ScreenCompare.h tells how to re-approve).

#include "Eventually.h"
#include "ScreenCompare.h"
#include "TempHome.h"
#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppAssembly.h"
#include "shell/main/MainChildren.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "model/ModelConstants.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Monday 14 December 2026, 10:30 in Berlin (the suite's time zone).
double fixedNow()
{
    return double(QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Europe/Berlin")).toSecsSinceEpoch());
}

// One started app with the sample notes and a few more, in one orientation.
class ScreenApp {
public:
    explicit ScreenApp(bool portrait) : delegate_({}, assembleMainChildren())
    {
        gSettings.clear();
        Clock::setFixed(fixedNow());
        ViewAnimation::setEnabled(false);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        delegate_.setQuiet(true);
        delegate_.setQuitAction([] {});
        ok_ = delegate_.initApp();
        if (!ok_)
            return;
        ok_ = eventually([this] { return delegate_.steps().contains(QStringLiteral("showMainView")); });
        seed();
        if (portrait)
            delegate_.mainWindow()->rotateTo(InterfaceOrientation::Portrait);
        settle();
    }
    ~ScreenApp()
    {
        delegate_.prepareTerminate();
        ViewAnimation::setEnabled(true);
        Clock::reset();
    }

    bool ok() const { return ok_; }
    QWidget* window() const { return delegate_.window(); }
    MainView* main() const { return delegate_.desktopView(); }
    ListView* list() const { return find<ListView>(); }
    template <typename T>
    static T* find()
    {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible())
                return t;
        }
        return nullptr;
    }
    int folder() const { return folder_; }
    int note() const { return note_; }

    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(30);
        }
    }
    QImage shot()
    {
        settle();
        return window()->grab().toImage();
    }

private:
    static bool eventually(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            QTest::qWait(10);
        return done();
    }
    int add(int kind, const QString& title, const QString& text, int bg, std::optional<double> due = {},
            int status = 0)
    {
        Data_Note n;
        n.setNoteType(kind);
        n.setFolderidx(folder_);
        n.setTitle(title);
        n.setBgidx(bg);
        n.setRegdate(fixedNow() - 3600);
        n.setCreatedate(fixedNow() - 7200);
        if (due)
            n.setDuedate(due);
        n.setStatus(status);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        return stored ? stored->idx() : -1;
    }
    void seed()
    {
        folder_ = gDBAccess->insertFolderWithTitle(QStringLiteral("Home"), {}, {}, 8, 6, false, 0, 16, 3, 0, 0, 0,
                                                   true, 0, 0, 0x1111);
        const double day = 86400;
        note_ = add(kNoteKindNote, QStringLiteral("Trip to the coast"),
                    QStringLiteral("Trip to the coast\nPack the blue tent\nBook the ferry for Friday"), 0);
        add(kNoteKindNote, QStringLiteral("Recipes"), QStringLiteral("Recipes\nLemon cake\nOnion soup"), 5);
        add(kNoteKindTodo, QStringLiteral("Pay the rent"), QStringLiteral("Pay the rent"), 2, fixedNow() + day);
        add(kNoteKindTodo, QStringLiteral("Call the plumber"), QStringLiteral("Call the plumber"), 2, fixedNow() - 2 * day, 1);
        add(kNoteKindDiary, QStringLiteral("A quiet Sunday"), QStringLiteral("A quiet Sunday\nLong walk by the river"), 1);
        gDBAccess->reloadFolderList();
        main()->OnInitFolderItem();
        main()->showFolder(folder_);
    }

    TempHome home_;
    QuiloHDAppDelegate delegate_;
    bool ok_ = false;
    int folder_ = -1;
    int note_ = -1;
};

class Screens : public ::testing::TestWithParam<bool> {
protected:
    QString name(const QString& screen) const
    {
        return screen + (GetParam() ? QStringLiteral("-portrait") : QStringLiteral("-landscape"));
    }
    void expectApproved(const QString& screen, const QImage& shot)
    {
        const ScreenCompare::Result r = ScreenCompare::check(name(screen), shot);
        EXPECT_TRUE(r.same) << r.message.toStdString();
    }
};

TEST_P(Screens, ListInEveryViewMode)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    const char* modes[] = {"list-tile", "list-list", "list-todo", "list-diary", "list-detail", "list-photo"};
    for (int mode = 0; mode < 6; ++mode) {
        app.list()->topBar()->Response_PopupMenuCtrl(1, mode);
        expectApproved(QString::fromLatin1(modes[mode]), app.shot());
    }
}

TEST_P(Screens, ViewModeMenu)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    app.list()->topBar()->OnView();
    expectApproved(QStringLiteral("menu-view-mode"), app.shot());
}

TEST_P(Screens, MonthCalendar)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    app.list()->topBar()->OnCalendar();
    expectApproved(QStringLiteral("month-calendar"), app.shot());
}

TEST_P(Screens, EditorReadingAndEditing)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    app.main()->showNote(app.note(), false);
    expectApproved(QStringLiteral("editor-reading"), app.shot());
}

TEST_P(Screens, SettingsHub)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    app.main()->showSetup();
    expectApproved(QStringLiteral("settings-hub"), app.shot());
}

TEST_P(Screens, Alert)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    AlertQuestion question;
    question.title = QStringLiteral("No recovery e-mail");
    question.message = QStringLiteral("Without an address a forgotten passcode cannot be mailed to you.");
    question.buttons = {QStringLiteral("Cancel"), QStringLiteral("Continue without")};
    question.cancelIndex = 0;
    showAlert(app.window(), question, [](int, const QStringList&) {});
    expectApproved(QStringLiteral("alert"), app.shot());
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, Screens, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Portrait") : std::string("Landscape");
                         });

// The comparison itself: a widget moved by a few points fails it.
TEST(ScreenCompareTest, AMovedWidgetFailsTheComparison)
{
    QWidget page;
    page.resize(400, 300);
    page.setStyleSheet(QStringLiteral("background: white;"));
    auto* box = new QWidget(&page);
    box->setStyleSheet(QStringLiteral("background: rgb(60, 130, 227);"));
    box->setGeometry(40, 40, 120, 40);
    page.show();
    const QImage approved = ScreenCompare::stored(page.grab().toImage());
    EXPECT_TRUE(ScreenCompare::compare(approved, ScreenCompare::stored(page.grab().toImage())).same);
    box->move(46, 40);
    EXPECT_FALSE(ScreenCompare::compare(approved, ScreenCompare::stored(page.grab().toImage())).same);
    box->move(40, 40);
    box->setStyleSheet(QStringLiteral("background: rgb(212, 66, 66);"));
    EXPECT_FALSE(ScreenCompare::compare(approved, ScreenCompare::stored(page.grab().toImage())).same);
}

} // namespace
