#pragma once
// The errors of one failed sync operation. A list is made for each failure,
// receives one error and is appended to the engine's syncErrors; a list never
// holds errors of two services, so only the service variants are made.
//
// Categories (what the engines pass to addError) and where they go:
//   100-102 a tag could not be created, changed, deleted   tagList (note service only)
//   103-105 a note could not be created, changed, deleted  noteList
//   106-108 a folder could not be created, changed, deleted notebookList
//   109     no error: makes sure noteList exists
//   110     sign-in refused, 111 quota or limit reached    generalList
//   112     a note too large for Drive                     generalList (Drive only)
// Any other category is ignored.

#include "sync/SyncError.h"

#include <QList>
#include <QString>
#include <optional>

// The categories of the table above. Reports and peers know them by number:
// never renumber.
namespace SyncErrorCategory {
enum : int {
    TagNotCreated = 100,
    TagNotChanged = 101,
    TagNotDeleted = 102,
    NoteNotCreated = 103,
    NoteNotChanged = 104,
    NoteNotDeleted = 105,
    FolderNotCreated = 106,
    FolderNotChanged = 107,
    FolderNotDeleted = 108,
    NoteListOnly = 109,
    SignInRefused = 110,
    LimitReached = 111,
    NoteTooLarge = 112,
};
}

class SyncErrorList {
public:
    virtual ~SyncErrorList();

    // The local idx of the note or folder the next error is about; the engine
    // sets it before it adds such an error.
    int idx = 0;
    // Each list exists once an error (or category 109) created it.
    std::optional<QList<SyncError>> noteList;
    std::optional<QList<SyncError>> notebookList;
    std::optional<QList<SyncError>> generalList;

    // Adds one error of category with the service's code, detail and info
    // (see the table above); its itemTitle is the category's message.
    void addError(int category, int code, const QString& detail, const QString& info);
    // The message text of a message index (0 to 33, see the key table in
    // SyncErrorList.cpp); empty outside the table or without a text.
    virtual QString getErrorMessageWithCode(int index) const;

    // The message index of a category this kind of list accepts; -1 otherwise.
    static int messageIndexForCategory(int category);

protected:
    SyncErrorList() = default;
    virtual bool accepts(int category) const = 0;
    // True when failed notes and folders carry their kind, idx and description.
    virtual bool recordsItems() const = 0;
    // The list a category goes to (tags: tagList of the note-service variant).
    virtual std::optional<QList<SyncError>>* listFor(int category);
};

// The note service's variant: categories 100 to 111, a tag list, and the
// failed items named for the error report.
class EvernoteErrorList : public SyncErrorList {
public:
    EvernoteErrorList() = default;
    std::optional<QList<SyncError>> tagList;

protected:
    bool accepts(int category) const override;
    bool recordsItems() const override { return true; }
    std::optional<QList<SyncError>>* listFor(int category) override;
};

// Drive's variant: categories 103 to 112; its errors never name an item, so
// they never enter the mailed report. Message index 33 has a text here only.
class GoogleErrorList : public SyncErrorList {
public:
    GoogleErrorList() = default;
    QString getErrorMessageWithCode(int index) const override;

protected:
    bool accepts(int category) const override;
    bool recordsItems() const override { return false; }
};
