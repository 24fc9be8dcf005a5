#pragma once
// One sync account: a user of Google Drive (syncsite 1) or of the note
// service (syncsite 2), stored as a row of syncuserinfo. Plain value class;
// no locking.

#include <QString>
#include <cstdint>

class Data_SyncUser {
public:
    // A new account: idx -1 and useridx -1 (not stored), markers 0.
    Data_SyncUser() = default;

    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    QString username() const { return username_; }
    void setUsername(const QString& v) { username_ = v; }
    int useridx() const { return useridx_; }
    void setUseridx(int v) { useridx_ = v; }
    int lastupdatecount() const { return lastupdatecount_; }
    void setLastupdatecount(int v) { lastupdatecount_ = v; }
    double lastsynctime() const { return lastsynctime_; }
    void setLastsynctime(double v) { lastsynctime_ = v; }
    int syncsite() const { return syncsite_; }
    void setSyncsite(int v) { syncsite_ = v; }

    // For display only; never stored.
    int64_t usedmonth() const { return usedmonth_; }
    void setUsedmonth(int64_t v) { usedmonth_ = v; }
    int64_t capacity() const { return capacity_; }
    void setCapacity(int64_t v) { capacity_ = v; }
    int remainday() const { return remainday_; }
    void setRemainday(int v) { remainday_ = v; }
    // The note service's premium status.
    bool premium() const { return premium_; }
    void setPremium(bool v) { premium_ = v; }

    // Through the process-wide store: insert when idx is -1, else update.
    // Both return the store's success flag.
    [[nodiscard]] bool insertToDB();
    [[nodiscard]] bool updateToDB();

private:
    int idx_ = -1;
    QString username_;
    int useridx_ = -1;
    int lastupdatecount_ = 0;
    double lastsynctime_ = 0;
    int syncsite_ = 0;
    int64_t usedmonth_ = 0;
    int64_t capacity_ = 0;
    int remainday_ = 0;
    bool premium_ = false;
};
