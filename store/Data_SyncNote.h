#pragma once
// The bookkeeping row of one local note for one sync account
// (syncnote_ever for the note service, syncnote_google for Drive).
// Plain value class: each copy is its own; no locking.

#include <QString>

class Data_SyncNote {
public:
    // A new row: idx -1 (not stored), useridx -1, ids empty, times and bits 0.
    Data_SyncNote() = default;

    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    // In memory only; never stored.
    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    // The server's id of the note's copy; empty until the first upload.
    QString servnoteid() const { return servnoteid_; }
    void setServnoteid(const QString& v) { servnoteid_ = v; }
    int localnoteid() const { return localnoteid_; }
    void setLocalnoteid(int v) { localnoteid_ = v; }
    // Seconds since 1970 (the note service's milliseconds divided by 1000).
    double servupdate() const { return servupdate_; }
    void setServupdate(double v) { servupdate_ = v; }
    double localupdate() const { return localupdate_; }
    void setLocalupdate(double v) { localupdate_ = v; }
    // Server id of the folder that holds the server copy.
    QString servparentfid() const { return servparentfid_; }
    void setServparentfid(const QString& v) { servparentfid_ = v; }
    // idx of the local folder that holds the note; 0 = no folder.
    int localparentfid() const { return localparentfid_; }
    void setLocalparentfid(int v) { localparentfid_ = v; }
    // Column belocalupdated: the SyncBits of local changes.
    int beLUpdated() const { return beLUpdated_; }
    void setBeLUpdated(int v) { beLUpdated_ = v; }
    void addBeLUpdated(int bits) { beLUpdated_ |= bits; }
    int beSUpdated() const { return beSUpdated_; }
    void setBeSUpdated(int v) { beSUpdated_ = v; }
    int useridx() const { return useridx_; }
    void setUseridx(int v) { useridx_ = v; }

    // As Data_SyncFolder: insert when idx is -1, else update; deleteDB removes.
    bool insertToDB(int syncsite);
    bool updateToDB(int syncsite);
    bool deleteDB(int syncsite);

private:
    int idx_ = -1;
    QString title_;
    QString servnoteid_ = QStringLiteral("");
    int localnoteid_ = 0;
    double servupdate_ = 0;
    double localupdate_ = 0;
    QString servparentfid_ = QStringLiteral("");
    int localparentfid_ = 0;
    int beLUpdated_ = 0;
    int beSUpdated_ = 0;
    int useridx_ = -1;
};
