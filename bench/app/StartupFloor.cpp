// The start-up floor as a program of its own: an empty window of the main
// screen's size shown and painted, and the same database opened (the file
// opened and its table list and version read, as every open of ours does).
// It links only Qt Widgets and SQLite. It says "first paint" on its error
// output at its first paint and then runs until it is ended.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>

namespace {

class PaintSay : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            std::fputs("first paint of the window\n", stderr);
            std::fflush(stderr);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

bool openDatabase(const char* path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db, 5000);
    bool ok = true;
    for (const char* sql : {"SELECT name FROM sqlite_master WHERE type='table'", "SELECT version FROM dbinfo LIMIT 0,1"}) {
        sqlite3_stmt* st = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    return ok;   // left open, as the app keeps its store open
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: bench_startup_floor DATABASE\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    PaintSay say;
    window.installEventFilter(&say);
    window.show();
    if (!openDatabase(QFile::encodeName(QString::fromLocal8Bit(argv[1])).constData())) {
        std::fputs("cannot open the database\n", stderr);
        return 1;
    }
    return app.exec();
}
