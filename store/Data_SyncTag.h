#pragma once
// The bookkeeping row of one tag for one note-service account (synctag_ever;
// Drive accounts have no tag rows). Plain value class; no locking.

#include <QString>

class Data_SyncTag {
public:
    // A new row: idx -1, useridx -1, localtagid -1 (no local tag), name and
    // server id empty, times and bits 0.
    Data_SyncTag() = default;

    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    int useridx() const { return useridx_; }
    void setUseridx(int v) { useridx_ = v; }
    QString name() const { return name_; }
    void setName(const QString& v) { name_ = v; }
    // The note service's tag id; empty until the tag exists there.
    QString servtagid() const { return servtagid_; }
    void setServtagid(const QString& v) { servtagid_ = v; }
    // idx of the local tag in taglist; -1 when there is none.
    int localtagid() const { return localtagid_; }
    void setLocaltagid(int v) { localtagid_ = v; }
    double servupdate() const { return servupdate_; }
    void setServupdate(double v) { servupdate_ = v; }
    double localupdate() const { return localupdate_; }
    void setLocalupdate(double v) { localupdate_ = v; }
    int beLUpdated() const { return beLUpdated_; }
    void setBeLUpdated(int v) { beLUpdated_ = v; }
    void addBeLUpdated(int bits) { beLUpdated_ |= bits; }
    int beSUpdated() const { return beSUpdated_; }
    void setBeSUpdated(int v) { beSUpdated_ = v; }

    // Tag rows exist for the note service only (syncsite 2); any other code
    // writes nothing and gives false. Insert when idx is -1, else update.
    bool insertToDB(int syncsite);
    bool updateToDB(int syncsite);
    bool deleteDB(int syncsite);

private:
    int idx_ = -1;
    int useridx_ = -1;
    QString name_ = QStringLiteral("");
    QString servtagid_ = QStringLiteral("");
    int localtagid_ = -1;
    double servupdate_ = 0;
    double localupdate_ = 0;
    int beLUpdated_ = 0;
    int beSUpdated_ = 0;
};
