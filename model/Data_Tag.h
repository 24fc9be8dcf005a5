#pragma once
// A tag: a row of taglist (idx, tag, notecount). Plain value class.

#include <QString>

class Data_Tag {
public:
    Data_Tag() = default;   // idx -1, no name, count 0

    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    QString name() const { return name_; }
    void setName(const QString& v) { name_ = v; }
    int noteCount() const { return noteCount_; }
    void setNoteCount(int v) { noteCount_ = v; }

private:
    int idx_ = -1;
    QString name_;
    int noteCount_ = 0;
};
