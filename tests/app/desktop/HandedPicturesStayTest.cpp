// A picture handed over is in exactly one place until its note is stored:
// waiting in the running app, kept in Library/HandedPictures, or in a stored
// note. Every picture ends a note once, or is still kept.
//
// - The run ended at each step of a placement (waiting behind a dialog,
//   taken while the note shown waits to be saved, that save committed and
//   not yet answered, the picture's own note being saved) by a window close,
//   a SIGTERM, a SIGHUP or the display lost: after the next start each
//   picture is a note once.
// - Kept pictures (short names and names at the file system's limit) met by
//   the next start: a plain start, the run killed at each change it makes on
//   disk (its files copied then, the next start made on the copy), a nearly
//   full disk, a full disk: each a note once or still kept, and once there
//   is room, a note once. What is told names files that exist.
// - Pictures waiting behind a dialog, with room or on a full disk, then a
//   window close or a SIGTERM: the close asks first when they could not be
//   kept; a SIGTERM keeps what it can and says what it could not.
// - A kept picture taken out of its new note (Undo, its Delete, Delete Note,
//   Delete Note on a note the store refused, the note emptied) or left in, before and after the note's first store,
//   then a window close, a SIGTERM or a SIGKILL: what the user took out stays
//   out, and no kept file outlives the run that stored its note.
// - A start that cannot read the notes: kept pictures whose notes may be
//   stored stay kept as they are until a start can.
// - A close on a full disk with refused typing and pictures it cannot keep:
//   the question names both, and Quit Anyway leaves no photo no note names.
// - A start on a nearly full disk: what it says of the kept pictures.

#include "AppFixture.h"
#include "DiskFull.h"
#include "Eventually.h"
#include "WriterGate.h"

#include "app/KeptPictures.h"
#include "app/QuitSignals.h"
#include "editor/body/AttachmentFiles.h"
#include "editor/body/BodyObjects.h"
#include "editor/content/NoteContent.h"
#include "editor/photo/PhotoDlg.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"
#include "store/StoreWriter.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <sqlite3.h>

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kWelcome = 1;

QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// Picture i: its top half a colour of its own (how a note's photo is known
// again), its bottom half that colour too or, heavy, noise that makes its
// stored photo larger than a nearly full disk takes.
QColor colourOf(int i) { return QColor::fromHsv((i * 36) % 360, 220, 230); }

QImage pictureNo(int i, bool heavy)
{
    // A heavy one is as wide as a stored photo (not scaled, so its noise stays).
    QImage image(heavy ? QSize(960, 720) : QSize(400, 300), QImage::Format_RGB32);
    image.fill(colourOf(i));
    if (heavy) {
        QRandomGenerator noise(quint32(i + 1));
        for (int y = image.height() / 2; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, noise.generate() | 0xff000000u);
    }
    return image;
}

// Which picture an image is: its index, -1 when none.
int whichPicture(const QImage& image, int count)
{
    if (image.isNull())
        return -1;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 4);
    for (int i = 0; i < count; ++i) {
        const QColor w = colourOf(i);
        if (qAbs(c.red() - w.red()) < 30 && qAbs(c.green() - w.green()) < 30 && qAbs(c.blue() - w.blue()) < 30)
            return i;
    }
    return -1;
}

QList<Data_Note> storedNotes()
{
    return gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true);
}

QStringList keptFiles() { return KeptPictures::waiting(KeptPictures::folder()); }

enum class End { WindowClosed, Sigterm, Sighup, DisplayLost };
const char* const kEndNames[] = {"Close", "Sigterm", "Sighup", "DisplayLost"};

// The hands the three tables share.
class PictureHands : public AppFixture {
protected:
    void TearDown() override
    {
        full_.reset();
        AppFixture::TearDown();
    }

    // count pictures written into the home, named short or at the limit.
    QStringList handedFiles(int count, bool longNames, bool heavy = false, bool alternate = false) const
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // 82 Hangul letters: 246 bytes, past the limit once kept with its number.
            const QString stem = longNames ? QString(82, QChar(0xAC00 + i)) : QStringLiteral("harbor");
            const QString path = home->file(QStringLiteral("%1-%2.png").arg(stem).arg(i, 2, 10, QLatin1Char('0')));
            if (pictureNo(i, heavy && (!alternate || i % 2 == 0)).save(path))
                files << path;
        }
        return files;
    }
    void openWelcome()
    {
        ASSERT_TRUE(openFromList(kWelcome));
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && !editor()->isSaving());
    }
    // The note settings popover over Welcome: the pictures wait for it.
    void openADialog()
    {
        tap(editor()->button(QStringLiteral("settings")));
        ASSERT_EVENTUALLY(shownPopover() != nullptr);
    }
    // The run ended as the program's start wires each end.
    void endTheRun(End end)
    {
        int quits = 0;
        app->setQuitAction([&quits] { ++quits; });
        switch (end) {
        case End::WindowClosed:
            QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent);
            break;
        case End::Sigterm:
        case End::Sighup: {
            QuitSignals quitSignals([this](int) { app->mainWindow()->close(); });
            ::raise(end == End::Sigterm ? SIGTERM : SIGHUP);
            ASSERT_EVENTUALLY_EQ(quits, 1);
            break;
        }
        case End::DisplayLost: app->displayLost(); return;
        }
        ASSERT_EVENTUALLY_EQ(quits, 1);
    }
    // An editor showing a picture's new note.
    bool editorOnAPicture() const
    {
        return editor() && editor()->memoData() && editor()->body()->content().attachments.size() == 1 &&
               !editor()->body()->content().text.contains(QStringLiteral("A note can hold"));
    }
    // The start's pictures placed: every one in a stored note or the
    // editor's, or told; the editor left as a user leaves it.
    void settle()
    {
        for (int i = 0; i < 200; ++i) {
            QTest::qWait(20);
            while (!alerts.isEmpty())
                alerts.answer(0);
            if (editor() && editor()->isSaving())
                continue;
            if (editorOnAPicture() && main()->isShowTextView() && !main()->isEditorHidden()) {
                tap(editor()->backButton());
                continue;
            }
            writesSettled();
            if (!editor() || !editor()->isSaving())
                break;
        }
        QTest::qWait(50);
        writesSettled();
        while (!alerts.isEmpty())
            alerts.answer(0);
    }
    // Of `count` pictures: how many notes hold each, and how many kept files.
    struct Places {
        QList<int> notes, kept;
    };
    static Places places(int count, const QList<Data_Note>& before)
    {
        Places p{QList<int>(count, 0), QList<int>(count, 0)};
        for (const Data_Note& n : storedNotes()) {
            if (std::any_of(before.cbegin(), before.cend(), [&](const Data_Note& b) { return b.idx() == n.idx(); }))
                continue;
            for (const QString& photo : NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(n.idx()))) {
                const int i = whichPicture(QImage(AttachmentFiles::path(NoteContent::KindPhoto, photo)), count);
                if (i >= 0)
                    ++p.notes[i];
            }
        }
        for (const QString& f : keptFiles()) {
            const int i = whichPicture(QImage(f), count);
            if (i >= 0)
                ++p.kept[i];
        }
        return p;
    }
    // Each picture a note once (stillKeptMayBe: or, instead, kept once).
    static void expectEachOnce(int count, const QList<Data_Note>& before, bool stillKeptMayBe)
    {
        // A kept file goes when the store's answer that its note is stored
        // comes back, a moment after the note itself: wait for that answer.
        const auto settled = [&](const Places& at) {
            for (int i = 0; i < count; ++i) {
                if (stillKeptMayBe ? at.notes[i] + at.kept[i] != 1 : !(at.notes[i] == 1 && at.kept[i] == 0))
                    return false;
            }
            return true;
        };
        for (int waited = 0; waited < 5000 && !settled(places(count, before)); waited += 50)
            QTest::qWait(50);
        const Places p = places(count, before);
        for (int i = 0; i < count; ++i) {
            if (stillKeptMayBe) {
                EXPECT_EQ(p.notes[i] + p.kept[i], 1) << "picture " << i << ": notes " << p.notes[i] << ", kept " << p.kept[i];
            } else {
                EXPECT_TRUE(p.notes[i] == 1 && p.kept[i] == 0)
                    << "picture " << i << ": notes " << p.notes[i] << ", kept " << p.kept[i];
            }
        }
    }
    // The picture folders hold no file (nor thumbnail) that no note names.
    static void expectNoUnnamedFile()
    {
        QSet<QString> named;
        for (const Data_Note& n : storedNotes()) {
            for (const QString& name : NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(n.idx())))
                named.insert(name);
            for (const QString& name : NoteAttachColumns::fileNames(gDBAccess->getNoteAttachDraw(n.idx())))
                named.insert(name);
        }
        for (int kind : {NoteContent::KindPhoto, NoteContent::KindDrawing}) {
            for (QString f : QDir(AttachmentFiles::folder(kind)).entryList(QDir::Files)) {
                if (f.startsWith(QLatin1String("thumb_")))
                    f.remove(0, 6);
                EXPECT_TRUE(named.contains(f)) << "no note names " << f.toStdString();
            }
        }
    }
    // What was told names files that exist: every kept path an alert names.
    void expectToldFilesExist() const
    {
        for (const AlertQuestion& a : alerts.history()) {
            for (const QString& line : a.message.split(QLatin1Char('\n'))) {
                const qsizetype at = line.indexOf(KeptPictures::folder());
                if (at < 0)
                    continue;
                QString path = line.mid(at);
                const qsizetype end = path.indexOf(QLatin1Char(' '), path.lastIndexOf(QLatin1Char('/')));
                if (end > 0)
                    path.truncate(end);
                EXPECT_TRUE(QFile::exists(path)) << "told of a file that is not there: " << path.toStdString();
            }
        }
    }

    // The home as a kill at this moment leaves it, copied under `to`.
    static void copyTree(const QString& from, const QString& to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // A kill leaves no shared-memory index the next open trusts, and
            // the crash gate is not what is looked at here.
            if (f.endsWith(QLatin1String("-shm")) || f.contains(QLatin1String("/CrashReports/")))
                continue;
            const QString target = to + f.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(f, target);
        }
    }

    std::optional<DiskFull> full_;
};

// ---- 1. the run ends at each step of a placement

enum class Step { Queued, Taken, ShownNoteSaving, NewNoteSaving };
const char* const kStepNames[] = {"Queued", "Taken", "ShownNoteSaving", "NewNoteSaving"};

class PlacedThenEnded : public PictureHands, public ::testing::WithParamInterface<std::tuple<int, Step, End>> {};

} // namespace

TEST_P(PlacedThenEnded, EachPictureIsANoteOnceAfterTheNextStart)
{
    const auto [count, step, end] = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWelcome());
    const QList<Data_Note> before = storedNotes();
    const QStringList files = handedFiles(count, false);
    ASSERT_EQ(files.size(), count);

    std::optional<WriterGate> gate;
    switch (step) {
    case Step::Queued:
        ASSERT_NO_FATAL_FAILURE(openADialog());
        ASSERT_TRUE(handOver(files));
        QTest::qWait(200);
        break;
    case Step::Taken:
    case Step::ShownNoteSaving:
        // Welcome changed: its save comes first, and waits behind the gate.
        gate.emplace();
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" soon")));
        ASSERT_TRUE(handOver(files));
        QTest::qWait(100);
        ASSERT_FALSE(editorOnAPicture()) << "the first picture did not wait for Welcome's save";
        if (step == Step::ShownNoteSaving) {
            gate->release();
            StoreWriter::shared().drain();   // committed; the answer not yet taken
        }
        break;
    case Step::NewNoteSaving:
        // Welcome unchanged: the first picture's note comes at once, and its
        // save (the next picture's turn, or the user leaving) waits.
        gate.emplace();
        ASSERT_TRUE(handOver(files));
        ASSERT_EVENTUALLY(editorOnAPicture());
        if (count == 1)
            tap(editor()->backButton());
        QTest::qWait(100);
        break;
    }
    // The end waits for the store's writer: the gate opens from elsewhere.
    std::thread opener;
    if (gate)
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            gate->release();
        });
    endTheRun(end);
    if (opener.joinable())
        opener.join();
    if (HasFatalFailure())
        return;
    for (const QString& f : files)
        QFile::remove(f);   // the program that handed them over may take them away

    ASSERT_NO_FATAL_FAILURE(startAgain());
    settle();
    shot(QStringLiteral("placed-then-ended"));
    expectEachOnce(count, before, false);
    EXPECT_TRUE(keptFiles().isEmpty()) << keptFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(KeptPictures::folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    expectNoUnnamedFile();
}

// Each step at a window close, each other end at the step that took the
// picture off the queue: with one picture and with ten.
static std::vector<std::tuple<int, Step, End>> placementRows()
{
    std::vector<std::tuple<int, Step, End>> rows;
    for (int count : {1, 10}) {
        for (Step step : {Step::Queued, Step::Taken, Step::ShownNoteSaving, Step::NewNoteSaving})
            rows.emplace_back(count, step, End::WindowClosed);
        for (End end : {End::Sigterm, End::Sighup, End::DisplayLost})
            rows.emplace_back(count, Step::Taken, end);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    EachStepAndEnd, PlacedThenEnded, ::testing::ValuesIn(placementRows()),
    [](const ::testing::TestParamInfo<std::tuple<int, Step, End>>& info) {
        return "Pictures" + std::to_string(std::get<0>(info.param)) + "_" + kStepNames[int(std::get<1>(info.param))] +
               "_" + kEndNames[int(std::get<2>(info.param))];
    });

// ---- 2. kept pictures met by the next start

namespace {

enum class Start { Plain, KilledAtEachChange, NearlyFullDisk, FullDisk };
const char* const kStartNames[] = {"Plain", "KilledAtEachChange", "NearlyFullDisk", "FullDisk"};

// A photo of a heavy picture takes more than this; the store's files and a
// plain picture's photo fit.
constexpr rlim_t kNearlyFullRoom = 40 * 1024;

class KeptThenStarted : public PictureHands, public ::testing::WithParamInterface<std::tuple<int, Start, bool>> {
protected:
    // What the run has on disk, to see when it changed.
    QString diskState() const
    {
        QStringList out;
        QDirIterator it(home->path() + QStringLiteral("/Library"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(QLatin1String("/HandedPictures/")) || f.contains(QLatin1String("/image/")))
                out << f;
        }
        out.sort();
        out << QString::number(gDBAccess->getNoteCountByFolderIdx(0));
        for (const Data_Note& n : storedNotes())
            out << gDBAccess->getNoteAttachImage(n.idx());
        return out.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_P(KeptThenStarted, EachPictureANoteOnceOrStillKept)
{
    const auto [count, how, longNames] = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWelcome());
    const QList<Data_Note> before = storedNotes();
    const bool heavy = how == Start::NearlyFullDisk || how == Start::FullDisk;
    const QStringList files = handedFiles(count, longNames, heavy, how == Start::NearlyFullDisk);
    ASSERT_EQ(files.size(), count);
    ASSERT_NO_FATAL_FAILURE(openADialog());
    ASSERT_TRUE(handOver(files));
    QTest::qWait(200);
    ASSERT_NO_FATAL_FAILURE(endTheRun(End::WindowClosed));
    for (const QString& f : files)
        QFile::remove(f);
    ASSERT_EQ(keptFiles().size(), count) << "not every picture was kept";

    switch (how) {
    case Start::Plain:
        ASSERT_NO_FATAL_FAILURE(startAgain());
        settle();
        break;
    case Start::KilledAtEachChange: {
        // The start, and each change on disk it makes until the pictures
        // are notes and the editor left: a copy of the home at each.
        QTemporaryDir copies;
        ASSERT_TRUE(copies.isValid());
        int taken = 0;
        QString last;
        auto copyIfChanged = [&] {
            StoreWriter::shared().drain();
            const QString now = diskState();
            if (now == last)
                return;
            last = now;
            copyTree(home->path(), copies.filePath(QString::number(taken++)));
        };
        ASSERT_NO_FATAL_FAILURE(startAgain());
        for (int turn = 0; turn < 400 && !(keptFiles().isEmpty() && !editorOnAPicture()); ++turn) {
            copyIfChanged();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (editorOnAPicture() && !editor()->isSaving() && main()->isShowTextView() && !main()->isEditorHidden() &&
                turn % 20 == 19)
                tap(editor()->backButton());
        }
        settle();
        copyIfChanged();
        ASSERT_GE(taken, 2);
        // Every change of the first picture's placement and of the last's
        // (the one left in the editor): those between repeat them.
        for (int k = 0; k < taken; ++k) {
            if (k >= 4 && k < taken - 4)
                continue;
            SCOPED_TRACE("killed at change " + std::to_string(k) + " of " + std::to_string(taken));
            app.reset();
            QCoreApplication::processEvents();
            ASSERT_TRUE(QDir(home->path() + QStringLiteral("/Library")).removeRecursively());
            copyTree(copies.filePath(QString::number(k)), home->path());
            ASSERT_NO_FATAL_FAILURE(start());
            settle();
            expectEachOnce(count, before, false);
            EXPECT_TRUE(keptFiles().isEmpty());
            expectNoUnnamedFile();
        }
        return;
    }
    case Start::NearlyFullDisk:
    case Start::FullDisk:
        app.reset();
        QCoreApplication::processEvents();
        full_.emplace(kNearlyFullRoom);
        ASSERT_NO_FATAL_FAILURE(start());
        settle();
        // Each a note once, or still kept; what was told is there.
        expectEachOnce(count, before, true);
        expectToldFilesExist();
        if (how == Start::FullDisk) {
            EXPECT_EQ(int(keptFiles().size()), count) << "a picture went with no room for its note";
        }
        // Room again: the next start makes the rest notes.
        full_.reset();
        ASSERT_NO_FATAL_FAILURE(startAgain());
        settle();
        break;
    }
    expectEachOnce(count, before, false);
    EXPECT_TRUE(keptFiles().isEmpty()) << keptFiles().join(QLatin1Char(' ')).toStdString();
    expectNoUnnamedFile();
}

INSTANTIATE_TEST_SUITE_P(
    EachStart, KeptThenStarted,
    ::testing::Combine(::testing::Values(1, 10),
                       ::testing::Values(Start::Plain, Start::KilledAtEachChange, Start::NearlyFullDisk, Start::FullDisk),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, Start, bool>>& info) {
        return "Kept" + std::to_string(std::get<0>(info.param)) + "_" + kStartNames[int(std::get<1>(info.param))] +
               (std::get<2>(info.param) ? "_LongNames" : "_ShortNames");
    });

// ---- 3. a close with pictures waiting, with room or on a full disk

namespace {

class WaitingThenClosed : public PictureHands, public ::testing::WithParamInterface<std::tuple<bool, End>> {};

} // namespace

TEST_P(WaitingThenClosed, ACloseThatWouldDropThemAsksFirst)
{
    const auto [diskFull, end] = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWelcome());
    const QList<Data_Note> before = storedNotes();
    const QStringList files = handedFiles(3, false);
    ASSERT_NO_FATAL_FAILURE(openADialog());
    ASSERT_TRUE(handOver(files));
    QTest::qWait(200);
    if (diskFull)
        full_.emplace();

    int quits = 0;
    app->setQuitAction([&quits] { ++quits; });
    if (end == End::WindowClosed) {
        QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent);
        if (diskFull) {
            // Nothing could be kept: asked, as for refused text.
            ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().title, text("sh_quit_refused_01"));
            EXPECT_EQ(alerts.last().message, text("sh_quit_refused_04"));
            ASSERT_EQ(alerts.last().buttons, QStringList({text("31_06"), text("sh_quit_refused_03")}));
            EXPECT_EQ(quits, 0) << "the run goes on while the question waits";
            shot(QStringLiteral("close-pictures-full-disk"));
            alerts.answer(0);   // Cancel: the pictures wait on
            QTest::qWait(100);
            EXPECT_EQ(quits, 0);
            // Room again: the dialog answered, the pictures become notes.
            full_.reset();
            pressEscape();
            // They are placed one after the other once the popover is gone: the last ends in the editor.
            ASSERT_EVENTUALLY(editorOnAPicture() &&
                              whichPicture(QImage(AttachmentFiles::path(
                                               NoteContent::KindPhoto,
                                               editor()->body()->content().attachments.front().fileName)),
                                           3) == 2);
            settle();
            expectEachOnce(3, before, false);
            EXPECT_TRUE(keptFiles().isEmpty());
            return;
        }
        ASSERT_EVENTUALLY_EQ(quits, 1);
        EXPECT_EQ(alerts.count(), 0) << "kept: nothing to ask";
    } else {
        // A SIGTERM cannot ask: it keeps what it can and says what it could not.
        static QStringList said;
        said.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { said << m; });
        {
            QuitSignals quitSignals([this](int) { app->mainWindow()->close(); });
            ::raise(SIGTERM);
            (void)QTest::qWaitFor([&] { return quits == 1; }, kEventuallyMs);
        }
        qInstallMessageHandler(previous);
        ASSERT_EQ(quits, 1);
        EXPECT_EQ(alerts.count(), 0);
        for (const QString& f : files)
            EXPECT_EQ(said.filter(f).size(), diskFull ? 1 : 0) << f.toStdString() << "\n"
                                                                << said.join(QLatin1Char('\n')).toStdString();
    }
    full_.reset();
    for (const QString& f : files)
        QFile::remove(f);
    EXPECT_EQ(int(keptFiles().size()), diskFull ? 0 : 3);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    settle();
    if (!diskFull) {
        expectEachOnce(3, before, false);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RoomAndFull, WaitingThenClosed,
    ::testing::Combine(::testing::Bool(), ::testing::Values(End::WindowClosed, End::Sigterm)),
    [](const ::testing::TestParamInfo<std::tuple<bool, End>>& info) {
        return std::string(std::get<0>(info.param) ? "FullDisk_" : "Room_") + kEndNames[int(std::get<1>(info.param))];
    });

// ---- 4. a kept picture taken out of its new note, then the end

namespace {

// DeleteNoteRefused: Delete Note while the store refuses the note's save, the
// one way to delete a note never stored (looking at its photo stores it).
enum class Out { Undo, PictureDelete, DeleteNote, DeleteNoteRefused, Emptied, LeftIn };
const char* const kOutNames[] = {"Undo", "PictureDelete", "DeleteNote", "DeleteNoteRefused", "Emptied", "LeftIn"};
enum class Ending { Close, Sigterm, Sigkill };
const char* const kEndingNames[] = {"Close", "Sigterm", "Sigkill"};

class TakenOutThenEnded : public PictureHands,
                          public ::testing::WithParamInterface<std::tuple<Out, bool, Ending>> {
protected:
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    SingleViewBody* body() const { return static_cast<SingleViewBody*>(editor()->body()); }
    // A tap on the photo's card: its middle (the viewer), or the corner of its menu.
    void tapPhoto(bool corner)
    {
        const BodyDocument& d = body()->document();
        int pos = -1;
        for (int at = 0; at < d.length() && pos < 0; ++at) {
            const QTextCharFormat f = d.objectAt(at);
            if (f.objectType() != QTextFormat::NoObject && !BodyObjects::isCheckbox(f) &&
                BodyObjects::kind(f) == NoteContent::KindPhoto)
                pos = at;
        }
        ASSERT_GE(pos, 0);
        QTextDocument* doc = bodyEdit()->document();
        const QTextBlock b = doc->findBlock(pos);
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        const QRectF lr = line.rect().translated(doc->documentLayout()->blockBoundingRect(b).topLeft());
        const QPointF spot = corner ? QPointF(lr.right() - 27, lr.bottom() - 19) : QPointF(lr.center().x(), lr.top() + 68);
        const QPoint at = (spot -
                           QPointF(0, bodyEdit()->verticalScrollBar()->value()))
                              .toPoint();
        QWidget* viewport = bodyEdit()->viewport();
        ASSERT_TRUE(viewport->rect().contains(at));
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    // Typing in the note shown: a click below its picture when it is not.
    void typing()
    {
        if (editor()->doneButton()->isVisible())
            return;
        QWidget* viewport = bodyEdit()->viewport();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                          viewport->mapTo(top(), QPoint(viewport->width() / 2, viewport->height() - 20)));
        ASSERT_EVENTUALLY(editor()->doneButton()->isVisible());
    }
    void takeOut(Out out)
    {
        switch (out) {
        case Out::Undo: {
            ASSERT_NO_FATAL_FAILURE(typing());
            QWidget* undo = editor()->keyBar()->key(KeyBar::Undo);
            ASSERT_TRUE(undo && undo->isVisible()) << "not typing";
            tap(undo);
            break;
        }
        case Out::PictureDelete: {
            ASSERT_NO_FATAL_FAILURE(tapPhoto(true));
            PopupMenu* menu = nullptr;
            ASSERT_EVENTUALLY((menu = editor()->pictureMenu()) != nullptr);
            ASSERT_EQ(menu->buttons().size(), 2);
            tap(menu->buttons().at(1));   // Delete
            ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
            alerts.answer(0);
            break;
        }
        case Out::DeleteNoteRefused:
        case Out::DeleteNote: {
            const bool refused = out == Out::DeleteNoteRefused;
            if (refused)
                ASSERT_TRUE(gDBAccess->exec(
                    "CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            if (!editor()->button(QStringLiteral("settings"))->isVisible()) {
                // Typing ends when the photo is looked at, which saves the
                // note (DeleteNote's row before the first store is stored
                // here; only a refusal keeps it unstored): the tool bar shows
                // once the viewer is closed.
                ASSERT_NO_FATAL_FAILURE(tapPhoto(false));
                if (refused) {
                    // The save before the viewer is refused, and said so.
                    ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
                    alerts.answer(0);
                }
                PhotoDlg* viewer = nullptr;
                ASSERT_EVENTUALLY(main()->presentedSheet() &&
                                  (viewer = main()->presentedSheet()->findChild<PhotoDlg*>()) != nullptr);
                tap(viewer->doneButton());
                ASSERT_EVENTUALLY(!main()->presentedSheet());
            }
            ASSERT_EVENTUALLY(editor()->button(QStringLiteral("settings"))->isVisible());
            tap(editor()->button(QStringLiteral("settings")));
            Popover* pop = nullptr;
            ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
            NoteSettingMenuCtrl* menu = pop->findChild<NoteSettingMenuCtrl*>();
            ASSERT_NE(menu, nullptr);
            tap(menu->deleteButton());
            ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
            const qsizetype asked = alerts.history().size();
            alerts.answer(0);
            // Saved first (or refused), then deleted: the editor leaves the note.
            ASSERT_EVENTUALLY(!editorOnAPicture() && !(editor() && editor()->isSaving()));
            writesSettled();
            if (refused) {
                // Deleted: not told that its text stays in the editor. The
                // store takes notes again.
                EXPECT_EQ(alerts.history().size(), asked) << alerts.history().back().message.toStdString();
                while (!alerts.isEmpty())
                    alerts.answer(0);
                ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
            }
            return;
        }
        case Out::Emptied:
            // Below the picture, then every line of the note taken away.
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              bodyEdit()->viewport()->mapTo(
                                  top(), QPoint(bodyEdit()->viewport()->width() / 2, bodyEdit()->viewport()->height() - 20)));
            QTest::keyClick(top()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(top()->windowHandle(), Qt::Key_Backspace);
            QCoreApplication::processEvents();
            while (!alerts.isEmpty())
                alerts.answer(0);
            break;
        case Out::LeftIn: return;
        }
        ASSERT_EVENTUALLY(body()->pictureFileNames().isEmpty());
    }
};

} // namespace

TEST_P(TakenOutThenEnded, WhatTheUserTookOutStaysOut)
{
    const auto [out, afterFirstStore, ending] = GetParam();
    const QList<Data_Note> before = storedNotes();
    const QStringList files = handedFiles(1, false);
    ASSERT_EQ(files.size(), 1);
    // A picture the last run kept: this start makes it a note.
    app.reset();
    QCoreApplication::processEvents();
    {
        QFile f(files[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(KeptPictures::keep(KeptPictures::folder(), std::vector<std::pair<QString, QByteArray>>{{files[0], f.readAll()}})
                        .isEmpty());
    }
    QFile::remove(files[0]);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EVENTUALLY(editorOnAPicture() && !editor()->isSaving());
    const QString photo = editor()->body()->content().attachments.front().fileName;
    if (afterFirstStore) {
        // Done: stored with its picture, still shown.
        ASSERT_NO_FATAL_FAILURE(typing());
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving());
        writesSettled();
        ASSERT_FALSE(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(editor()->memoData()->idx())).isEmpty());
    }
    ASSERT_NO_FATAL_FAILURE(takeOut(out));

    switch (ending) {
    case Ending::Close:
    case Ending::Sigterm:
        ASSERT_NO_FATAL_FAILURE(endTheRun(ending == Ending::Close ? End::WindowClosed : End::Sigterm));
        app.reset();
        QCoreApplication::processEvents();
        break;
    case Ending::Sigkill: {
        // Killed once the editor answered for the note: the user left it.
        if (editor() && editor()->memoData() && main()->isShowTextView() && !main()->isEditorHidden()) {
            tap(editor()->backButton());
            ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
        }
        writesSettled();
        QTemporaryDir copy;
        ASSERT_TRUE(copy.isValid());
        copyTree(home->path(), copy.path());
        app.reset();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QDir(home->path() + QStringLiteral("/Library")).removeRecursively());
        copyTree(copy.path(), home->path());
        break;
    }
    }
    // The run that stored the note, or took the picture out, keeps no copy of it.
    EXPECT_TRUE(keptFiles().isEmpty()) << "kept after the end: " << keptFiles().join(QLatin1Char(' ')).toStdString();

    // Two further starts.
    ASSERT_NO_FATAL_FAILURE(start());
    settle();
    ASSERT_NO_FATAL_FAILURE(startAgain());
    settle();
    const Places p = places(1, before);
    EXPECT_EQ(p.notes[0], out == Out::LeftIn ? 1 : 0) << "notes holding the picture";
    EXPECT_EQ(p.kept[0], 0);
    EXPECT_TRUE(keptFiles().isEmpty()) << keptFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(KeptPictures::folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    if (out != Out::LeftIn) {
        EXPECT_FALSE(QFile::exists(AttachmentFiles::path(NoteContent::KindPhoto, photo))) << photo.toStdString();
    }
    if (out == Out::DeleteNote || out == Out::DeleteNoteRefused) {
        EXPECT_EQ(storedNotes().size(), before.size()) << "the note the user deleted is back";
    }
    expectNoUnnamedFile();
}

// Undo has nothing to take back once the note was stored (a store ends the
// history), and a refused note is one never stored: every other way before
// and after, at each end.
static std::vector<std::tuple<Out, bool, Ending>> takenOutRows()
{
    std::vector<std::tuple<Out, bool, Ending>> rows;
    for (Out out : {Out::Undo, Out::PictureDelete, Out::DeleteNote, Out::DeleteNoteRefused, Out::Emptied, Out::LeftIn})
        for (bool after : {false, true})
            for (Ending e : {Ending::Close, Ending::Sigterm, Ending::Sigkill})
                if (!((out == Out::Undo || out == Out::DeleteNoteRefused) && after))
                    rows.emplace_back(out, after, e);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    EachWayAndEnd, TakenOutThenEnded, ::testing::ValuesIn(takenOutRows()),
    [](const ::testing::TestParamInfo<std::tuple<Out, bool, Ending>>& info) {
        return std::string(kOutNames[int(std::get<0>(info.param))]) +
               (std::get<1>(info.param) ? "_AfterTheFirstStore_" : "_BeforeTheFirstStore_") +
               kEndingNames[int(std::get<2>(info.param))];
    });

// ---- 5. a start that cannot read the notes

namespace {

// While set, every read of the notes' photo column is refused by the store's
// own library, on every connection opened meanwhile.
std::atomic<bool> gPhotosUnreadable{false};

int refusePhotoReads(void*, int action, const char* table, const char* column, const char*, const char*)
{
    if (gPhotosUnreadable && action == SQLITE_READ && table && column && qstrcmp(table, "note") == 0 &&
        qstrcmp(column, "image") == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

int watchConnection(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_set_authorizer(db, refusePhotoReads, nullptr);
    return SQLITE_OK;
}

class KeptWhileUnread : public PictureHands {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watchConnection)), SQLITE_OK);
        PictureHands::SetUp();
    }
    void TearDown() override
    {
        gPhotosUnreadable = false;
        PictureHands::TearDown();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watchConnection));
    }
};

} // namespace

// The last run stored the picture's note and ended before the store's answer:
// kept with that note's photo. A start that cannot read the notes makes no
// second note and lets no photo go; the next start that can lets the kept
// file go.
TEST_F(KeptWhileUnread, AFailedReadKeepsEverythingAsItIsUntilAReadSucceeds)
{
    const QList<Data_Note> before = storedNotes();
    const QStringList files = handedFiles(1, false);
    ASSERT_TRUE(handOver(files));
    ASSERT_EVENTUALLY(editorOnAPicture() && !editor()->isSaving());
    const QString photo = editor()->body()->content().attachments.front().fileName;
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    writesSettled();
    ASSERT_EQ(places(1, before).notes[0], 1);
    app.reset();
    QCoreApplication::processEvents();
    QFile f(files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString kept = KeptPictures::keepOne(KeptPictures::folder(), {files[0], f.readAll(), photo});
    ASSERT_FALSE(kept.isEmpty());

    gPhotosUnreadable = true;
    ASSERT_NO_FATAL_FAILURE(start());
    settle();
    gPhotosUnreadable = false;
    Places p = places(1, before);
    EXPECT_EQ(p.notes[0], 1) << "a second note, or the note's photo gone";
    EXPECT_EQ(p.kept[0], 1);
    EXPECT_EQ(KeptPictures::placedAs(kept), photo) << "the kept file's note went";
    EXPECT_TRUE(QFile::exists(AttachmentFiles::path(NoteContent::KindPhoto, photo)));

    ASSERT_NO_FATAL_FAILURE(startAgain());
    settle();
    p = places(1, before);
    EXPECT_EQ(p.notes[0], 1);
    EXPECT_EQ(p.kept[0], 0);
    EXPECT_TRUE(QDir(KeptPictures::folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    expectNoUnnamedFile();
}

// ---- 6. a close on a full disk with refused typing and pictures it cannot keep

namespace {

enum class Held { WaitingBehindADialog, InTheUnstoredNote };
const char* const kHeldNames[] = {"WaitingBehindADialog", "InTheUnstoredNote"};

class QuitOnAFullDisk : public PictureHands, public ::testing::WithParamInterface<Held> {};

} // namespace

TEST_P(QuitOnAFullDisk, TheQuestionNamesAllItLosesAndNoPhotoIsLeftUnnamed)
{
    const Held held = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWelcome());
    const QStringList files = handedFiles(2, false);
    QString photo;
    if (held == Held::WaitingBehindADialog) {
        full_.emplace();
        // Welcome's typing refused, then pictures waiting behind its dialog.
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" soon")));
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        alerts.answer(0);
        ASSERT_NO_FATAL_FAILURE(openADialog());
        ASSERT_TRUE(handOver(files));
        QTest::qWait(200);
    } else {
        // A picture in its new note, then the disk full: the note's typing refused.
        ASSERT_TRUE(handOver({files[0]}));
        ASSERT_EVENTUALLY(editorOnAPicture() && !editor()->isSaving());
        photo = editor()->body()->content().attachments.front().fileName;
        full_.emplace();
        type(QStringLiteral(" harbor"));
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        alerts.answer(0);
    }
    ASSERT_TRUE(main()->holdsRefusedWork());
    int quits = 0;
    app->setQuitAction([&quits] { ++quits; });
    QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent);
    ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, text("sh_quit_refused_01"));
    EXPECT_EQ(alerts.last().message, text("sh_quit_refused_05")) << alerts.last().message.toStdString();
    ASSERT_EQ(alerts.last().buttons, QStringList({text("31_06"), text("sh_quit_refused_03")}));
    shot(QStringLiteral("quit-full-disk-") + QLatin1String(kHeldNames[int(held)]));
    alerts.answer(1);   // Quit Anyway
    ASSERT_EVENTUALLY_EQ(quits, 1);
    app.reset();
    QCoreApplication::processEvents();
    full_.reset();
    if (!photo.isEmpty()) {
        EXPECT_FALSE(QFile::exists(AttachmentFiles::path(NoteContent::KindPhoto, photo)))
            << "the photo of the note the run lost is left";
    }
    for (const QString& f : files)
        QFile::remove(f);
    ASSERT_NO_FATAL_FAILURE(start());
    settle();
    EXPECT_TRUE(keptFiles().isEmpty());
    expectNoUnnamedFile();
}

INSTANTIATE_TEST_SUITE_P(RefusedTypingAndPictures, QuitOnAFullDisk,
                         ::testing::Values(Held::WaitingBehindADialog, Held::InTheUnstoredNote),
                         [](const ::testing::TestParamInfo<Held>& info) { return std::string(kHeldNames[int(info.param)]); });

// ---- 7. a start on a nearly full disk: what is said of the kept pictures

namespace {

class NearlyFullStart : public PictureHands {};

} // namespace

TEST_F(NearlyFullStart, SaysTheDiskIsFullAndThatThePicturesStayKeptWithAnOK)
{
    const QStringList files = handedFiles(3, false, true, true);
    ASSERT_EQ(files.size(), 3);
    ASSERT_NO_FATAL_FAILURE(openWelcome());
    ASSERT_NO_FATAL_FAILURE(openADialog());
    ASSERT_TRUE(handOver(files));
    QTest::qWait(200);
    ASSERT_NO_FATAL_FAILURE(endTheRun(End::WindowClosed));
    app.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(keptFiles().size(), 3);
    full_.emplace(kNearlyFullRoom);
    ASSERT_NO_FATAL_FAILURE(start());
    settle();
    full_.reset();
    // The message that names the kept pictures.
    const QString says = text("sh_open_03").section(QStringLiteral("%1"), 0, 0);
    int told = 0;
    for (const AlertQuestion& a : alerts.history()) {
        if (!a.message.contains(KeptPictures::folder()))
            continue;
        ++told;
        EXPECT_TRUE(a.message.startsWith(says)) << a.message.toStdString();
        EXPECT_EQ(a.buttons, QStringList{text("sh_ok")});
    }
    EXPECT_GE(told, 1) << "nothing named the pictures still kept";
    expectToldFilesExist();
}

