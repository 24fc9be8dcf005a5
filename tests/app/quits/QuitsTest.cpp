// The window closed while a long job is under way: a Drive sync, a
// note-service sync, a backup, a Wi-Fi upload, a note arriving from a peer,
// a delete of 10,000 notes from the note list. The run ended (the window
// closed, a SIGTERM, the desktop session's end) with each dialog, sheet,
// popover and alert open: what a close keeps is kept.
// Each quit is a program of its own (tests/app/quits/probe) on a new data
// home; the process ends on its own, with status 0 and no sanitizer report,
// and leaves a store that passes SQLite's integrity check. And a start on
// the same data home while such an end is under way.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sqlite3.h>

namespace {

// Hang guards, not timings: a quit waits a few seconds at most for the work
// it stops; these only keep a hung quit from holding the suite.
constexpr int kProcessBoundMs = 120000;
constexpr int kQuitBoundMs = 20000;

struct Case {
    const char* job;
};

QString verdictText(int status)
{
    switch (status) {
    case 6: return QStringLiteral("the main view never came up");
    case 7: return QStringLiteral("the job never got under way");
    case 9: return QStringLiteral("no such job");
    default: return QStringLiteral("ended with status %1").arg(status);
    }
}

// SQLite's own check of the file: "ok", or what it found.
QString integrity(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open %1").arg(path);
    }
    QStringList found;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else {
        found << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return found.join(QLatin1Char('\n'));
}

// The rows of a query on the store, each its columns as text.
QList<QStringList> select(const QString& path, const char* sql)
{
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            rows << row;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// An X server of the test's own (Xvfb, on a display number it picks), as
// big as the desktop screen of the other runs; gone with this object.
class XServer {
public:
    XServer()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x1100x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        server_.start();
        QElapsedTimer waited;
        waited.start();
        while (!out_.contains('\n') && server_.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
            server_.waitForReadyRead(100);
            out_ += server_.readAllStandardOutput();
        }
    }
    ~XServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    // ":N", empty when it did not start.
    QString display() const
    {
        const QByteArray number = out_.trimmed();
        return out_.contains('\n') && !number.isEmpty() ? QStringLiteral(":") + QString::fromLatin1(number) : QString();
    }
    qint64 pid() const { return server_.processId(); }

private:
    QProcess server_;
    QByteArray out_;
};

// Runs the probe on the home, with these settings in its environment, to
// its end: the process ends on its own, soon after the quit, with status 0
// (lostDisplay: 1, as it ends when its display is gone) and no sanitizer
// report, and the store is sound. log: its stderr.
void runToItsEnd(const QString& home, const QList<std::pair<QString, QString>>& settings, QString* log,
                 bool lostDisplay = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VQ_KEYCHAIN"), QStringLiteral("memory"));
    for (const auto& [name, value] : settings)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(VQ_QUIT_PROBE), {QStringLiteral("--home"), home});
    const bool ended = process.waitForFinished(kProcessBoundMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    *log = QString::fromLocal8Bit(process.readAllStandardError());
    const std::string said = log->toStdString();
    ASSERT_TRUE(ended) << "the process did not end\n" << said;
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(process.exitCode(), lostDisplay ? 1 : 0) << verdictText(process.exitCode()).toStdString() << "\n"
                                                      << said;
    EXPECT_TRUE(log->contains(QLatin1String("quit-probe: in flight"))) << said;
    if (!lostDisplay) {
        const QRegularExpressionMatch took =
            QRegularExpression(QStringLiteral("quit-probe: ended (\\d+)")).match(*log);
        ASSERT_TRUE(took.hasMatch()) << said;
        EXPECT_LT(took.captured(1).toInt(), kQuitBoundMs) << said;
    }
    // The quit's wait for the work off the UI thread ended with that work,
    // not at its bound.
    EXPECT_FALSE(log->contains(QLatin1String("work off the UI thread still running"))) << said;
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "UndefinedBehaviorSanitizer",
                               "runtime error:"})
        EXPECT_FALSE(log->contains(QLatin1String(report))) << said;
    const QString store = home + QStringLiteral("/Library/QuiloFolder/notebase.db");
    ASSERT_TRUE(QFile::exists(store)) << said;
    EXPECT_EQ(integrity(store), QStringLiteral("ok"));
}

class AppQuits : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(AppQuits, TheWindowClosedMidJobEndsTheProcessAndLeavesASoundStore)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString log;
    ASSERT_NO_FATAL_FAILURE(
        runToItsEnd(home.path(), {{QStringLiteral("VQ_QUIT_JOB"), QString::fromLatin1(GetParam().job)}}, &log));
}

namespace {

struct DialogCase {
    const char* dialog;     // as the probe's DialogSteps names it
    const char* end;        // how the run ends: close, term, hup, session or xlost
    bool drawingKept;       // a new drawing with strokes is kept
    const char* memo;       // Quick Memo's text kept, with its pad's drawing; null: not typed
    int pictures = 0;       // handed over while the dialog is up, waiting for its answer
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.dialog << ", " << c.end;
}

class AppQuitsWithADialog : public testing::TestWithParam<DialogCase> {};

} // namespace

// The sample note opened, words typed into it, a dialog brought up by the
// user's presses, then the run ended: the process ends cleanly and the next
// start finds no crash to report; the typed words are stored; a drawing with
// strokes is part of the note (its file named by it) and nothing else was
// added to it; every picture file is named by a note (or is Quick Memo's own).
TEST_P(AppQuitsWithADialog, TheRunEndsCleanlyAndKeepsWhatACloseKeeps)
{
    const DialogCase& c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString log;
    QList<std::pair<QString, QString>> settings = {
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=" VQ_DESKTOP_SCREEN)},
        {QStringLiteral("VQ_QUIT_JOB"), QStringLiteral("dialog")},
        {QStringLiteral("VQ_QUIT_DIALOG"), QString::fromLatin1(c.dialog)},
        {QStringLiteral("VQ_QUIT_END"), QString::fromLatin1(c.end)},
        {QStringLiteral("VQ_QUIT_PICTURES"), QString::number(c.pictures)}};
    // The display lost: the app shows on an X server of its own, killed under it.
    const bool lostDisplay = std::string(c.end) == "xlost";
    std::optional<XServer> x;
    if (lostDisplay) {
        x.emplace();
        ASSERT_FALSE(x->display().isEmpty()) << "Xvfb did not start";
        settings[0].second = QStringLiteral("xcb");
        settings << std::pair{QStringLiteral("DISPLAY"), x->display()}
                 << std::pair{QStringLiteral("VQ_QUIT_XSERVER"), QString::number(x->pid())};
    }
    ASSERT_NO_FATAL_FAILURE(runToItsEnd(home.path(), settings, &log, lostDisplay));
    const std::string said = log.toStdString();
    const QDir library(home.filePath(QStringLiteral("Library")));
    EXPECT_FALSE(QFile::exists(library.filePath(QStringLiteral("Caches/CrashReports/pending.crash"))))
        << "the next start reports a crash\n" << said;

    const QString store = library.filePath(QStringLiteral("QuiloFolder/notebase.db"));
    const QList<QStringList> note = select(store, "SELECT text, draw FROM note WHERE idx = 1");
    ASSERT_EQ(note.size(), 1) << said;
    EXPECT_TRUE(note[0][0].startsWith(QLatin1String("Welcome aboard\n"))) << note[0][0].toStdString();
    const QDir drawings(library.filePath(QStringLiteral("QuiloFolder/draw")));
    QStringList drawn = note[0][1].split(QLatin1Char('|'), Qt::SkipEmptyParts);
    EXPECT_EQ(drawn.removeAll(QStringLiteral("draw_1.jpg")), 1) << "the sample's drawing stays";
    if (c.drawingKept) {
        ASSERT_EQ(drawn.size(), 1) << note[0][1].toStdString();
        EXPECT_TRUE(drawings.exists(drawn[0])) << drawn[0].toStdString();
    } else {
        EXPECT_TRUE(drawn.isEmpty()) << note[0][1].toStdString();
    }

    QString named;
    for (const QStringList& row : select(store, "SELECT image, draw, map FROM note"))
        named += row.join(QLatin1Char('|')) + QLatin1Char('|');
    for (const char* folder : {"image", "draw", "map"}) {
        const QDir dir(library.filePath(QStringLiteral("QuiloFolder/") + QLatin1String(folder)));
        for (const QString& file : dir.entryList(QDir::Files)) {
            if (file.startsWith(QLatin1String("thumb_")) || file == QLatin1String("qmemo_1.jpg"))
                continue;
            EXPECT_TRUE(named.contains(file)) << folder << "/" << file.toStdString() << " is named by no note";
        }
    }

    // The pictures that waited are kept, each whole, for the next start to
    // make notes of.
    const QDir kept(library.filePath(QStringLiteral("HandedPictures")));
    const QStringList keptFiles = kept.entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(keptFiles.size(), c.pictures) << keptFiles.join(QLatin1Char(' ')).toStdString() << "\n" << said;
    for (const QString& f : keptFiles) {
        QFile file(kept.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.endsWith(QByteArray::fromHex("ae426082")))
            << f.toStdString() << " is no whole picture";
    }

    if (c.memo) {
        const QList<QStringList> memo = select(store, "SELECT text FROM memo WHERE idx = 0");
        ASSERT_EQ(memo.size(), 1);
        EXPECT_EQ(memo[0][0].trimmed(), QString::fromLatin1(c.memo));   // the pad ends it with a line break
        EXPECT_TRUE(drawings.exists(QStringLiteral("qmemo_1.jpg"))) << "the memo pad's drawing";
    }
}

namespace {

// Reads the process's stderr into `log` until it holds `line` or the process
// has ended; true when it holds it.
bool waitForLine(QProcess& process, QString& log, const QString& line)
{
    QElapsedTimer waited;
    waited.start();
    while (!log.contains(line) && waited.elapsed() < kProcessBoundMs) {
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(100);
        log += QString::fromLocal8Bit(process.readAllStandardError());
    }
    log += QString::fromLocal8Bit(process.readAllStandardError());
    return log.contains(line);
}

} // namespace

// The window closed while a write holds the store's writer (the run's end
// waits for it before the store closes), and the program started again on
// the same data home meanwhile: that start waits for the ending run and then
// shows its window, which takes a click and a key and closes.
TEST(AppQuitThenStart, AStartWhileTheLastRunEndsOpensItsWindowOnceThatRunHasEnded)
{
    QTemporaryDir home;
    QTemporaryDir runtime;   // the instances' socket and lock: this test's own
    QTemporaryDir doors;
    ASSERT_TRUE(home.isValid() && runtime.isValid() && doors.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString release = doors.filePath(QStringLiteral("release"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VQ_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcessEnvironment endingEnv = env;
    endingEnv.insert(QStringLiteral("VQ_QUIT_JOB"), QStringLiteral("storeheld"));
    endingEnv.insert(QStringLiteral("VQ_QUIT_RELEASE"), release);

    QProcess ending;
    ending.setProcessEnvironment(endingEnv);
    ending.setReadChannel(QProcess::StandardError);
    ending.start(QStringLiteral(VQ_QUIT_PROBE), {QStringLiteral("--home"), home.path()});
    QProcess next;
    // Whatever happens below, neither process outlives the test.
    const auto end = qScopeGuard([&] {
        (void)QFile(release).open(QIODevice::WriteOnly);
        for (QProcess* p : {&next, &ending}) {
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(kProcessBoundMs)) {
                p->kill();
                p->waitForFinished();
            }
        }
    });
    QString endingLog;
    ASSERT_TRUE(waitForLine(ending, endingLog, QStringLiteral("quit-probe: ending"))) << endingLog.toStdString();

    next.setProcessEnvironment(env);
    next.setReadChannel(QProcess::StandardError);
    next.start(QStringLiteral(VQ_START_PROBE), {QStringLiteral("--home"), home.path()});
    QString nextLog;
    const bool waits = waitForLine(next, nextLog, QStringLiteral("still ending"));
    ASSERT_TRUE(waits) << "the start did not wait for the run that is ending\n" << nextLog.toStdString();
    ASSERT_NE(next.state(), QProcess::NotRunning) << nextLog.toStdString();

    ASSERT_TRUE(QFile(release).open(QIODevice::WriteOnly));
    ASSERT_TRUE(ending.waitForFinished(kProcessBoundMs)) << endingLog.toStdString();
    endingLog += QString::fromLocal8Bit(ending.readAllStandardError());
    EXPECT_EQ(ending.exitStatus(), QProcess::NormalExit) << endingLog.toStdString();
    EXPECT_EQ(ending.exitCode(), 0) << endingLog.toStdString();

    ASSERT_TRUE(next.waitForFinished(kProcessBoundMs)) << nextLog.toStdString();
    nextLog += QString::fromLocal8Bit(next.readAllStandardError());
    EXPECT_TRUE(nextLog.contains(QLatin1String("start-probe: window up"))) << nextLog.toStdString();
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit) << nextLog.toStdString();
    EXPECT_EQ(next.exitCode(), 0) << "the click or the key did not arrive (status " << next.exitCode() << ")\n"
                                  << nextLog.toStdString();
}

// The dialog, how the run ends, whether a drawing is kept, Quick Memo's text.
// The photo picker and the print dialog are modal to the window, which takes
// no close while they are up: those runs end by the session's end or a SIGTERM.
INSTANTIATE_TEST_SUITE_P(Dialogs, AppQuitsWithADialog,
                         testing::Values(DialogCase{"editor", "term", false, nullptr},
                                         DialogCase{"editor", "hup", false, nullptr},
                                         DialogCase{"editor", "session", false, nullptr},
                                         DialogCase{"editor", "xlost", false, nullptr},
                                         DialogCase{"drawing", "close", false, nullptr},
                                         DialogCase{"drawingline", "close", true, nullptr},
                                         DialogCase{"drawingline", "term", true, nullptr},
                                         DialogCase{"drawingline", "session", true, nullptr},
                                         DialogCase{"drawingline", "hup", true, nullptr},
                                         DialogCase{"drawingline", "xlost", true, nullptr},
                                         DialogCase{"drawingfading", "close", true, nullptr},
                                         DialogCase{"drawingasks", "close", true, nullptr},
                                         DialogCase{"map", "close", false, nullptr},
                                         DialogCase{"photopicker", "session", false, nullptr},
                                         DialogCase{"photoviewer", "close", false, nullptr},
                                         DialogCase{"taglist", "close", false, nullptr},
                                         DialogCase{"share", "close", false, nullptr},
                                         DialogCase{"print", "term", false, nullptr},
                                         DialogCase{"notesettings", "close", false, nullptr},
                                         DialogCase{"deletequestion", "close", false, nullptr},
                                         DialogCase{"editfolders", "close", false, nullptr},
                                         DialogCase{"foldersettings", "close", false, nullptr},
                                         DialogCase{"quickmemo", "close", false, "Call the harbor"},
                                         DialogCase{"quickmemo", "term", false, "Call the harbor"},
                                         DialogCase{"quickmemo", "hup", false, "Call the harbor"},
                                         DialogCase{"quickmemo", "session", false, "Call the harbor"},
                                         DialogCase{"quickmemo", "xlost", false, "Call the harbor"},
                                         DialogCase{"passcode", "close", false, nullptr},
                                         DialogCase{"lockkeypad", "close", false, nullptr},
                                         DialogCase{"backup", "close", false, nullptr},
                                         DialogCase{"drawingline", "close", true, nullptr, 1},
                                         DialogCase{"drawingline", "term", true, nullptr, 3},
                                         DialogCase{"drawingline", "hup", true, nullptr, 1},
                                         DialogCase{"drawingline", "xlost", true, nullptr, 3},
                                         DialogCase{"deletequestion", "term", false, nullptr, 3}),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                             return std::string(info.param.dialog) + "_" + info.param.end +
                                    (info.param.pictures ? "_pictures" + std::to_string(info.param.pictures) : "");
                         });

INSTANTIATE_TEST_SUITE_P(Jobs, AppQuits,
                         testing::Values(Case{"drive"}, Case{"notes"}, Case{"backup"}, Case{"upload"},
                                         Case{"transfer"}, Case{"listdelete"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.job); });
