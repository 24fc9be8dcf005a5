/*
 * Turns a note into a QTextDocument and hands it to the print module. printToPdf and print ask for
 * the module first and give up before building anything when it is absent. document walks the
 * body's text once, pairing object characters with attachments by position. printToPdf judges its
 * success by the file on disk, while print passes the document on and leaves done to the module's
 * dialog.
 */
#include "editor/share/NotePrinter.h"

#include "editor/share/PrintBackend.h"
#include "platform/core/LoadedModule.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QWidget>

namespace NotePrinter {

QString jobName(const QString& title) { return QStringLiteral("Velvet Quilo : ") + title; }

std::unique_ptr<QTextDocument> document(const ShareContent& content,
                                        const std::function<QString(int, const QString&)>& pathOf,
                                        int maxPictureWidth)
{
    auto doc = std::make_unique<QTextDocument>();
    // The note's font is sized in pixels, and a point of the interface is a
    // pixel; a printer's pixels are far smaller, so the size goes over in points.
    QFont font = content.font;
    // A font already sized in points reports a pixelSize of -1 and is left as it is; 16 pixels
    // become 16 points.
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize());
    doc->setDefaultFont(font);
    doc->setMetaInformation(QTextDocument::DocumentTitle, content.title);
    QTextCursor c(doc.get());
    const NoteContent::Body& body = content.body;
    int next = 0;   // next attachment
    // Gathers plain characters and checkbox glyphs so they go in as one piece. It must be flushed
    // before a picture or a new block, or the text would land behind it.
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            c.insertText(run);
        run.clear();
    };
    for (int i = 0; i < body.text.size(); ++i) {
        const QChar ch = body.text[i];
        if (ch == QChar(NoteContent::kObject)) {
            // next only moves forward, so the attachments must be sorted by pos; one whose pos
            // holds no object character is passed over here.
            while (next < body.attachments.size() && body.attachments[next].pos < i)
                ++next;
            // An object character without an attachment of its own leaves nothing in the document.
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
            // The index in the text is unique, so no two pictures share a resource name.
            const QUrl name(QStringLiteral("picture-%1").arg(i));
            doc->addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat f;
            f.setName(name.toString());
            // Wide pictures shrink in proportion and narrow ones keep their size: with a limit of
            // 432, 864 x 600 becomes 432 x 300, while 200 x 100 stays.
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
    // The last line need not end in a newline, so its text may still be waiting.
    flush();
    return doc;
}

namespace {

// The print module (null without it: then nothing can be printed).
PrintBackend* printing(QString* error)
{
    // Static, so printToPdf and print share one holder for the module.
    static constinit LoadedModule<PrintBackend> module{VQ_PRINT_FILE, VQ_PRINT_BUILD_PATH, kPrintBackendEntry};
    PrintBackend* const loaded = module.get();
    if (!loaded && error)
        *error = QStringLiteral("printing is not installed with this program");
    return loaded;
}

} // namespace

bool printToPdf(const ShareContent& content, const std::function<QString(int, const QString&)>& pathOf,
                const QString& pdfPath, QString* error)
{
    PrintBackend* backend = printing(error);
    if (!backend)
        return false;
    const std::unique_ptr<QTextDocument> doc = document(content, pathOf);
    backend->printToPdf(*doc, jobName(content.title), pdfPath);
    // The backend returns no result, so a file that is absent or empty is the only sign of
    // failure.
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
    PrintBackend* backend = printing(nullptr);
    // done runs here too, so a caller waiting for the end of printing is not left hanging.
    if (!backend) {
        if (done)
            done();
        return;
    }
    QString base = content.title;
    // Slashes would be read as folders: "a/b" becomes "a_b". A blank title, or one with a leading
    // dot that would make a hidden file, turns into "Note". The job name keeps the title
    // unchanged.
    base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (base.trimmed().isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("Note");
    // The dialog is still open when print returns, so the document needs shared ownership to last
    // until it is printed.
    std::shared_ptr<QTextDocument> doc(document(content, pathOf).release());
    backend->print(over ? over->window() : nullptr, std::move(doc), jobName(content.title),
                   QDir(pdfFolder).filePath(base.left(60) + QStringLiteral(".pdf")), std::move(done));
}

} // namespace NotePrinter
