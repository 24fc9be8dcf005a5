#pragma once
// Stand-ins for the desktop's xdg-email and xdg-open: small shell scripts in a
// folder of their own that alone makes up PATH while the object lives. Each
// run is logged as a line "<program> [arg] [arg]...", written whole in one go
// so that a reader never takes part of a run for all of it; xdg-email refuses
// an empty subject or body as the desktop's does. The mail program may end at
// once, after kLateSeconds (longer than a hand-over once waited for its end),
// or run on until the test ends it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <signal.h>

class FakeMailPrograms {
public:
    enum class MailTool { Works, CannotStart, Fails, Absent };
    enum class Ending { AtOnce, Late, WhenEnded };
    static constexpr int kLateSeconds = 6;
    // fileExit / linkExit: the exit code of xdg-open for a file and for a
    // mailto: link; no value: no xdg-open either. ending: when the mail
    // program ends with its exit code (WhenEnded: it runs on past
    // kLateSeconds until endRuns()).
    FakeMailPrograms(MailTool tool, std::optional<int> fileExit, std::optional<int> linkExit,
                     Ending ending = Ending::AtOnce)
        : oldPath_(qgetenv("PATH"))
    {
        // One line a run, built first and then appended with one write: a line
        // break inside an argument is logged as "|" (the "." keeps a trailing
        // one from being cut by the command substitution). The process id goes
        // to a list of its own first, for allEnded().
        const auto logRun = [this](const QString& program) {
            return QStringLiteral("PATH=/usr/bin:/bin\n"
                                  "echo $$ >> '%1'\n"
                                  "line='%2'\n"
                                  "for a in \"$@\"; do a=$(printf '%s.' \"$a\" | tr '\\n' '|'); line=\"$line [${a%.}]\"; done\n"
                                  "printf '%s\\n' \"$line\" >> '%3'\n")
                .arg(dir_.filePath(QStringLiteral("pids")), program, dir_.filePath(QStringLiteral("runs.log")));
        };
        if (tool != MailTool::Absent) {
            const QString shell = tool == MailTool::CannotStart ? QStringLiteral("/nonexistent/sh") : QStringLiteral("/bin/sh");
            // Past kLateSeconds the program marks it, for ranLate().
            const QString late = ending == Ending::AtOnce
                                     ? QString()
                                     : QStringLiteral("sleep %1\n: > '%2'\n")
                                           .arg(kLateSeconds)
                                           .arg(dir_.filePath(QStringLiteral("late")));
            write(QStringLiteral("xdg-email"),
                  QStringLiteral("#!%1\n").arg(shell) + logRun(QStringLiteral("xdg-email")) + late
                      + (ending == Ending::WhenEnded ? QStringLiteral("exec sleep 600\n") : QString())
                      + QStringLiteral("prev=\nfor a in \"$@\"; do\n"
                                       "  case \"$prev\" in --subject|--body|--attach) [ -z \"$a\" ] && exit 1;; esac\n"
                                       "  prev=$a\ndone\nexit %1\n")
                            .arg(tool == MailTool::Works ? 0 : 3));
        }
        if (fileExit && linkExit)
            write(QStringLiteral("xdg-open"),
                  QStringLiteral("#!/bin/sh\n") + logRun(QStringLiteral("xdg-open"))
                      + QStringLiteral("case \"$1\" in mailto:*) exit %1;; *) exit %2;; esac\n")
                            .arg(*linkExit)
                            .arg(*fileExit));
        qputenv("PATH", dir_.path().toLocal8Bit());
    }
    ~FakeMailPrograms()
    {
        endRuns();
        qputenv("PATH", oldPath_);
    }
    FakeMailPrograms(const FakeMailPrograms&) = delete;
    FakeMailPrograms& operator=(const FakeMailPrograms&) = delete;

    // The runs so far, one line each.
    QStringList runs() const { return lines(QStringLiteral("runs.log")); }
    // Whether every program run so far has ended and its end was taken in by
    // whoever started it: its process is gone, not left for it to collect.
    bool allEnded() const
    {
        for (const QString& pid : lines(QStringLiteral("pids"))) {
            if (QFileInfo::exists(QStringLiteral("/proc/") + pid))
                return false;
        }
        return true;
    }
    // Whether the mail program has run for kLateSeconds.
    bool ranLate() const { return QFileInfo::exists(dir_.filePath(QStringLiteral("late"))); }
    // Ends every program still running, as a signal from outside does.
    void endRuns() const
    {
        for (const QString& pid : lines(QStringLiteral("pids"))) {
            if (QFileInfo::exists(QStringLiteral("/proc/") + pid))
                ::kill(pid.toInt(), SIGTERM);
        }
    }
    // The programs run so far, in order.
    QStringList programs() const
    {
        QStringList out;
        for (const QString& line : runs())
            out << line.section(QLatin1Char(' '), 0, 0);
        return out;
    }

private:
    // The whole lines of a log: a line still being written is not one yet.
    QStringList lines(const QString& name) const
    {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        text.truncate(text.lastIndexOf(QLatin1Char('\n')) + 1);
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void write(const QString& name, const QString& text)
    {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
            f.close();
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir dir_;
    QByteArray oldPath_;
};
