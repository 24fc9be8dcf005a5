#pragma once
// The columns every sync bookkeeping row has (folders, notes and tags alike):
// its row id, its account, the two change times and the two change-bit
// columns. Plain value base of Data_SyncFolder, Data_SyncNote and Data_SyncTag.

class SyncRowFields {
public:
    // idx -1 until the row is stored.
    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    int useridx() const { return useridx_; }
    void setUseridx(int v) { useridx_ = v; }
    // Seconds since 1970 (the note service's milliseconds divided by 1000).
    double servupdate() const { return servupdate_; }
    void setServupdate(double v) { servupdate_ = v; }
    double localupdate() const { return localupdate_; }
    void setLocalupdate(double v) { localupdate_ = v; }
    // Column belocalupdated: the SyncBits of local changes.
    int beLUpdated() const { return beLUpdated_; }
    void setBeLUpdated(int v) { beLUpdated_ = v; }
    // ORs bits into beLUpdated.
    void addBeLUpdated(int bits) { beLUpdated_ |= bits; }
    // Column beservupdated: written, never read by the system.
    int beSUpdated() const { return beSUpdated_; }
    void setBeSUpdated(int v) { beSUpdated_ = v; }

protected:
    int idx_ = -1;
    int useridx_ = -1;
    double servupdate_ = 0;
    double localupdate_ = 0;
    int beLUpdated_ = 0;
    int beSUpdated_ = 0;
};
