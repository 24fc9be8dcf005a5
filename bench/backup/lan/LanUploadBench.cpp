// An archive (1 GiB unless VQ_LAN_BENCH_MIB says otherwise) uploaded by curl
// as a browser's form through our server to disk (BM_LanUpload), and the same
// upload to a bare cpp-httplib receiver that writes the part to a file
// (BM_Floor_LanUpload), in the same run. Counters: bytes per second, and the
// process's resident memory when idle and at its peak during the upload.

#include "platform/httpserver/HttpServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fstream>
#include <thread>

namespace {

// Sends one large file through curl to two servers in this process and compares speed and memory.
// Both benchmarks follow the same order: make the source file, start the server, note the idle
// memory, reset the peak, upload, then report through memoryCounters(). The order matters, since
// making the file or starting the server after the idle reading would count as upload memory. An
// upload passes only if curl succeeds and the server side saw exactly archiveBytes() bytes.
qint64 archiveBytes()
{
    // Held as qint64 so that the product below is computed in 64 bits: 1024 gives 1,073,741,824
    // bytes, and 4096 would no longer fit an int.
    const qint64 mib = qEnvironmentVariableIntValue("VQ_LAN_BENCH_MIB");
    return (mib > 0 ? mib : 1024) * 1024 * 1024;
}

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The archive to upload, written once.
QString archive()
{
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("upload-source.qlb"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly)) {
            QByteArray block(1024 * 1024, Qt::Uninitialized);
            // The fixed seed gives the same block in every run. The range is filled as 32-bit
            // words, so the block size has to be a multiple of 4.
            QRandomGenerator g(7);
            g.generate(reinterpret_cast<quint32*>(block.data()), reinterpret_cast<quint32*>(block.data() + block.size()));
            for (qint64 left = archiveBytes(); left > 0; left -= block.size()) {
                block[0] = char(left);   // no two blocks alike
                f.write(block.constData(), std::min<qint64>(left, block.size()));
            }
        }
        return p;
    }();
    return path;
}

// Reads one number from the process status. The field is passed with its colon: for "VmRSS:" the
// line "VmRSS: 5120 kB" gives 5120. A file that can't be opened or a field that isn't there gives
// 0.
qint64 statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Resets the peak resident size to the current one.
void resetPeak()
{
    // Without this the peak would still include earlier work, such as the benchmark that ran
    // before.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

bool curlUpload(quint16 port, const QString& query)
{
    QProcess p;
    // curl also ends with code 0 when the server answers with an HTTP error, so callers compare
    // the size received as well. The proxy setting keeps the upload on the loopback even where a
    // proxy is configured.
    p.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                                     QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-F"),
                                     QStringLiteral("file=@%1;filename=backup.qlb").arg(archive()),
                                     QStringLiteral("-F"), QStringLiteral("button=Submit"),
                                     QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(query)});
    // No time limit, as a large upload can outlast the default of 30 seconds. This blocks the
    // calling thread, so the server must run on another.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void memoryCounters(benchmark::State& state, qint64 idleKiB)
{
    const qint64 peak = statusKiB("VmHWM:");
    state.counters["idle_MiB"] = double(idleKiB) / 1024.0;
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    state.counters["over_idle_MiB"] = double(peak - idleKiB) / 1024.0;
    state.counters["bytes_per_second"] = benchmark::Counter(double(state.iterations()) * double(archiveBytes()),
                                                            benchmark::Counter::kIsRate);
}

class RemovingSite : public HttpSite {
public:
    HttpPage page(const QString&) override { return {200, "page", "text/plain"}; }
    bool acceptsUploads() override { return true; }
    HttpPage uploaded(const QString& file, const QString&) override
    {
        // Measured before the removal, after which the size would read as 0.
        lastSize = QFileInfo(file).size();
        QFile::remove(file);
        return {200, "ok", "text/plain"};
    }
    std::atomic<qint64> lastSize{0};
};

void BM_LanUpload(benchmark::State& state)
{
    archive();
    const QString root = workDir().filePath(QStringLiteral("ours"));
    QDir().mkpath(root);
    auto site = std::make_shared<RemovingSite>();
    HttpServer server(site);
    HttpServerConfig config;
    config.bindAddress = QStringLiteral("127.0.0.1");
    config.port = 0;
    config.documentRoot = root;
    config.uploadFolder = root;
    QString error;
    if (!server.start(config, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const qint64 idle = statusKiB("VmRSS:");
    resetPeak();
    for (auto _ : state) {
        if (!curlUpload(server.port(), QStringLiteral("?t=") + server.accessToken()) || site->lastSize != archiveBytes()) {
            state.SkipWithError("the upload did not arrive whole");
            return;
        }
    }
    memoryCounters(state, idle);
}
BENCHMARK(BM_LanUpload)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor_LanUpload(benchmark::State& state)
{
    archive();
    const std::string target = workDir().filePath(QStringLiteral("floor.qlb")).toStdString();
    httplib::Server server;
    std::atomic<qint64> received{0};
    server.Post("/", [&](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
        std::ofstream out;
        qint64 size = 0;
        reader(
            [&](const httplib::MultipartFormData& part) {
                // Only the "file" part opens the target. The "button" part that follows closes it,
                // so its bytes are neither written nor counted.
                if (part.name == "file")
                    out.open(target, std::ios::binary | std::ios::trunc);
                else if (out.is_open())
                    out.close();
                return true;
            },
            [&](const char* data, size_t len) {
                if (out.is_open()) {
                    out.write(data, std::streamsize(len));
                    size += qint64(len);
                }
                return true;
            });
        out.close();
        received = size;
        res.set_content("ok", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread loop([&] { server.listen_after_bind(); });
    // Waits until the server accepts connections, so that the first upload can't come too early.
    while (!server.is_running())
        std::this_thread::yield();
    const qint64 idle = statusKiB("VmRSS:");
    resetPeak();
    for (auto _ : state) {
        // Leaves by break, not return: the thread must still be joined below, and destroying a
        // joinable std::thread ends the program.
        if (!curlUpload(quint16(port), QString()) || received != archiveBytes()) {
            state.SkipWithError("the upload did not arrive whole");
            break;
        }
        // Removed inside the timed part, as RemovingSite also deletes its file before it answers.
        std::remove(target.c_str());
    }
    server.stop();
    loop.join();
    memoryCounters(state, idle);
}
BENCHMARK(BM_Floor_LanUpload)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
