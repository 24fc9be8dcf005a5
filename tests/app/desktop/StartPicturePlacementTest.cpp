// Pictures met by a start, given on its command line or kept by the run
// before, while the user is in another program's window: the last one's new
// note comes up as any handed picture's does: the window raised and active,
// its editor across the window, being typed, and a click below the picture
// types into the note (not a strip of the editor at the window's edge, whose
// click opens the photo).

#include "AppFixture.h"
#include "Eventually.h"

#include "app/KeptPictures.h"
#include "editor/body/AttachmentFiles.h"
#include "editor/content/NoteContent.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

enum class Given { OnTheCommandLine, KeptByTheLastRun };
const char* const kGivenNames[] = {"OnTheCommandLine", "KeptByTheLastRun"};

class StartPicturePlacement : public AppFixture, public ::testing::WithParamInterface<std::tuple<Given, int>> {
protected:
    // count pictures of their own colours, written under the home.
    QStringList pictures(int count) const
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(colourOf(i));
            const QString path = home->file(QStringLiteral("start-%1.png").arg(i));
            if (image.save(path))
                files << path;
        }
        return files;
    }
    static QColor colourOf(int i) { return QColor::fromHsv((i * 70) % 360, 200, 220); }
    // The editor on the last picture's new note, being typed (the keys go
    // to it), nothing under way.
    bool onTheLastPicture(int count) const
    {
        if (!editor() || !editor()->memoData() || !editor()->getEditingState() || editor()->isSaving() ||
            !editor()->body()->hasFocus())
            return false;
        const NoteContent::Body body = editor()->body()->content();
        if (body.attachments.size() != 1)
            return false;
        const QImage photo(AttachmentFiles::path(NoteContent::KindPhoto, body.attachments.front().fileName));
        if (photo.isNull())
            return false;
        const QColor c = photo.pixelColor(photo.rect().center()), w = colourOf(count - 1);
        return qAbs(c.red() - w.red()) < 30 && qAbs(c.green() - w.green()) < 30 && qAbs(c.blue() - w.blue()) < 30;
    }
    // The app started as AppFixture::start starts it, another program's
    // window taking the desktop's activation as the app's window shows.
    void startWhileAnotherWindowIsActive(const QStringList& handedOver)
    {
        makeApp(handedOver);
        other_ = std::make_unique<QWidget>();
        other_->setWindowTitle(QStringLiteral("another program"));
        other_->resize(200, 100);
        other_->show();
        ASSERT_TRUE(app->initApp()) << app->startError().toStdString();
        // The store was made anew: the start goes on behind its overlay, on a later turn.
        ASSERT_TRUE(app->steps().contains(QStringLiteral("overlay")));
        other_->activateWindow();
        ASSERT_EVENTUALLY(app->desktopView() != nullptr);
        ASSERT_EVENTUALLY(app->steps().contains(QStringLiteral("showMainView")));
        ASSERT_EVENTUALLY(app->calendarsAnswered());
        gSettings.animateTransitions = false;
        app->mainWindow()->applyScale(1.0);
    }
    // A slide or fade of the window's still runs.
    bool moving() const
    {
        const QList<QAbstractAnimation*> runs = top()->findChildren<QAbstractAnimation*>();
        return std::any_of(runs.cbegin(), runs.cend(),
                           [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }
    // Lies across the window's width, none of it past an edge.
    bool whole(const QRect& r) const { return r.left() >= 0 && r.right() < top()->width() && r.width() > 0; }
    // Where the editor lies on the window.
    QRect editorOnWindow() const { return QRect(editor()->mapTo(top(), QPoint(0, 0)), editor()->size()); }

    void TearDown() override
    {
        other_.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<QWidget> other_;
};

} // namespace

TEST_P(StartPicturePlacement, TheLastNoteComesUpWholeForTyping)
{
    const auto [given, count] = GetParam();
    const QStringList files = pictures(count);
    ASSERT_EQ(files.size(), count);
    app.reset();
    QCoreApplication::processEvents();
    if (given == Given::KeptByTheLastRun) {
        std::vector<std::pair<QString, QByteArray>> kept;
        for (const QString& f : files) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            kept.emplace_back(f, file.readAll());
        }
        ASSERT_TRUE(KeptPictures::keep(KeptPictures::folder(), kept).isEmpty());
    }
    // A start that makes its store anew (a first start, or one after the
    // data folder went) shows the window before it goes on.
    ASSERT_TRUE(QDir(DataHome::quiloFolder()).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(startWhileAnotherWindowIsActive(given == Given::OnTheCommandLine ? files : QStringList()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return onTheLastPicture(count); }, kEventuallyMs))
        << "the last picture's note never came up for typing";
    // Across the window's width once nothing moves it (a strip of it at the
    // right edge never is).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !moving() && whole(editorOnWindow()); }, kEventuallyMs))
        << "the editor lies at " << editorOnWindow().x() << "," << editorOnWindow().y() << " "
        << editorOnWindow().width() << "x" << editorOnWindow().height();
    shot(QStringLiteral("start-picture"));
    EXPECT_EQ(QGuiApplication::focusWindow(), top()->windowHandle()) << "the app's window is not the active one";
    EXPECT_TRUE(editor()->doneButton()->isVisible());

    // A click below the picture, then a word: it is typed into the note.
    QTextEdit* body = qobject_cast<QTextEdit*>(editor()->body()->widget());
    ASSERT_NE(body, nullptr);
    QWidget* viewport = body->viewport();
    const QPoint below = viewport->mapTo(top(), QPoint(viewport->width() / 2, viewport->height() - 40));
    ASSERT_TRUE(top()->rect().contains(below));
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, below);
    QCoreApplication::processEvents();
    EXPECT_EQ(main()->presentedSheet(), nullptr) << "the click opened the photo viewer";
    type(QStringLiteral("harbor"));
    EXPECT_TRUE(editor()->body()->content().text.contains(QStringLiteral("harbor")));
}

INSTANTIATE_TEST_SUITE_P(
    EachWayAndCount, StartPicturePlacement,
    ::testing::Combine(::testing::Values(Given::OnTheCommandLine, Given::KeptByTheLastRun), ::testing::Values(1, 3)),
    [](const ::testing::TestParamInfo<std::tuple<Given, int>>& info) {
        return std::string(kGivenNames[int(std::get<0>(info.param))]) + "_" + std::to_string(std::get<1>(info.param));
    });
