#pragma once
// What the dashboard pads need of the store: the text pad's memo row and new
// notes made from a pad. The app uses StorePadStore; tests use a fake.

#include "model/Data_Note.h"

#include <QString>
#include <QStringList>

#include <optional>

class PadStore {
public:
    virtual ~PadStore() = default;
    virtual Data_Note memo() = 0;                 // row 0's fonts (defaults when missing)
    virtual QString memoText() = 0;               // null when the row is missing
    // Writes row 0, creating it when missing.
    virtual bool saveMemo(const Data_Note& fonts, const QString& text) = 0;
    // Stores a new note; the stored note's idx, or nullopt on failure.
    virtual std::optional<int> insertNote(Data_Note& note, const QString& text, const QString& summary) = 0;
    virtual bool setDrawings(int noteIdx, const QStringList& names, const QString& attachInfo) = 0;
};

class StorePadStore : public PadStore {
public:
    Data_Note memo() override;
    QString memoText() override;
    bool saveMemo(const Data_Note& fonts, const QString& text) override;
    std::optional<int> insertNote(Data_Note& note, const QString& text, const QString& summary) override;
    bool setDrawings(int noteIdx, const QStringList& names, const QString& attachInfo) override;
};
