#pragma once
// The process's resident memory and its peak since the last reset, from
// /proc/self/status (Linux). The reset (clear_refs "5") starts the peak
// again from what is resident now, so a test measures only its own work.

#include <QByteArray>
#include <QFile>

namespace PeakMemory {

// The value of a "Vm...:" line of /proc/self/status, in bytes; -1 when absent.
inline qint64 statusBytes(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QByteArray kb = line.mid(prefix.size()).trimmed().split(' ').value(0);
        bool ok = false;
        const qint64 v = kb.toLongLong(&ok);
        return ok ? v * 1024 : -1;
    }
    return -1;
}

inline qint64 resident() { return statusBytes("VmRSS"); }
inline qint64 peak() { return statusBytes("VmHWM"); }

// True when the peak now starts again from the resident size.
inline bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write("5") == 1;
}

} // namespace PeakMemory
