#pragma once
// Stand-ins for the desktop's xdg-email and xdg-open: small shell scripts in a
// folder of their own that alone makes up PATH while the object lives. Each
// run is logged as a line "<program> [arg] [arg]..."; xdg-email refuses an
// empty subject or body as the desktop's does.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class FakeMailPrograms {
public:
    enum class MailTool { Works, CannotStart, Fails, Absent };
    // fileExit / linkExit: the exit code of xdg-open for a file and for a
    // mailto: link; no value: no xdg-open either.
    FakeMailPrograms(MailTool tool, std::optional<int> fileExit, std::optional<int> linkExit)
        : oldPath_(qgetenv("PATH"))
    {
        const QString log = dir_.filePath(QStringLiteral("runs.log"));
        // One line a run: a line break inside an argument is logged as "|".
        const QString logArgs = QStringLiteral("PATH=/usr/bin:/bin\n"
                                               "for a in \"$@\"; do printf ' [%s]' \"$a\" | tr '\\n' '|' >> '%1'; done\n"
                                               "printf '\\n' >> '%1'\n").arg(log);
        if (tool != MailTool::Absent) {
            const QString shell = tool == MailTool::CannotStart ? QStringLiteral("/nonexistent/sh") : QStringLiteral("/bin/sh");
            write(QStringLiteral("xdg-email"),
                  QStringLiteral("#!%1\nprintf 'xdg-email' >> '%2'\n").arg(shell, log) + logArgs
                      + QStringLiteral("prev=\nfor a in \"$@\"; do\n"
                                       "  case \"$prev\" in --subject|--body|--attach) [ -z \"$a\" ] && exit 1;; esac\n"
                                       "  prev=$a\ndone\nexit %1\n")
                            .arg(tool == MailTool::Works ? 0 : 3));
        }
        if (fileExit && linkExit)
            write(QStringLiteral("xdg-open"),
                  QStringLiteral("#!/bin/sh\nprintf 'xdg-open' >> '%1'\n").arg(log) + logArgs
                      + QStringLiteral("case \"$1\" in mailto:*) exit %1;; *) exit %2;; esac\n")
                            .arg(*linkExit)
                            .arg(*fileExit));
        qputenv("PATH", dir_.path().toLocal8Bit());
    }
    ~FakeMailPrograms() { qputenv("PATH", oldPath_); }
    FakeMailPrograms(const FakeMailPrograms&) = delete;
    FakeMailPrograms& operator=(const FakeMailPrograms&) = delete;

    // The runs so far, one line each.
    QStringList runs() const
    {
        QFile f(dir_.filePath(QStringLiteral("runs.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
