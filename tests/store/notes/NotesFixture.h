#pragma once
// A started store (upgraded template) with helpers for the note tests. Alarm
// cancelling is recorded, never sent to the platform scheduler.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

class NotesTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder row of type 0 with itemcount as stored (not recounted).
    void addFolder(int idx, const QString& title, int itemcount = 0, bool locked = false);
    // A sync account of that service; returns its useridx.
    int addAccount(const QString& name, int syncsite);
    // A note of the kind with its defaults, in folder, with tags (tag-info form).
    Data_Note makeNote(int kind, int folder, const QString& title, const QString& tags = {});
    // Inserts makeNote(...) and returns its idx.
    int insert(int kind, int folder, const QString& title, const QString& tags = {});

    int itemcount(int folder);
    int tagCount(const QString& name);          // taglist.notecount, -1 when no row
    int folderTagCount(const QString& name, int folder);   // -1 when no row
    QString scalar(const QString& sql) { return TestDB::scalar(dbPath(), sql); }
    int scalarInt(const QString& sql) { return scalar(sql).toInt(); }
    // Writes an empty file (and its thumbnail) into an attachment folder.
    void touch(const QString& folder, const QString& name, bool thumb = true);
    bool exists(const QString& folder, const QString& name);

    QList<int> cancelledAlarms;
    int recentNotices = 0;
};
