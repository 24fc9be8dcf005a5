// The note's map: the map dialog opens through the companions, and its answer
// becomes the note's map value and map picture.

#include "editor/screen/TextEditor.h"

#include "editor/screen/EditorBody.h"
#include "toolkit/controls/DrawnButton.h"

#include <QPointer>

void TextEditor::OnAttachMap()
{
    if (!memoData() || memoData()->editlock() != 0)
        return;
    // The map value is the body's while it holds the map picture (four fields).
    const QString current = body_->content().mapInfo;
    const bool hasMap = current.split(QLatin1Char('|')).size() == 4;
    const QString mapInfo = hasMap ? current : QString();
    const QString fileName = hasMap ? NoteContent::mapFileName(current) : QString();
    if (!doneEdit(false))
        return;
    const QRect anchor(attach_->mapTo(window(), QPoint()), attach_->size());
    QPointer<TextEditor> self(this);
    companions_->openMap(this, anchor, mapInfo, fileName, [self](bool saved, const QString& info) {
        if (self)
            self->Response_MapDlg(saved, info);
    });
}

void TextEditor::Response_MapDlg(bool saved, const QString& mapInfo)
{
    if (!saved || mapInfo.isEmpty() || !memoData())
        return;
    NoteContent::Body body = body_->content();
    const QString fileName = NoteContent::mapFileName(mapInfo);
    bool replaced = false;
    for (NoteContent::Attachment& a : body.attachments) {
        if (!a.isCheckbox() && a.kind() == NoteContent::KindMap) {
            a.fileName = fileName;   // a re-saved map: its picture is read again
            a.column = NoteContent::KindMap;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // The body keeps no caret for us here: a new map goes to the end.
        NoteContent::Attachment a;
        a.type = NoteContent::Attachment::Type::Picture;
        a.pos = int(body.text.size());
        a.fileName = fileName;
        a.column = NoteContent::KindMap;
        body.text += QChar(NoteContent::kObject);
        body.attachments << a;
    }
    body.mapInfo = mapInfo;
    body_->setContent(body);
    session_.modifiedMap = true;
    session_.modifiedNote = true;
}
