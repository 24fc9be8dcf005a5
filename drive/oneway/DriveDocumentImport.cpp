/*
 * Turns a downloaded export package into a stored note. The package is read and its pictures are
 * stored first; then the note and its attachment columns are written within one store change. Any
 * failure leaves noteIdx at -1 and sets a reason.
 */
#include "drive/oneway/DriveDocumentImport.h"

#include "drive/units/DriveExportReader.h"

#include "platform/core/Clock.h"
#include "store/ports/DriveStore.h"
#include "toolkit/text/FunctionText.h"

#include <QDir>
#include <QFile>

namespace DriveDocumentImport {

namespace {

constexpr int kPictureBits = DriveExport::PhotoBit | DriveExport::MapBit | DriveExport::DrawingBit;

bool storeColumns(DriveStore& store, const DriveExport::AttachColumns& c, int idx)
{
    if (!(c.html & kPictureBits))
        return true;
    bool ok = true;
    // The call stands left of "&& ok" so that it runs even after an earlier one failed; a single
    // failure still makes the result false.
    if (c.html & DriveExport::PhotoBit)
        ok = store.updateNoteAttachWithImageArray(c.images, idx, false) && ok;
    if (c.html & DriveExport::DrawingBit)
        ok = store.updateNoteAttachWithDrawArray(c.draws, idx, false) && ok;
    if (c.html & DriveExport::MapBit)
        ok = store.updateNoteAttachWithMapInfo(c.map, idx, false) && ok;
    return store.updateNoteAttachInfo(c.attachinfo, idx, false) && ok;
}

} // namespace

DriveDocumentImportResult importExport(DriveStore& store, const QString& zipPath, const QString& title)
{
    DriveDocumentImportResult result;
    // Each way out has to pass through this once the package is no longer needed.
    auto removeScratch = [&] { QFile::remove(zipPath); };

    FunctionText text;
    const DriveExport::ExportPackage package(zipPath);
    const std::optional<OdtReadResult> read = DriveExport::readExport(text, package, &result.why);
    if (!read) {
        removeScratch();
        return result;
    }
    QList<DriveExport::StoredPicture> pictures;
    if (!DriveExport::storePictures(text, *read, package, &pictures)) {
        removeScratch();
        result.why = QStringLiteral("a picture was not stored");
        return result;
    }
    const DriveExport::AttachColumns columns = DriveExport::columnsFor(pictures, read->attachInfo);
    // Only now, as storePictures still reads from the package.
    removeScratch();

    Data_Note note;
    DriveExport::applyNoteFields(note, *read, columns.html & kPictureBits, Clock::now());
    note.setIdx(-1);
    note.setFolderidx(0);
    note.setTitle(title);
    note.setSettitle(1);

    auto change = store.change("drive_import_note");
    std::optional<Data_Note> stored;
    if (change.started())
        stored = store.insertNoteWithNoteData(note, read->text, read->text);
    // The order matters: the columns need the new note's idx, and the commit runs only if both
    // writes succeeded. A change that did not start leaves stored empty and ends here too.
    if (!stored || !storeColumns(store, columns, stored->idx()) || !change.commit()) {
        change.rollback();
        // The pictures were stored before the change began, so rolling it back does not remove
        // them.
        DriveExport::removePictures(pictures);
        result.why = QStringLiteral("the note was not stored");
        return result;
    }
    result.noteIdx = stored->idx();
    return result;
}

} // namespace DriveDocumentImport
