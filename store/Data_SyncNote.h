#pragma once
// The bookkeeping row of one local note for one sync account
// (syncnote_ever for the note service, syncnote_google for Drive).
// Plain value class: each copy is its own; no locking.

#include "store/SyncRowFields.h"

#include <QString>

class Data_SyncNote : public SyncRowFields {
public:
    // A new row: idx -1 (not stored), useridx -1, ids empty, times and bits 0.
    Data_SyncNote() = default;

    // In memory only; never stored.
    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    // The server's id of the note's copy; empty until the first upload.
    QString servnoteid() const { return servnoteid_; }
    void setServnoteid(const QString& v) { servnoteid_ = v; }
    int localnoteid() const { return localnoteid_; }
    void setLocalnoteid(int v) { localnoteid_ = v; }
    // Server id of the folder that holds the server copy.
    QString servparentfid() const { return servparentfid_; }
    void setServparentfid(const QString& v) { servparentfid_ = v; }
    // idx of the local folder that holds the note; 0 = no folder.
    int localparentfid() const { return localparentfid_; }
    void setLocalparentfid(int v) { localparentfid_ = v; }

    // As Data_SyncFolder: insert when idx is -1, else update; deleteDB removes.
    [[nodiscard]] bool insertToDB(int syncsite);
    [[nodiscard]] bool updateToDB(int syncsite);
    [[nodiscard]] bool deleteDB(int syncsite);

private:
    QString title_;
    QString servnoteid_ = QStringLiteral("");
    int localnoteid_ = 0;
    QString servparentfid_ = QStringLiteral("");
    int localparentfid_ = 0;
};
