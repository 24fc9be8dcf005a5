/*
 * Seeds a small store and judges what a clean or an interrupted roll-forward left in it. seed()
 * goes first, because it fills the lists of notes and files that the checks and restorePristine()
 * compare against. savePristine() must come before restorePristine(), which needs its copy of the
 * database. The checks read through gDBAccess, so the store has to be open when they run.
 */
#include "Scenario.h"

#include "store/StoreStartup.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// The count stays at its default of 1, so the notes step by a single day, week or year.
RepeatSetup repeating(int kind, int unit, double due)
{
    RepeatSetup s;
    s.kind = kind;
    s.mode = 1;
    s.unit = unit;
    s.due = due;
    return s;
}

// Shared by seeding, restoring and the stray check; files in a folder not listed here would be
// missed by all three.
const char* const kFolders[] = {"image", "draw", "map"};

} // namespace

void ScenarioTest::seed()
{
    addAccount(QStringLiteral("d@example.com"), 1);
    addAccount(QStringLiteral("alice"), 2);
    // The last number is the copies due at the fixture's clock, 9 June 2026 08:00: missed dates
    // plus the first one from now on. Daily gives 7, 8 and 9 June; Weekly gives 27 May, 3 and 10
    // June; Yearly gives 1 June 2026 and 2027. Later is due at 15:00 today, so it gives none.
    seeded = {
        {QStringLiteral("Daily"), add(QStringLiteral("Daily"), repeating(1, 0, at(2026, 6, 6, 9))), 3},
        {QStringLiteral("Weekly"), add(QStringLiteral("Weekly"), repeating(1, 1, at(2026, 5, 20, 9))), 3},
        {QStringLiteral("Yearly"), add(QStringLiteral("Yearly"), repeating(3, 3, at(2025, 6, 1, 12))), 2},
        {QStringLiteral("Later"), add(QStringLiteral("Later"), repeating(1, 0, at(2026, 6, 9, 15))), 0},
    };
    // These positions follow the order of the list above.
    const int daily = seeded[0].idx;
    const int weekly = seeded[1].idx;
    touch("image", "a.jpg");
    touch("image", "b.jpg");
    touch("image", "c.jpg");
    touch("draw", "d.jpg");
    touch("map", "m.jpg");
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"a.jpg"}, daily, true));
    EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|0", daily, true));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"b.jpg", "c.jpg"}, weekly, true));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"d.jpg"}, weekly, true));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1.5|2.5|Here|m.jpg", weekly, true));
    EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|0|IMAGE|1|DRAW|2|MAP|3", weekly, true));
    // The note service already has the weekly note.
    ASSERT_TRUE(gDBAccess->exec(
        QStringLiteral("UPDATE syncnote_ever SET servnoteid='G1', belocalupdated=0 WHERE localnoteid=%1").arg(weekly)));
    // Runs after the last touch(), so the thumbnails count as seeded too.
    for (const char* folder : kFolders)
        for (const QString& f : filesIn(QLatin1String(folder)))
            seededFiles << QLatin1String(folder) + QLatin1Char('/') + f;
}

void ScenarioTest::closeStore() { destroySharedStore(); }

void ScenarioTest::openStore()
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    // Set again on each open, because the canceller was given to the store object that
    // closeStore() destroyed.
    gDBAccess->setNoteAlarmCanceller([](int) {});
}

void ScenarioTest::savePristine()
{
    // Closed before copying, so that the file is complete on disk and no open connection is
    // writing to it.
    closeStore();
    pristine = home->file(QStringLiteral("pristine.db"));
    // QFile::copy() does not overwrite, so an earlier copy has to go first.
    QFile::remove(pristine);
    ASSERT_TRUE(QFile::copy(dbPath(), pristine));
    openStore();
}

void ScenarioTest::restorePristine()
{
    closeStore();
    QFile::remove(dbPath());
    // SQLite could replay a journal or log left by an interrupted run into the restored file, so
    // these go along with the old database.
    QFile::remove(dbPath() + QStringLiteral("-journal"));
    QFile::remove(dbPath() + QStringLiteral("-wal"));
    QFile::remove(dbPath() + QStringLiteral("-shm"));
    ASSERT_TRUE(QFile::copy(pristine, dbPath()));
    for (const char* folder : kFolders) {
        for (const QString& f : filesIn(QLatin1String(folder))) {
            const QString rel = QLatin1String(folder) + QLatin1Char('/') + f;
            // Removes added files but cannot bring back a seeded one that was deleted.
            if (!seededFiles.contains(rel))
                QFile::remove(quilo(rel));
        }
    }
    openStore();
}

QStringList ScenarioTest::snapshot()
{
    QStringList out;
    for (const Seeded& s : seeded) {
        const Data_Note src = note(s.idx);
        out << QStringLiteral("%1 source mode %2 alarm %3").arg(s.title).arg(src.repeatmode()).arg(src.alarm());
        for (const Data_Note& c : copiesOf(s.title, s.idx)) {
            // Images and drawings count one per name. The map text has several fields, as in
            // "1.5|2.5|Here|m.jpg", so it counts as one file if present. A full copy of Weekly
            // thus gives 2 + 1 + 1 = 4.
            const int files = gDBAccess->getNoteAttachImage(c.idx()).split('|', Qt::SkipEmptyParts).size()
                + gDBAccess->getNoteAttachDraw(c.idx()).split('|', Qt::SkipEmptyParts).size()
                + (gDBAccess->getNoteAttachMap(c.idx()).isEmpty() ? 0 : 1);
            out << QStringLiteral("%1 copy %2 mode %3 alarm %4 files %5 info %6")
                       .arg(s.title, wall(c.duedate().value_or(0)))
                       .arg(c.repeatmode())
                       .arg(c.alarm())
                       .arg(files)
                       .arg(gDBAccess->getNoteAttachInfo(c.idx()));
            for (const char* table : {"syncnote_google", "syncnote_ever"}) {
                out << QStringLiteral("%1 copy %2 %3 rows %4 bits %5")
                           .arg(s.title, wall(c.duedate().value_or(0)), QLatin1String(table))
                           .arg(scalarInt(QStringLiteral("SELECT count(*) FROM %1 WHERE localnoteid=%2")
                                              .arg(QLatin1String(table))
                                              .arg(c.idx())))
                           .arg(scalar(QStringLiteral("SELECT group_concat(belocalupdated) FROM %1 WHERE localnoteid=%2")
                                           .arg(QLatin1String(table))
                                           .arg(c.idx())));
            }
        }
    }
    // The totals also show notes and sync rows that the search by title would not reach.
    out << QStringLiteral("notes %1").arg(scalarInt("SELECT count(*) FROM note"));
    out << QStringLiteral("rows %1 %2")
               .arg(scalarInt("SELECT count(*) FROM syncnote_google"))
               .arg(scalarInt("SELECT count(*) FROM syncnote_ever"));
    return out;
}

QStringList ScenarioTest::strayFiles()
{
    QSet<QString> named;
    // In SQLite, joining text with NULL gives NULL, and group_concat skips it. Without ifnull, a
    // note with an image but no map would drop out and its image would look stray. The map's other
    // fields land in the set too, which does no harm unless a file bears such a name.
    const QString all = scalar(
        "SELECT group_concat(ifnull(image,'') || '|' || ifnull(draw,'') || '|' || ifnull(map,''), '|') FROM note");
    for (const QString& n : all.split('|', Qt::SkipEmptyParts))
        named.insert(n);
    QStringList stray;
    for (const char* folder : kFolders) {
        for (const QString& f : filesIn(QLatin1String(folder))) {
            const QString rel = QLatin1String(folder) + QLatin1Char('/') + f;
            if (!seededFiles.contains(rel) && !named.contains(f))
                stray << rel;
        }
    }
    return stray;
}

QString ScenarioTest::rolledOrUntouched()
{
    QStringList problems;
    for (const Seeded& s : seeded) {
        const Data_Note src = note(s.idx);
        const QList<Data_Note> copies = copiesOf(s.title, s.idx);
        int rows = 0;
        for (const Data_Note& c : copies)
            rows += scalarInt(QStringLiteral("SELECT count(*) FROM syncnote_google WHERE localnoteid=%1").arg(c.idx()))
                + scalarInt(QStringLiteral("SELECT count(*) FROM syncnote_ever WHERE localnoteid=%1").arg(c.idx()));
        const bool untouched = copies.isEmpty() && src.repeatmode() == 1 && src.alarm();
        // Each copy needs one row in both sync tables, so Weekly's 3 copies need 6. Later has 0
        // copies and can pass only as untouched. The size check comes before last(), which must
        // not be called on an empty list. With 2 of 3 copies stored, neither test holds and the
        // note is reported.
        const bool rolled = s.copies > 0 && copies.size() == s.copies && src.repeatmode() == 0 && !src.alarm()
            && copies.last().repeatmode() == 1 && rows == 2 * s.copies;
        if (!untouched && !rolled)
            problems << QStringLiteral("%1: %2 copies, %3 rows, source mode %4")
                            .arg(s.title)
                            .arg(copies.size())
                            .arg(rows)
                            .arg(src.repeatmode());
    }
    return problems.join(QStringLiteral("; "));
}
