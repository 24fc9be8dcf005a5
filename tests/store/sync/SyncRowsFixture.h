#pragma once
// A store at the latest version with two accounts of one service (useridx 1
// and 6) beside the unowned rows of useridx 0, and direct SQL helpers.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"

#include <QString>
#include <QStringList>

class SyncRowsFixture : public StoreTest {
protected:
    void SetUp() override;

    // Sets up the store with accounts 1 and 6 of service site.
    void makeStore(int site);

    static Data_SyncUser account(int useridx, int site);

    // Runs fixed SQL through the store's connection; fails the test on error.
    static void sql(const QString& text);
    // First column of the first row, as text ("" for none or NULL).
    static QString scalar(const QString& text);
    static int count(const QString& text) { return scalar(text).toInt(); }

    // Row helpers that bypass the code under test. servid may be null for a
    // NULL column. Return the new row id.
    static int addFolderRow(int site, int useridx, int localfolderid, const QString& servfolderid,
                            int bits = 0, int dosync = 1);
    static int addNoteRow(int site, int useridx, int localnoteid, int localparentfid, const QString& servnoteid,
                          const QString& servparentfid, int bits = 0);
    static int addTagRow(int useridx, int localtagid, const QString& name, const QString& servtagid, int bits = 0);

    static QString folderTable(int site) { return site == 1 ? "syncfolder_google" : "syncfolder_ever"; }
    static QString noteTable(int site) { return site == 1 ? "syncnote_google" : "syncnote_ever"; }

    int site = 2;
    Data_SyncUser a1, a6, a0;
};

// Server ids and names that break pasted SQL or match too much with LIKE.
inline const QStringList& awkwardKeys()
{
    static const QStringList keys = {
        QStringLiteral("it's"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("100%"),
        QStringLiteral("a_b"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\" OR \"\"=\""),
        QStringLiteral("back\\slash"),
    };
    return keys;
}
