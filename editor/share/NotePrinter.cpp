#include "editor/share/NotePrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace NotePrinter {

QString jobName(const QString& title) { return QStringLiteral("Velvet Quilo : ") + title; }

std::unique_ptr<QTextDocument> document(const ShareContent& content,
                                        const std::function<QString(int, const QString&)>& pathOf,
                                        int maxPictureWidth)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(content.font);
    doc->setMetaInformation(QTextDocument::DocumentTitle, content.title);
    QTextCursor c(doc.get());
    const NoteContent::Body& body = content.body;
    int next = 0;   // next attachment
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            c.insertText(run);
        run.clear();
    };
    for (int i = 0; i < body.text.size(); ++i) {
        const QChar ch = body.text[i];
        if (ch == QChar(NoteContent::kObject)) {
            while (next < body.attachments.size() && body.attachments[next].pos < i)
                ++next;
            if (next >= body.attachments.size() || body.attachments[next].pos != i)
                continue;
            const NoteContent::Attachment& a = body.attachments[next++];
            if (a.isCheckbox()) {
                run += QChar(a.type == NoteContent::Attachment::Type::Checked ? NoteContent::kChecked
                                                                              : NoteContent::kUnchecked);
                continue;
            }
            flush();
            const QString path = pathOf ? pathOf(a.kind(), a.fileName) : a.fileName;
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            if (image.isNull())
                continue;
            const QUrl name(QStringLiteral("picture-%1").arg(i));
            doc->addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat f;
            f.setName(name.toString());
            const double w = qMin<double>(image.width(), maxPictureWidth);
            f.setWidth(w);
            f.setHeight(image.height() * w / qMax(1, image.width()));
            c.insertImage(f);
        } else if (ch == QLatin1Char('\n')) {
            flush();
            c.insertBlock();
        } else {
            run += ch;
        }
    }
    flush();
    return doc;
}

namespace {

void preparePrinter(QPrinter& printer, const QString& title)
{
    printer.setDocName(jobName(title));
    printer.setPageMargins(QMarginsF(72, 72, 72, 72), QPageLayout::Point);
}

} // namespace

bool printToPdf(const ShareContent& content, const std::function<QString(int, const QString&)>& pathOf,
                const QString& pdfPath, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, content.title);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    const std::unique_ptr<QTextDocument> doc = document(content, pathOf);
    doc->print(&printer);
    if (!QFileInfo(pdfPath).exists() || QFileInfo(pdfPath).size() == 0) {
        if (error)
            *error = QStringLiteral("the PDF file was not written");
        return false;
    }
    return true;
}

void print(QWidget* over, const ShareContent& content, const std::function<QString(int, const QString&)>& pathOf,
           const QString& pdfFolder, std::function<void()> done)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    preparePrinter(*printer, content.title);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        QDir().mkpath(pdfFolder);
        QString base = content.title;
        base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        if (base.trimmed().isEmpty() || base.startsWith(QLatin1Char('.')))
            base = QStringLiteral("Note");
        printer->setOutputFileName(QDir(pdfFolder).filePath(base.left(60) + QStringLiteral(".pdf")));
    }
    std::shared_ptr<QTextDocument> doc(document(content, pathOf).release());
    auto* dialog = new QPrintDialog(printer.get(), over ? over->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, doc, done](int result) {
        if (result == QDialog::Accepted)
            doc->print(printer.get());
        if (done)
            done();
    });
    dialog->open();
}

} // namespace NotePrinter
