// Share › Mail pressed on the window of the running app on a computer where
// neither a mail program nor the desktop's opener takes the mail: the user is
// told so, and where the mail was kept.

#include "AppFixture.h"
#include "Eventually.h"
#include "FakeMailPrograms.h"

#include "editor/screen/TextEditor.h"
#include "model/Data_Note.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/ui/AlertOverlay.h"
#include "toolkit/controls/DrawnButton.h"

#include <QDir>
#include <QTest>
#include <QWindow>

namespace {

// The in-window alerts, each question also kept to be read.
class SeenAlerts : public AlertPresenter {
public:
    // The order matters: clearing the current presenter first makes current() yield the in-window
    // one, which is kept before this object takes its place. Asked for after that, current() would
    // return this object, and present() would call itself without end.
    SeenAlerts()
    {
        AlertPresenter::setCurrent(nullptr);
        window_ = &AlertPresenter::current();
        AlertPresenter::setCurrent(this);
    }
    // Clears the presenter so that no pointer to this object outlives it.
    ~SeenAlerts() override { AlertPresenter::setCurrent(nullptr); }
    void present(QWidget* over, const AlertQuestion& question, AlertAnswer answer) override
    {
        // Recorded before it is passed on, so a question is already counted in seen by the time
        // its alert shows.
        seen << question;
        window_->present(over, question, std::move(answer));
    }
    QList<AlertQuestion> seen;

private:
    AlertPresenter* window_ = nullptr;
};

class ShareMail : public AppFixture {
protected:
    // Sent to the native window instead of a chosen widget, so Qt finds the receiver under the
    // point as it does for a real mouse; the point must be in top()'s coordinates.
    void click(const QPoint& inTop)
    {
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, inTop);
        QCoreApplication::processEvents();
    }
    QPoint buttonAt(const AlertOverlay* alert, int index) const
    {
        return alert->mapTo(top(), alert->buttonRect(index).center());
    }
};

using ShareMailTurned = InBothOrientations<ShareMail>;

} // namespace

TEST_P(ShareMailTurned, MailThatNothingTakesIsToldWithTheFileItWasKeptIn)
{
    Data_Note note = typedItem(0, QStringLiteral("Harbor lesson"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Harbor lesson\nbring the charts")));
    // Lives to the end of the test, so it sees both questions: the share sheet makes seen.size()
    // 1, and the message about the unsent mail makes it 2.
    SeenAlerts alerts;
    FakeMailPrograms fakes(FakeMailPrograms::MailTool::Fails, 3, 3);
    DrawnButton* share = editor()->button(QStringLiteral("share"));
    ASSERT_NE(share, nullptr);
    ASSERT_EVENTUALLY(share->isVisible() && share->isEnabled());

    click(share->mapTo(top(), share->rect().center()));
    AlertOverlay* sheet = nullptr;
    ASSERT_EVENTUALLY((sheet = shownAlert()) != nullptr);
    ASSERT_EQ(alerts.seen.size(), 1);
    // value(0) gives an empty string for a sheet without buttons, so the check fails cleanly
    // instead of reading out of range. Index 0 is also the button clicked next.
    ASSERT_EQ(alerts.seen.first().buttons.value(0), LocalizedString(QStringLiteral("32_11")));
    click(buttonAt(sheet, 0));

    // The mail program, the message file and the link were each tried.
    ASSERT_EVENTUALLY(alerts.seen.size() == 2 && shownAlert() != nullptr);
    EXPECT_EQ(fakes.programs().join(QLatin1Char(' ')).toStdString(), "xdg-email xdg-open xdg-open");
    const QDir docs(DataHome::documents());
    const QStringList files = docs.entryList({QStringLiteral("*.eml")}, QDir::Files);
    // The test does not know the file's name beforehand, so it needs exactly one match to build
    // the expected text from.
    ASSERT_EQ(files.size(), 1);
    // The full path of the kept file takes the place of the "%@" in the localized text, so the
    // alert must name the very file found on disk.
    const QString told =
        LocalizedString(QStringLiteral("share.mail_unopened")).replace(QStringLiteral("%@"), docs.filePath(files.first()));
    EXPECT_EQ(alerts.seen.last().message.toStdString(), told.toStdString());
    shot(QStringLiteral("share-mail-nothing-takes-it"));

    click(buttonAt(shownAlert(), 0));
    ASSERT_EVENTUALLY(shownAlert() == nullptr);
    ASSERT_TRUE(editor() && editor()->memoData());
    EXPECT_EQ(editor()->memoData()->idx(), note.idx()) << "the note stays open";
}

VQ_IN_BOTH_ORIENTATIONS(ShareMailTurned);
