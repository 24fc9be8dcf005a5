#pragma once
// The editor's body and title fields as plain values, for saving a note
// without widgets; the body counts as edited when `edited` says so. And a
// stored note opened in an editor's session.

#include "editor/content/NoteEditSession.h"
#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

class EditorFields : public NoteEditFields {
public:
    NoteContent::Body body;
    QString title;
    bool edited = false;
    NoteContent::Body bodyContent() const override { return body; }
    void setBodyContent(const NoteContent::Body& b) override { body = b; }
    bool bodyHasText() const override { return body.hasText(); }
    bool bodyIsModified() const override { return edited; }
    QString titleFieldText() const override { return title; }
    void setTitleFieldText(const QString& t) override { title = t; }
};

// The stored note opened in the session as the editor opens a note of the
// top folder in edit mode.
inline void openStored(NoteEditSession& session, int idx)
{
    session.setFolderIdx(0);
    session.isEditMode = true;
    session.isSaveRecentNote = true;
    const std::optional<Data_Note> loaded = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(loaded);
    session.loadNoteData(*loaded);
    session.showNote();
}
