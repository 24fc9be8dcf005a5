#pragma once
// What the program asks of printing, implemented by the print module loaded
// on the first print (ProgramModule.h), so that Qt Print Support and the
// printing system's libraries stay out of the program's start.

#include <QString>

#include <functional>
#include <memory>

class QTextDocument;
class QWidget;

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // Prints `doc` into the PDF file `pdfPath` under the job name `docName`.
    virtual void printToPdf(QTextDocument& doc, const QString& docName, const QString& pdfPath) = 0;
    // The print dialog over `window` (no modal loop). When no printer is
    // installed the dialog proposes the PDF file `pdfPathWithoutPrinter`.
    // done() runs when the dialog closed, printed or not.
    virtual void print(QWidget* window, std::shared_ptr<QTextDocument> doc, const QString& docName,
                       const QString& pdfPathWithoutPrinter, std::function<void()> done) = 0;
};

// The module's one entry point.
using PrintBackendEntry = PrintBackend* (*)();
inline constexpr const char* kPrintBackendEntry = "vq_print_backend";
