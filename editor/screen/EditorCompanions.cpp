/*
 * Default behaviour for the editor's outside helpers, used wherever a subclass overrides nothing.
 * Panels, folder chooser and map come back as null, while sharing, the photo picker and the camera
 * do real work. Results travel through callbacks, which may run before the call returns or much
 * later.
 */
#include "editor/screen/EditorCompanions.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/screen/CameraCapture.h"
#include "editor/share/NoteShare.h"

#include <QFileDialog>
#include <QPointer>
#include <QImageReader>


int infoPanelHeight(const Data_Note& note, bool panelEditing)
{
    switch (note.notetype()) {
    // nodate() is 0 when the to-do has a date, so a dated one gets 170 even while its panel is not
    // edited.
    case 1: return (panelEditing || note.nodate() == 0) ? 170 : 90;
    case 3: return 390;
    case 4: return 140;
    default: return 0;
    }
}

std::unique_ptr<InfoPanel> EditorCompanions::makeInfoPanel(QWidget*, const Data_Note&)
{
    return nullptr;
}

std::unique_ptr<InfoPanel> EditorCompanions::makeInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)>)
{
    // A virtual call, so a subclass overriding only the read-only overload still supplies the
    // panel here; the answer callback is dropped on this path.
    return makeInfoPanel(parent, static_cast<const Data_Note&>(note));
}

void EditorCompanions::share(QWidget* editor, int choice, const ShareContent& note, std::function<void()> done)
{
    if (choice == 0)
        NoteShare::mail(editor, note);
    else if (choice == 1) {
        // Printing takes over done, so this branch must return before the call below; mail and
        // unknown choices fall through to it.
        NoteShare::print(editor, note, std::move(done));
        return;
    }
    if (done)
        done();
}

Popover* EditorCompanions::chooseFolder(QWidget*, const QRect&, int, std::function<void(int, int)>)
{
    return nullptr;
}

bool EditorCompanions::cameraAvailable() { return CameraCapture::available(); }

void EditorCompanions::pickPhoto(QWidget* editor, std::function<void(const QImage&)> done)
{
    // Not a modal loop: the dialog answers through its signals.
    auto* dialog = new QFileDialog(editor->window(), QString(), AttachmentFiles::albumFolder(),
                                   QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.bmp *.webp *.tif *.tiff)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Shared by both lambdas, so that a rejection after a chosen file cannot call done a second
    // time.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, editor, [done, answered](const QString& file) {
        *answered = true;
        QImageReader reader(file);
        reader.setAutoTransform(true);
        // An unreadable file yields a null image, which the caller cannot tell from a cancel.
        done(reader.read());
    });
    QObject::connect(dialog, &QDialog::rejected, editor, [done, answered] {
        if (!*answered)
            done(QImage());
    });
    // The editor's window takes the keyboard back as the picker goes, also
    // where no window manager hands it back: its body, focused again, then
    // ends its editing with Done as it does without a picker.
    QPointer<QWidget> window(editor->window());
    QObject::connect(dialog, &QDialog::finished, editor, [window] {
        if (window)
            window->activateWindow();
    });
    dialog->open();
}

void EditorCompanions::takePhoto(QWidget* editor, std::function<void(const QImage&)> done)
{
    CameraCapture::open(editor->window(), std::move(done));
}

Popover* EditorCompanions::openMap(QWidget*, const QRect&, const QString&, const QString&, bool,
                                   std::function<void(bool, const QString&)> answer)
{
    if (answer)
        answer(false, QString());
    return nullptr;
}
