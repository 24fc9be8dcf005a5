// A note's Mail as the user meets it, with stand-ins for the desktop's
// programs: the mail program, then the message file, then the mailto link,
// each tried when the one before could not start or failed, and a message
// when nothing took the mail. A note without a body is mailed as well. A
// mail program's end counts whenever it comes: one that fails late, after the
// editor has closed, is still followed by the other ways and told over the
// window; one that runs on has the mail while it runs.

#include "Eventually.h"
#include "FakeMailPrograms.h"
#include "TempHome.h"

#include "editor/share/NoteShare.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

using Tool = FakeMailPrograms::MailTool;
using Ending = FakeMailPrograms::Ending;

enum class Told { Nothing, SavedAndOpened, LinkOpened, NothingOpened };

struct Row {
    const char* name;
    Tool tool;
    std::optional<int> fileExit;   // xdg-open on the message file; none: no xdg-open
    std::optional<int> linkExit;   // xdg-open on the mailto: link
    QString title;
    QString text;
    QStringList programs;          // what ran, in order
    Told told;
    Ending ending = Ending::AtOnce;  // when the mail program ends
    bool editorClosed = false;       // the screen that mailed goes before the program ends
};

QStringList messageFiles()
{
    const QDir docs(DataHome::documents());
    QStringList out;
    for (const QString& name : docs.entryList({QStringLiteral("*.eml")}, QDir::Files))
        out << docs.filePath(name);
    return out;
}

} // namespace

TEST(MailHandOver, EachWayIsTriedWhenTheOneBeforeFailsAndNothingWorkingIsTold)
{
    const QString title = QStringLiteral("Harbor lesson");
    const QString text = QStringLiteral("bring the charts");
    const QStringList email{"xdg-email"};
    const QStringList emailFile{"xdg-email", "xdg-open"};
    const QStringList emailFileLink{"xdg-email", "xdg-open", "xdg-open"};
    const QStringList fileLink{"xdg-open", "xdg-open"};
    const Row rows[] = {
        {"the mail program opens it", Tool::Works, 0, 0, title, text, email, Told::Nothing},
        {"a to-do with only a title", Tool::Works, 3, 3, QStringLiteral("Pay the rent"), QString(), email, Told::Nothing},
        {"the mail program cannot start", Tool::CannotStart, 0, 0, title, text, {"xdg-open"}, Told::SavedAndOpened},
        {"the mail program fails", Tool::Fails, 0, 0, title, text, emailFile, Told::SavedAndOpened},
        {"the file opens with nothing, the link does", Tool::Fails, 3, 0, title, text, emailFileLink, Told::LinkOpened},
        {"nothing takes the mail", Tool::Fails, 3, 4, title, text, emailFileLink, Told::NothingOpened},
        {"no mail program, nothing opens the file or link", Tool::Absent, 3, 3, title, text, fileLink,
         Told::NothingOpened},
        {"no program at all", Tool::Absent, std::nullopt, std::nullopt, title, text, {}, Told::NothingOpened},
        {"the mail program fails late, the editor closed", Tool::Fails, 0, 0, title, text, emailFile,
         Told::SavedAndOpened, Ending::Late, true},
        {"the mail program ends well late", Tool::Works, 3, 3, title, text, email, Told::Nothing, Ending::Late},
        {"the mail program runs on, then is ended", Tool::Works, 3, 0, title, text, emailFileLink, Told::LinkOpened,
         Ending::WhenEnded},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempHome home;
        ScriptedAlerts alerts;
        QWidget window;
        QPointer<QWidget> screen = new QWidget(&window);
        FakeMailPrograms fakes(r.tool, r.fileExit, r.linkExit, r.ending);
        NoteShare::mail(screen, ShareContent{r.title, {r.text, {}, {}}, {}});
        if (r.editorClosed)
            delete screen;
        const int waitMs = kEventuallyMs + (r.ending == Ending::AtOnce ? 0 : FakeMailPrograms::kLateSeconds * 1000);
        if (r.ending == Ending::WhenEnded) {
            // Running on is having the mail: nothing is told, nothing kept.
            ASSERT_EVENTUALLY_WITHIN(fakes.ranLate(), waitMs);
            EXPECT_FALSE(fakes.allEnded());
            EXPECT_TRUE(alerts.isEmpty()) << alerts.last().message.toStdString();
            EXPECT_TRUE(messageFiles().isEmpty());
            fakes.endRuns();
        }

        if (r.told == Told::Nothing) {
            // The subject, and the body only when there is one: the program refuses an empty one.
            QString call = QStringLiteral("xdg-email [--utf8] [--subject] [%1]").arg(r.title);
            if (!r.text.isEmpty())
                call += QStringLiteral(" [--body] [%1]").arg(r.text);
            (void)QTest::qWaitFor([&] { return fakes.runs() == QStringList{call} && fakes.allEnded(); }, waitMs);
            EXPECT_EQ(fakes.runs().join(QLatin1Char('\n')).toStdString(), call.toStdString());
            ASSERT_TRUE(fakes.allEnded()) << "the mail program was not seen to end";
            // Its answer is in: a failure would have written the message file at once.
            EXPECT_TRUE(alerts.isEmpty()) << alerts.last().message.toStdString();
            EXPECT_TRUE(messageFiles().isEmpty());
            EXPECT_EQ(r.programs, fakes.programs());
            continue;
        }
        ASSERT_EVENTUALLY_WITHIN(!alerts.isEmpty(), waitMs);
        // Told over the screen that mailed, or over its window once it is gone.
        EXPECT_EQ(alerts.lastOver(), r.editorClosed ? &window : screen.data());
        EXPECT_EQ(fakes.programs().join(QLatin1Char(' ')).toStdString(), r.programs.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(alerts.count(), 1);
        const QStringList files = messageFiles();
        ASSERT_EQ(files.size(), 1) << "the whole mail is kept as a message file";
        const char* key = r.told == Told::SavedAndOpened ? "share.mail_file"
                          : r.told == Told::LinkOpened   ? "share.mail_link"
                                                         : "share.mail_unopened";
        const QString expected = LocalizedString(QString::fromLatin1(key)).replace(QStringLiteral("%@"), files.first());
        EXPECT_FALSE(LocalizedString(QString::fromLatin1(key)).isEmpty()) << key;
        EXPECT_EQ(alerts.last().message.toStdString(), expected.toStdString());
        if (r.programs.size() > 1 && r.programs.last() == "xdg-open") {
            EXPECT_TRUE(fakes.runs().last().startsWith(r.told == Told::SavedAndOpened ? "xdg-open [/" : "xdg-open [mailto:"))
                << fakes.runs().last().toStdString();
        }
    }
}
