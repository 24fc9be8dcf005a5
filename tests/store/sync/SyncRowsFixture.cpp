/*
 * Builds a store for the sync tests and gives them direct SQL access to it. makeStore() comes
 * first, because the other helpers except account() work on the gDBAccess connection it opens. The
 * row helpers write bookkeeping rows with bound values, so tests can set up a state and check
 * results without the functions they are testing.
 */
#include "SyncRowsFixture.h"

#include "store/DBStatement.h"
#include "store/StoreStartup.h"

#include <sqlite3.h>

void SyncRowsFixture::SetUp()
{
    StoreTest::SetUp();
}

void SyncRowsFixture::makeStore(int s)
{
    site = s;
    QString error;
    // Creating the store and bringing it to the current version must precede the sql() calls,
    // which need the connection and the tables.
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    // The template's sample folder and note would only blur exact counts.
    sql("DELETE FROM note");
    sql("DELETE FROM notefolder");
    // arg() replaces both %1 marks, so the two accounts share one service.
    sql(QStringLiteral("INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('first', 1, %1), ('second', 6, %1)")
            .arg(site));
    a1 = account(1, site);
    a6 = account(6, site);
    // useridx 0 gets no row in syncuserinfo; a0 only serves to address the unowned rows.
    a0 = account(0, site);
}

Data_SyncUser SyncRowsFixture::account(int useridx, int s)
{
    Data_SyncUser u;
    u.setUseridx(useridx);
    u.setSyncsite(s);
    u.setUsername(QStringLiteral("user%1").arg(useridx));
    return u;
}

void SyncRowsFixture::sql(const QString& text)
{
    ASSERT_TRUE(gDBAccess->exec(text)) << text.toStdString() << ": " << sqlite3_errmsg(gDBAccess->handle());
}

QString SyncRowsFixture::scalar(const QString& text)
{
    DBStatement st(gDBAccess->handle(), text);
    EXPECT_TRUE(st.isValid()) << text.toStdString() << ": " << st.errorText().toStdString();
    return st.next() ? st.columnText(0) : QString();
}

namespace {
// Keeps null and empty apart: QString() is stored as NULL, "" as empty text.
void bindOptionalText(DBStatement& st, int i, const QString& text)
{
    if (text.isNull())
        st.bindNull(i);
    else
        st.bindText(i, text);
}

int lastRow()
{
    // SQLite keeps this value per connection, so it must be read before the next insert.
    return int(sqlite3_last_insert_rowid(gDBAccess->handle()));
}
} // namespace

int SyncRowsFixture::addFolderRow(int s, int useridx, int localfolderid, const QString& servfolderid, int bits,
                                  int dosync)
{
    // The dates are fixed at 5 and 6, and SyncMarks relies on the 6 to recognise a row that was
    // not refreshed.
    DBStatement st(gDBAccess->handle(),
                   QStringLiteral("INSERT INTO %1 (servfolderid, localfolderid, servupdate, localupdate, belocalupdated, "
                                  "beservupdated, dosync, useridx) VALUES (?, ?, 5, 6, ?, 0, ?, ?)")
                       .arg(folderTable(s)));
    bindOptionalText(st, 1, servfolderid);
    st.bindInt(2, localfolderid).bindInt(3, bits).bindInt(4, dosync).bindInt(5, useridx);
    EXPECT_TRUE(st.run()) << st.errorText().toStdString();
    return lastRow();
}

int SyncRowsFixture::addNoteRow(int s, int useridx, int localnoteid, int localparentfid, const QString& servnoteid,
                                const QString& servparentfid, int bits)
{
    DBStatement st(gDBAccess->handle(),
                   QStringLiteral("INSERT INTO %1 (servnoteid, localnoteid, servupdate, localupdate, servparentfid, "
                                  "localparentfid, belocalupdated, beservupdated, useridx) VALUES (?, ?, 7, 8, ?, ?, ?, 0, ?)")
                       .arg(noteTable(s)));
    // Parameters count from 1 in the order of the question marks, so the parent id is number 3,
    // between the two integers.
    bindOptionalText(st, 1, servnoteid);
    st.bindInt(2, localnoteid);
    bindOptionalText(st, 3, servparentfid);
    st.bindInt(4, localparentfid).bindInt(5, bits).bindInt(6, useridx);
    EXPECT_TRUE(st.run()) << st.errorText().toStdString();
    return lastRow();
}

int SyncRowsFixture::addTagRow(int useridx, int localtagid, const QString& name, const QString& servtagid, int bits)
{
    // There is one tag table, so no service code is needed.
    DBStatement st(gDBAccess->handle(),
                   QStringLiteral("INSERT INTO synctag_ever (name, servtagid, localtagid, servupdate, localupdate, "
                                  "belocalupdated, beservupdated, useridx) VALUES (?, ?, ?, 1, 2, ?, 0, ?)"));
    bindOptionalText(st, 1, name);
    bindOptionalText(st, 2, servtagid);
    st.bindInt(3, localtagid).bindInt(4, bits).bindInt(5, useridx);
    EXPECT_TRUE(st.run()) << st.errorText().toStdString();
    return lastRow();
}
