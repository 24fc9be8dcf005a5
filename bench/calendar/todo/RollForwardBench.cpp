// The repeat roll-forward on a store of 100,000 notes: 200 daily to-dos two
// weeks overdue, 50 weekly ones five years overdue and 300 anniversaries (30
// lunar, some from 1950), every tenth with a picture; two sync accounts.
//
// The floor, in the same run: the same note and sync-row inserts as bare
// sqlite3 statements (prepared once), one transaction per rolled note, plus
// plain copies of the same picture files.

#include "StoreBenchMain.h"

#include "calendar/todo/RepeatPlan.h"
#include "calendar/todo/TodoManager.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "toolkit/dates/FunctionDates.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace {

constexpr int kNotes = 100000;
constexpr int kFolders = 100;
constexpr int kDaily = 200;
constexpr int kWeekly = 50;
constexpr int kAnniversaries = 300;
constexpr int kLunar = 30;
const char* const kZone = "Europe/Berlin";

double local(int y, int mo, int d, int h = 0, int mi = 0)
{
    // The zone is named explicitly, so the machine's own time zone does not shift the due times.
    // Dates before 1970 come out as negative seconds.
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone(QByteArray(kZone))).toSecsSinceEpoch());
}

QString dbPath() { return DataHome::quiloFolder() + QStringLiteral("/notebase.db"); }
QString imageDir() { return DataHome::quiloFolder() + QStringLiteral("/image"); }
QString pristinePath() { return StoreBench::workDir().filePath(QStringLiteral("pristine.db")); }

FunctionDates& dates()
{
    static FunctionDates d(QString::fromLatin1(kZone), QStringLiteral("en_US"));
    return d;
}

QStringList g_seededImages;

// The plain notes and their sync rows, straight into the tables.
void bulkPlainNotes(int count)
{
    sqlite3* db = gDBAccess->handle();
    // One transaction spans all the plain notes; without it SQLite would commit, and sync to disk,
    // after each insert.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO note (title, folderidx, regdate, text, summary, createdate, notetype, nodate) "
                       "VALUES (?,?,?,?,?,?,0,1)",
                       -1, &note, nullptr);
    // Both statements take the same three parameters in the same order, so one loop can bind
    // either. The account is fixed in the SQL: 1 for the google rows, 2 for the ever rows.
    sqlite3_stmt* rows[2] = {};
    sqlite3_prepare_v2(db, "INSERT INTO syncnote_google (servnoteid, localnoteid, localupdate, localparentfid, "
                           "belocalupdated, useridx) VALUES ('',?,?,?,1,1)", -1, &rows[0], nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO syncnote_ever (servnoteid, localnoteid, localupdate, localparentfid, "
                           "belocalupdated, useridx) VALUES ('',?,?,?,1,2)", -1, &rows[1], nullptr);
    const QByteArray text(300, 'x');
    for (int i = 0; i < count; ++i) {
        const QByteArray title = "Note number " + QByteArray::number(i);
        // Gives folders 101 to 200, the ids seed() inserts; i = 250 lands in 151.
        const int folder = 101 + i % kFolders;
        const double reg = 1.7e9 + i;
        // SQLite copies the title because a binding survives sqlite3_reset while this array ends
        // with the loop pass. The text outlives both the loop and the finalize, so it is bound
        // without a copy.
        sqlite3_bind_text(note, 1, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(note, 2, folder);
        sqlite3_bind_double(note, 3, reg);
        sqlite3_bind_text(note, 4, text.constData(), -1, SQLITE_STATIC);
        // The explicit length makes the first 90 bytes of the text the summary, with no second
        // buffer.
        sqlite3_bind_text(note, 5, text.constData(), 90, SQLITE_STATIC);
        sqlite3_bind_double(note, 6, reg);
        sqlite3_step(note);
        sqlite3_reset(note);
        // Must be read before the sync rows go in, since their inserts change the connection's
        // last row id.
        const sqlite3_int64 idx = sqlite3_last_insert_rowid(db);
        for (sqlite3_stmt* r : rows) {
            sqlite3_bind_int64(r, 1, idx);
            sqlite3_bind_double(r, 2, reg);
            sqlite3_bind_int(r, 3, folder);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
    }
    sqlite3_finalize(note);
    for (sqlite3_stmt* r : rows)
        sqlite3_finalize(r);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The folders were created with itemcount 0 and the statements above write to the note table
    // directly, so the counts are worked out from the rows.
    if (!gDBAccess->exec(QStringLiteral("UPDATE notefolder SET itemcount=(SELECT count(*) FROM note WHERE folderidx=notefolder.idx)")))
        qFatal("store set-up");
}

Data_Note repeating(int i, int kind, double due, int mode, int unit)
{
    Data_Note n;
    n.setNoteType(kind);
    n.setTitle(QStringLiteral("Repeat %1").arg(i));
    n.setFolderidx(101 + i % kFolders);
    // The due time also serves as regdate, so the two start out equal.
    n.setRegdate(due);
    n.setDuedate(due);
    n.setNodate(0);
    n.setRepeatmode(mode);
    n.setRepeatunit(unit);
    n.setRepeatcount(1);
    n.setAlarm(true);
    n.setAlarmvalunit(1);
    n.setAlarmvalcount(0);
    return n;
}

// Builds the store once and keeps its file as the pristine copy.
bool seed()
{
    // The store is closed before its file is deleted, so no open connection is left on the old
    // file.
    destroySharedStore();
    QFile::remove(dbPath());
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return false;
    gDBAccess->setNoteAlarmCanceller([](int) {});
    {
        // Committed before bulkPlainNotes runs, because that function issues its own BEGIN and
        // SQLite refuses one inside an open transaction.
        StoreChange change(*gDBAccess, "bench_folders");
        if (!change.started())
            return false;
        // arg() replaces every %1 at once, so f = 1 gives idx 101, title 'Folder 101' and orderidx
        // 101.
        for (int f = 1; f <= kFolders; ++f)
            if (!gDBAccess->exec(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, itemcount, lock, sync, type) "
                                                "VALUES (%1, 'Folder %1', %1, 0, 0, 1, 0)").arg(f + 100)))
                qFatal("store set-up");
        if (!change.commit())
            return false;
    }
    for (int site : {1, 2}) {
        Data_SyncUser user;
        user.setUsername(QStringLiteral("user%1").arg(site));
        user.setSyncsite(site);
        if (!gDBAccess->insertSyncUser(user))
            return false;
    }
    // 200 + 50 + 300 = 550 repeating notes, which leaves 99,450 plain ones to reach kNotes.
    const int repeating_ = kDaily + kWeekly + kAnniversaries;
    bulkPlainNotes(kNotes - repeating_);

    QDir().mkpath(imageDir());
    const QByteArray picture(120 * 1024, '\x5a');
    // 33 characters precede the U+FFFC placeholder, which is the position in "IMAGE|33" below;
    // change the words before it and that number must change too. The space after the escape also
    // ends its hex digits.
    const QString text = QStringLiteral("Things to do, and a picture here \xFFFC then more text.");
    {
        StoreChange change(*gDBAccess, "bench_repeating");
        if (!change.started())
            return false;
        for (int i = 0; i < repeating_; ++i) {
            Data_Note n;
            if (i < kDaily) {
                // Due hours run from 07:00 to 18:00. Against the pinned 08:00, today's occurrence
                // is past for i = 0, exactly now for i = 1 and still ahead for i = 2 to 11.
                n = repeating(i, 1, local(2026, 5, 26, 7 + i % 12), 1, 0);
            } else if (i < kDaily + kWeekly) {
                // i = 200 gives 200 % 28 = 4, so 5 June 2021 at 09:00, some 261 weeks before the
                // pinned day.
                n = repeating(i, 1, local(2021, 6, 1 + i % 28, 9), 1, 1);
            } else {
                const int a = i - kDaily - kWeekly;
                // Years run from 1950 to 2025: a = 10 gives 2020, and a = 11 wraps round (77 % 76
                // = 1) to 1951. Days stop at 28, so each date exists in its month, February
                // included.
                const int year = 1950 + (a * 7) % 76;
                const double due = local(year, 1 + a % 12, 1 + a % 28);
                n = repeating(i, 3, due, 1, 3);
                n.setExtraint1(1);
                // The first 30 anniversaries also carry the lunar form of the same due time,
                // worked out by the converter that the benchmarks use.
                if (a < kLunar) {
                    n.setExtraint2(1);
                    n.setExtratext3(dates().changeSolarToLunar(due));
                }
            }
            const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
            if (!stored)
                return false;
            // Picks i = 0, 10, ... 540: 55 pictures, spread over all three kinds of note.
            if (i % 10 == 0) {
                const QString name = QStringLiteral("img_seed_%1.jpg").arg(i);
                QFile f(imageDir() + QLatin1Char('/') + name);
                if (!f.open(QIODevice::WriteOnly))
                    return false;
                f.write(picture);
                g_seededImages << name;
                if (!gDBAccess->updateNoteAttachWithImageArray({name}, stored->idx(), true)
                    || !gDBAccess->updateNoteAttachInfo(QStringLiteral("IMAGE|33"), stored->idx(), true))
                    return false;
            }
        }
        // Half of the repeating notes are on the note service already.
        if (!gDBAccess->exec(QStringLiteral("UPDATE syncnote_ever SET servnoteid='G' || localnoteid WHERE localnoteid IN "
                                            "(SELECT idx FROM note WHERE repeatmode>0 AND idx % 2 = 0)")))
            qFatal("store set-up");
        if (!change.commit())
            return false;
    }
    // Closing the store first means the file copied below is complete and no connection is still
    // writing to it.
    destroySharedStore();
    // QFile::copy does not overwrite, so a copy left from before has to go first.
    QFile::remove(pristinePath());
    return QFile::copy(dbPath(), pristinePath());
}

// Puts the pristine file back and removes every copied picture.
void restore(bool open)
{
    destroySharedStore();
    QFile::remove(dbPath());
    // A journal or write-ahead log left beside the database belongs to the old file; SQLite could
    // apply it to the fresh copy and damage it.
    QFile::remove(dbPath() + QStringLiteral("-journal"));
    QFile::remove(dbPath() + QStringLiteral("-wal"));
    QFile::remove(dbPath() + QStringLiteral("-shm"));
    QFile::copy(pristinePath(), dbPath());
    // Copies are named by the (pinned) time of copying.
    const QString copied = QStringLiteral("img_%1").arg(qint64(Clock::now()));
    // The seeded pictures are named img_seed_ and so do not match the prefix. Copies must go
    // because QFile::copy refuses an existing target, and the next iteration uses the same names
    // again.
    for (const QString& f : QDir(imageDir()).entryList(QDir::Files))
        if (f.startsWith(copied))
            QFile::remove(imageDir() + QLatin1Char('/') + f);
    if (open) {
        QString error;
        createSharedStore(&error);
        // The earlier canceller was set on the store object destroyed above, so the new one needs
        // its own.
        gDBAccess->setNoteAlarmCanceller([](int) {});
    }
}

bool ensureSeeded()
{
    // The static runs seed() once for both benchmarks and remembers a failure too, so each of them
    // then skips.
    static const bool ok = seed();
    return ok;
}

void BM_RollForward(benchmark::State& state)
{
    if (!ensureSeeded()) {
        state.SkipWithError("no store");
        return;
    }
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration needs the overdue notes back; the previous one has already rolled them.
        restore(true);
        state.ResumeTiming();
        const TodoManager::Report r = TodoManager(*gDBAccess, dates()).checkRepeatTodo();
        copies = r.copiesStored;
        if (r.notesFailed)
            state.SkipWithError("a note failed");
    }
    state.counters["copies"] = copies;
    // The library multiplies the per-iteration count by the number of iterations before dividing
    // by the time, so copies must hold one iteration's count, not a sum.
    state.counters["copies/s"] = benchmark::Counter(copies, benchmark::Counter::kIsIterationInvariantRate);
}

// What the floor inserts for one rolled note.
struct FloorNote {
    Data_Note source;
    QString text;
    QString picture;   // empty: none
    // Each time becomes both the regdate and the duedate of one copy.
    QList<double> occurrences;
};

void bindNote(sqlite3_stmt* st, const Data_Note& n, double t, const QByteArray& text, const QByteArray& title,
              const QByteArray& summary)
{
    // The index counts through the column list of insertNote in BM_Floor_RollForward; a column
    // added or moved there must be added or moved here as well.
    int i = 1;
    sqlite3_bind_text(st, i++, title.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int(st, i++, n.folderidx());
    sqlite3_bind_double(st, i++, t);
    sqlite3_bind_text(st, i++, text.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, i++, summary.constData(), -1, SQLITE_STATIC);
    for (int v : {n.fontidx(), n.fontsize(), n.bgidx(), n.settitle()})
        sqlite3_bind_int(st, i++, v);
    // A note without a creation date takes the occurrence's time instead.
    sqlite3_bind_double(st, i++, n.createdate().value_or(t));
    sqlite3_bind_double(st, i++, t);
    // The two zeros after priority are checked and status. The ten after html clear repeatmode,
    // the seven weekdays, repeatunit and repeatcount, so a copy does not repeat itself.
    for (int v : {n.notetype(), n.priority(), 0, 0, n.nodate(), n.editlock(), n.html(), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, n.alarm() ? 1 : 0, n.alarmvalunit(), n.alarmvalcount(), n.extraint1(), n.extraint2(),
                  n.extraint3()})
        sqlite3_bind_int(st, i++, v);
    const QByteArray lunar = n.extratext3().toUtf8();
    // The array dies when this function returns, before the caller steps the statement, so SQLite
    // must take its own copy. The caller's title, text and summary live past the step.
    sqlite3_bind_text(st, i++, lunar.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, i++, n.alarmeveryday());
}

void BM_Floor_RollForward(benchmark::State& state)
{
    if (!ensureSeeded()) {
        state.SkipWithError("no store");
        return;
    }
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(true);
        // The same occurrences the roll-forward copies, worked out untimed.
        QList<FloorNote> work;
        // Reset here because the loop below adds up, and the counter must describe a single
        // iteration.
        copies = 0;
        for (const Data_Note& n : gDBAccess->getNoteOfRepeatOpt()) {
            const RepeatPlan::Plan p = RepeatPlan::plan(n, Clock::now(), dates());
            if (p.action != RepeatPlan::Action::Roll)
                continue;
            // Text and picture name are read now, since the store they come from is closed before
            // the timed part.
            work << FloorNote{n, gDBAccess->getNoteTextByIdx(n.idx()), gDBAccess->getNoteAttachImage(n.idx()),
                              p.occurrences};
            copies += int(p.occurrences.size());
        }
        // Leaves the bare connection alone on the file, which its exclusive transactions need.
        destroySharedStore();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(dbPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* insertNote = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx,"
                           "settitle,createdate,duedate,notetype,priority,checked,status,nodate,editlock,html,"
                           "repeatmode,repeatdayofweek0,repeatdayofweek1,repeatdayofweek2,repeatdayofweek3,"
                           "repeatdayofweek4,repeatdayofweek5,repeatdayofweek6,repeatunit,repeatcount,alarm,"
                           "alarmvalunit,alarmvalcount,extraint1,extraint2,extraint3,extratext3,alarmeveryday) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insertNote, nullptr);
        sqlite3_stmt* insertRows[2] = {};
        const char* rowSql[2] = {
            "INSERT INTO syncnote_google (servnoteid, localnoteid, servupdate, localupdate, servparentfid, "
            "localparentfid, belocalupdated, beservupdated, useridx) VALUES ('',?,0,?,'',?,1,0,1)",
            "INSERT INTO syncnote_ever (servnoteid, localnoteid, servupdate, localupdate, servparentfid, "
            "localparentfid, belocalupdated, beservupdated, useridx) VALUES ('',?,0,?,'',?,64,0,2)"};
        for (int k = 0; k < 2; ++k)
            sqlite3_prepare_v2(db, rowSql[k], -1, &insertRows[k], nullptr);
        state.ResumeTiming();

        // One stamp serves the whole iteration, and the picture number runs on across notes, so
        // the names do not clash. The stamp is also what restore() matches when it clears the
        // copies.
        const qint64 s = qint64(Clock::now());
        int picture = 0;
        for (const FloorNote& w : work) {
            sqlite3_exec(db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
            // Converted once per note and shared by all its occurrences.
            const QByteArray text = w.text.toUtf8();
            const QByteArray title = w.source.title().toUtf8();
            const QByteArray summary = DBAccess::getSummary(w.text).toUtf8();
            for (double t : w.occurrences) {
                bindNote(insertNote, w.source, t, text, title, summary);
                sqlite3_step(insertNote);
                sqlite3_reset(insertNote);
                const sqlite3_int64 idx = sqlite3_last_insert_rowid(db);
                for (sqlite3_stmt* r : insertRows) {
                    sqlite3_bind_int64(r, 1, idx);
                    sqlite3_bind_double(r, 2, w.source.createdate().value_or(t));
                    sqlite3_bind_int(r, 3, w.source.folderidx());
                    sqlite3_step(r);
                    sqlite3_reset(r);
                }
                // Each occurrence gets a picture file of its own, copied while the note's
                // transaction is still open.
                if (!w.picture.isEmpty())
                    QFile::copy(imageDir() + QLatin1Char('/') + w.picture,
                                imageDir() + QStringLiteral("/img_%1_%2.jpg").arg(s).arg(++picture));
            }
            sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
        }

        state.PauseTiming();
        sqlite3_finalize(insertNote);
        for (sqlite3_stmt* r : insertRows)
            sqlite3_finalize(r);
        sqlite3_close_v2(db);
        // The timer must be running again when the pass ends, because the next pass starts by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["copies"] = copies;
    state.counters["copies/s"] = benchmark::Counter(copies, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_RollForward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Floor_RollForward)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Tuesday 9 June 2026, 08:00 in Berlin, is 14 days after the daily notes' 26 May. The seeded
    // dates are absolute, so moving this one changes how many copies are due.
    return StoreBench::runMain(argc, argv, [] { Clock::setFixed(local(2026, 6, 9, 8)); });
}
