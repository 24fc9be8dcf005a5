#pragma once
// What the dashboard pads need of the store: the text pad's memo row and new
// notes made from a pad. The app uses StorePadStore; tests use a fake.
//
// The writes run off the UI thread, one transaction each, in the order they
// were asked for; `done` comes back on the UI thread, and only while
// `context` (the pad) lives.

#include "model/Data_Note.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

class PadStore {
public:
    // A note made from a pad, with the drawings it shows (none for text).
    struct NewNote {
        Data_Note note;
        QString text;
        QString summary;
        QStringList drawings;
        QString attachInfo;
    };

    virtual ~PadStore() = default;
    virtual Data_Note memo() = 0;                 // row 0's fonts (defaults when missing)
    virtual QString memoText() = 0;               // null when the row is missing
    // Writes row 0, creating it when missing; done(false) when refused.
    virtual void saveMemo(QObject* context, const Data_Note& fonts, const QString& text,
                          std::function<void(bool ok)> done) = 0;
    // Stores the note with its drawings; done gets its idx, or nullopt when
    // refused (then nothing of it is stored).
    virtual void insertNote(QObject* context, const NewNote& note, std::function<void(std::optional<int> idx)> done) = 0;
};

class StorePadStore : public PadStore {
public:
    Data_Note memo() override;
    QString memoText() override;
    void saveMemo(QObject* context, const Data_Note& fonts, const QString& text,
                  std::function<void(bool ok)> done) override;
    void insertNote(QObject* context, const NewNote& note, std::function<void(std::optional<int> idx)> done) override;
};
