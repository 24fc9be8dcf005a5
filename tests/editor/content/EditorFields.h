#pragma once
// The editor's body and title fields as plain values, for saving a note
// without widgets; the body counts as edited when `edited` says so.

#include "editor/content/NoteEditSession.h"

#include <QString>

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
