#pragma once
// The share actions of the editor: mail through the desktop's mail program
// (telling the user where a message file went) and print through the print
// dialog. Attachment files come from the attachment folders of the data home.

#include "editor/share/ShareContent.h"

#include <functional>

class QWidget;

namespace NoteShare {

// The file of an attachment of kind 1 photo, 2 map, 3 drawing.
QString attachmentPath(int kind, const QString& name);

void mail(QWidget* over, const ShareContent& note);
void print(QWidget* over, const ShareContent& note, std::function<void()> done);

} // namespace NoteShare
