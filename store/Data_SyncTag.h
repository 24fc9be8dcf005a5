#pragma once
// The bookkeeping row of one tag for one note-service account (synctag_ever;
// Drive accounts have no tag rows). Plain value class; no locking.

#include "store/SyncRowFields.h"

#include <QString>

class Data_SyncTag : public SyncRowFields {
public:
    // A new row: idx -1, useridx -1, localtagid -1 (no local tag), name and
    // server id empty, times and bits 0.
    Data_SyncTag() = default;

    QString name() const { return name_; }
    void setName(const QString& v) { name_ = v; }
    // The note service's tag id; empty until the tag exists there.
    QString servtagid() const { return servtagid_; }
    void setServtagid(const QString& v) { servtagid_ = v; }
    // idx of the local tag in taglist; -1 when there is none.
    int localtagid() const { return localtagid_; }
    void setLocaltagid(int v) { localtagid_ = v; }

    // Tag rows exist for the note service only (syncsite 2); any other code
    // writes nothing and gives false. Insert when idx is -1, else update.
    [[nodiscard]] bool insertToDB(int syncsite);
    [[nodiscard]] bool updateToDB(int syncsite);
    [[nodiscard]] bool deleteDB(int syncsite);

private:
    QString name_ = QStringLiteral("");
    QString servtagid_ = QStringLiteral("");
    int localtagid_ = -1;
};
