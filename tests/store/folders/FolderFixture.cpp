/*
 * Sets up a store with empty folder and note tables for each test, then makes rows and reads them
 * back. Folders can go in through the store's own insert or as raw SQL on gDBAccess, while
 * addNoteElsewhere writes by file path, past gDBAccess. The read helpers also go by path through
 * TestDB, so a check does not lean on the store's own readers. SetUp has to finish before a helper
 * is used, since gDBAccess and the tables come from it.
 */
#include "FolderFixture.h"

#include "store/StoreStartup.h"

void FolderTest::SetUp()
{
    StoreTest::SetUp();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")));
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
}

int FolderTest::addFolder(const QString& title, int type, bool sync, int filter)
{
    // Fixed arguments give icon 1, theme 2 and font size 16; the order index is left to the store.
    return gDBAccess->insertFolderWithTitle(title, QString(), QString(), 1, 2, false, 0, 16, 0, 0, 0, 0, sync, type,
                                            0, filter);
}

// The title is pasted into the SQL as it stands, so pass plain names without quotes. Returns -1
// when the insert is refused, otherwise the highest idx, taken to be the new row.
int FolderTest::addRow(const QString& title, int orderidx, int type, int calfilter, int fontsize, int sync)
{
    const QString sql = QStringLiteral(
        "INSERT INTO notefolder (title, regdate, orderidx, iconidx, theme, themetype, fontidx, fontsize, bgidx, "
        "listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc, calfilter) VALUES "
        "('%1', 1781000000, %2, 0, 0, 0, 0, %3, 0, 0, 0, 0, 0, %4, %5, 7, '', %6)")
        .arg(title).arg(orderidx).arg(fontsize).arg(sync).arg(type).arg(calfilter);
    if (!gDBAccess->exec(sql))
        return -1;
    return count(QStringLiteral("SELECT MAX(idx) FROM notefolder"));
}

namespace {

QString noteInsert(int folderidx, int notetype = 0, double duedate = 0, int checked = 0, int nodate = 1,
                   const QString& tagids = QString())
{
    return QStringLiteral(
        "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, settitle, createdate, "
        "duedate, notetype, priority, checked, nodate, editlock, html, repeatmode, alarm, alarmvalunit, "
        "alarmvalcount, tagids) VALUES ('n', %1, 1780000000, 'n', 'n', 0, 16, 0, 0, 1780000000, %2, %3, 0, %4, %5, "
        "0, 0, 0, 0, 0, 14, '%6')")
        .arg(folderidx).arg(duedate, 0, 'f', 0).arg(notetype).arg(checked).arg(nodate).arg(tagids);
}

} // namespace

int FolderTest::addNote(int folderidx, int notetype, double duedate, int checked, int nodate, const QString& tagids)
{
    if (!gDBAccess->exec(noteInsert(folderidx, notetype, duedate, checked, nodate, tagids)))
        return -1;
    return count(QStringLiteral("SELECT MAX(idx) FROM note"));
}

void FolderTest::addNoteElsewhere(int folderidx)
{
    ASSERT_TRUE(TestDB::exec(dbPath(), noteInsert(folderidx)));
}

int FolderTest::orderOf(int idx) const
{
    return count(QStringLiteral("SELECT orderidx FROM notefolder WHERE idx=%1").arg(idx));
}

int FolderTest::count(const QString& sql) const
{
    return TestDB::scalar(dbPath(), sql).toInt();
}

QStringList FolderTest::orders() const
{
    QStringList out;
    const int n = count(QStringLiteral("SELECT count(*) FROM notefolder"));
    // scalar gives one value per call, so each row is fetched by its offset in idx order.
    for (int i = 0; i < n; ++i)
        out << TestDB::scalar(dbPath(), QStringLiteral("SELECT idx || ':' || orderidx FROM notefolder ORDER BY idx "
                                                        "LIMIT 1 OFFSET %1").arg(i));
    return out;
}
