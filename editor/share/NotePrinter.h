#pragma once
// Printing a note: a text document of the note (its text, checkboxes as
// glyphs, its pictures in place) printed through the print dialog, which
// offers printing to a PDF file when no printer is installed.

#include "editor/share/ShareContent.h"

#include <QString>

#include <functional>
#include <memory>

class QTextDocument;
class QWidget;

namespace NotePrinter {

// "Velvet Quilo : <title>"
QString jobName(const QString& title);

// The note as a document. pathOf(kind, name) gives a picture's file; a
// picture that cannot be read is left out. Pictures are at most
// maxPictureWidth points wide.
std::unique_ptr<QTextDocument> document(const ShareContent& content,
                                        const std::function<QString(int kind, const QString& name)>& pathOf,
                                        int maxPictureWidth = 432);

// Prints the document into a PDF file. error: why not.
bool printToPdf(const ShareContent& content, const std::function<QString(int, const QString&)>& pathOf,
                const QString& pdfPath, QString* error);

// The print dialog over the window of `over` (no modal loop); a PDF file in
// pdfFolder is proposed when no printer is installed. done() runs when the
// dialog closed, printed or not.
void print(QWidget* over, const ShareContent& content, const std::function<QString(int, const QString&)>& pathOf,
           const QString& pdfFolder, std::function<void()> done);

} // namespace NotePrinter
