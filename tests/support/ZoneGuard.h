#pragma once
// The process's local zone set for one scope and restored afterwards.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// A POSIX TZ text (no zone database needed) or a zone name ("Europe/London").
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) { set(tz); }
    ~ZoneGuard()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;
    static void set(const char* tz)
    {
        qputenv("TZ", tz);
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};
