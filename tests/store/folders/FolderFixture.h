#pragma once
// A store at the latest version with the template's folder and note removed,
// and small helpers to make rows and read them back.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"

#include <QString>
#include <QStringList>

class FolderTest : public StoreTest {
protected:
    void SetUp() override;

    // An ordinary folder (type 0, sync on) through the store; its idx.
    int addFolder(const QString& title, int type = 0, bool sync = true, int filter = 1052945);
    // A row written directly (mirror folders, chosen order indexes).
    int addRow(const QString& title, int orderidx, int type = 0, int calfilter = 1052945, int fontsize = 16,
               int sync = 1);
    // A note row in a folder; its idx.
    int addNote(int folderidx, int notetype = 0, double duedate = 0, int checked = 0, int nodate = 1,
                const QString& tagids = QString());
    // The same note row written by another connection to the file.
    void addNoteElsewhere(int folderidx);
    // The order index of a folder row.
    int orderOf(int idx) const;
    // One number from the database.
    int count(const QString& sql) const;
    // "idx:orderidx" of every row, in table order.
    QStringList orders() const;
};
