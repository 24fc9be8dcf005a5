// The window's close on a home of 1,000 notes with the list loaded: the
// real program is started, its main screen painted and its list loaded, and
// then it is sent WM_DELETE_WINDOW as a desktop's close button sends it. Two
// times from that message: until the window is gone from the screen (its
// unmap or destruction, "hidden_ms") and until the process has ended
// ("ended_ms", the iteration's time). Each run is a new process on the same
// home.
//
// Needs an X server: xvfb-run -a build/bench/app/bench_app_close
// VQ_BENCH_SHOW=1 prints each run's two times; VQ_BENCH_PROGRAM times another
// build of the program (an earlier one, to compare).

#include "model/Data_Note.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {

constexpr int kNotes = 1000;
// After the first paint: the list of all notes comes in well within this.
constexpr int kSettleMs = 1500;
constexpr int kWaitMs = 30000;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString homeDir()
{
    return workDir().filePath(QStringLiteral("home"));
}

Display* display()
{
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

// The program's shown top-level window, found by the process id Qt puts on it.
Window shownWindowOf(qint64 pid)
{
    Display* d = display();
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success && data && items == 1) {
            XWindowAttributes a;
            if (*reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid)
                && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

// What a window manager sends when the user closes a window.
void sendDelete(Window w)
{
    Display* d = display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

struct CloseTimes {
    double hiddenMs = -1;
    double endedMs = -1;
};

// Starts the program, waits for its painted main screen and loaded list,
// closes its window and times the close; nullopt (with the log) when a step
// never came.
std::optional<CloseTimes> timeClose(QString* log)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vq.startup.info=true"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = qEnvironmentVariableIsSet("VQ_BENCH_PROGRAM") ? qEnvironmentVariable("VQ_BENCH_PROGRAM")
                                                                         : QStringLiteral(VQ_APP_PROGRAM);
    p.start(program, {QStringLiteral("--home"), homeDir()});
    QByteArray seen;
    auto fail = [&](const char* what) {
        p.kill();
        p.waitForFinished();
        *log = QString::fromLatin1(what) + QStringLiteral("\n") + QString::fromLocal8Bit(seen + p.readAll());
        return std::nullopt;
    };
    while (!seen.contains("first paint")) {
        if (!p.waitForReadyRead(kWaitMs))
            return fail("no first paint");
        seen += p.readAll();
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs) {
        p.waitForReadyRead(50);
        seen += p.readAll();
    }
    const Window w = shownWindowOf(p.processId());
    if (!w)
        return fail("no shown window");
    const int pidfd = int(syscall(SYS_pidfd_open, pid_t(p.processId()), 0));
    if (pidfd < 0)
        return fail("no pidfd");
    Display* d = display();
    XSelectInput(d, w, StructureNotifyMask);
    XSync(d, False);

    CloseTimes times;
    QElapsedTimer t;
    t.start();
    sendDelete(w);
    while (times.endedMs < 0 && t.elapsed() < kWaitMs) {
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {pidfd, POLLIN, 0}};
        ::poll(fds, 2, 100);
        const double now = double(t.nsecsElapsed()) / 1e6;
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            const bool gone = (e.type == UnmapNotify && e.xunmap.window == w)
                || (e.type == DestroyNotify && e.xdestroywindow.window == w);
            if (gone && times.hiddenMs < 0)
                times.hiddenMs = now;
        }
        if (fds[1].revents & POLLIN)
            times.endedMs = now;
    }
    ::close(pidfd);
    // A window that went with its connection: the end hid it.
    if (times.hiddenMs < 0)
        times.hiddenMs = times.endedMs;
    p.waitForFinished(kWaitMs);
    seen += p.readAll();
    if (times.endedMs < 0)
        return fail("the process did not end");
    if (p.exitCode() != 0)
        return fail("the process ended with an error");
    return times;
}

void BM_WindowClose(benchmark::State& state)
{
    double hidden = 0, hiddenMax = 0, ended = 0, endedMax = 0;
    int runs = 0;
    for (auto _ : state) {
        QString log;
        const std::optional<CloseTimes> times = timeClose(&log);
        if (!times) {
            state.SkipWithError(qPrintable(log.right(600)));
            return;
        }
        state.SetIterationTime(times->endedMs / 1000);
        hidden += times->hiddenMs;
        ended += times->endedMs;
        hiddenMax = std::max(hiddenMax, times->hiddenMs);
        endedMax = std::max(endedMax, times->endedMs);
        ++runs;
        if (qEnvironmentVariableIsSet("VQ_BENCH_SHOW"))
            std::fprintf(stderr, "close: hidden %.1f ms, ended %.1f ms\n", times->hiddenMs, times->endedMs);
    }
    if (runs == 0)
        return;
    state.counters["notes"] = kNotes;
    state.counters["hidden_ms"] = hidden / runs;
    state.counters["hidden_max_ms"] = hiddenMax;
    state.counters["ended_ms"] = ended / runs;
    state.counters["ended_max_ms"] = endedMax;
}
BENCHMARK(BM_WindowClose)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();

// The home: 1,000 notes in the all-notes list the program opens at.
bool fillHome(QString* error)
{
    DataHome::init(homeDir());
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    if (!createSharedStore(error) || !DBUpdate(error))
        return false;
    bool ok = true;
    {
        StoreChange change(*gDBAccess, "bench_notes");
        ok = change.started();
        for (int i = 0; ok && i < kNotes; ++i) {
            Data_Note note;
            note.setTitle(QStringLiteral("Note %1").arg(i));
            note.setSettitle(1);
            ok = gDBAccess
                     ->insertNoteWithNoteData(note, QStringLiteral("Note %1\nsome words to show").arg(i),
                                              QStringLiteral("Note %1").arg(i))
                     .has_value();
        }
        ok = ok && change.commit();
    }
    destroySharedStore();
    if (!ok)
        *error = QStringLiteral("the notes could not be stored");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists();
    if (!display()) {
        std::fputs("bench_app_close: no X display; run it under Xvfb: xvfb-run -a build/bench/app/bench_app_close\n",
                   stderr);
        return 1;
    }
    QCoreApplication app(argc, argv);
    QString error;
    if (!fillHome(&error)) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return 1;
    }
    // The first start sets the home up; the timed ones are ordinary starts.
    QString log;
    if (!timeClose(&log)) {
        std::fprintf(stderr, "the app did not start and close:\n%s\n", qPrintable(log));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
