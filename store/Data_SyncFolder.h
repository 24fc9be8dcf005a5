#pragma once
// The bookkeeping row of one local folder for one sync account
// (syncfolder_ever for the note service, syncfolder_google for Drive).
// Plain value class: each copy is its own; objects are not shared between
// threads, so no locking.

#include "store/SyncRowFields.h"

#include <QString>

class Data_SyncFolder : public SyncRowFields {
public:
    // A new row: idx -1 (not stored), useridx -1, dosync on, ids empty,
    // times and bits 0.
    Data_SyncFolder() = default;

    // In memory only; never stored.
    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    // The server's id of the folder's copy; empty until the copy exists.
    QString servfolderid() const { return servfolderid_; }
    void setServfolderid(const QString& v) { servfolderid_ = v; }
    // idx of the local folder; 0 stands for the notes without a folder.
    int localfolderid() const { return localfolderid_; }
    void setLocalfolderid(int v) { localfolderid_ = v; }
    bool dosync() const { return dosync_; }
    void setDosync(bool v) { dosync_ = v; }

    // Through the process-wide store, for service syncsite (1 Drive, 2 note
    // service): insertToDB and updateToDB both insert when idx is -1 and
    // update otherwise; deleteDB removes the row. Each returns the store's
    // success flag (false without a store).
    [[nodiscard]] bool insertToDB(int syncsite);
    [[nodiscard]] bool updateToDB(int syncsite);
    [[nodiscard]] bool deleteDB(int syncsite);

private:
    QString title_;
    QString servfolderid_ = QStringLiteral("");
    int localfolderid_ = 0;
    bool dosync_ = true;
};
