// The print module: the print dialog and PDF output on Qt Print Support,
// behind PrintBackend.

#include "editor/share/PrintBackend.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QWidget>

namespace {

void preparePrinter(QPrinter& printer, const QString& docName)
{
    // Shared by both outputs, so a PDF and a paper print carry the same job name and margins; 72
    // points are one inch.
    printer.setDocName(docName);
    printer.setPageMargins(QMarginsF(72, 72, 72, 72), QPageLayout::Point);
}

// Holds no state: each job makes its own QPrinter, so one instance can serve every call.
class Printing : public PrintBackend {
public:
    void printToPdf(QTextDocument& doc, const QString& docName, const QString& pdfPath) override
    {
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, docName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        doc.print(&printer);
    }

    void print(QWidget* window, std::shared_ptr<QTextDocument> doc, const QString& docName,
               const QString& pdfPathWithoutPrinter, std::function<void()> done) override
    {
        // The dialog keeps only a raw pointer to the printer and outlives this call. The lambda
        // below holds the printer and the document until the connection goes with the dialog.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        preparePrinter(*printer, docName);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The proposed folder may not exist yet, and writing the PDF would not create it.
            QDir().mkpath(QFileInfo(pdfPathWithoutPrinter).absolutePath());
            printer->setOutputFileName(pdfPathWithoutPrinter);
        }
        auto* dialog = new QPrintDialog(printer.get(), window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
        // finished comes for a cancelled dialog as well, so the result is checked before printing,
        // while done runs either way and after the printing.
        QObject::connect(dialog, &QDialog::finished, dialog, [printer, doc, done](int result) {
            if (result == QDialog::Accepted)
                doc->print(printer.get());
            if (done)
                done();
        });
        dialog->open();
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it matches the text in kPrintBackendEntry;
// rename both together.
extern "C" Q_DECL_EXPORT PrintBackend* vq_print_backend()
{
    // The module owns this object; a caller must not delete it.
    static Printing printing;
    return &printing;
}
