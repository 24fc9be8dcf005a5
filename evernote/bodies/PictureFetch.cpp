/*
 * Brings a note's pictures from the service into files of the data home, then writes the note's
 * attachment columns for them. fetchPictures goes through the hashes one by one and gives all or
 * nothing: after a failure or a stop it deletes the files it wrote and returns just the reason. On
 * success the files belong to the caller, who passes the paths to removeFiles if the note is not
 * stored. writeAttachColumns is the separate last step on the store.
 */
#include "evernote/bodies/PictureFetch.h"

#include "evernote/client/RateLimitWait.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/ports/NoteServiceStore.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureOrigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace NoteDownload {

namespace {

// The saved file itself is the test of success: a missing or empty one counts as not written.
bool writtenWhole(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

} // namespace

FetchedPictures fetchPictures(NoteServiceClient& client, const FunctionText& text, const std::string& guid,
                              const QStringList& hashes, const QString& label,
                              const std::function<bool()>& abortTest, const std::function<bool()>& stopBefore)
{
    FetchedPictures out;
    const int width = FunctionAppearance::getDefaultImageWidth();
    const double quality = FunctionAppearance::getDefaultImageQuality();
    for (int i = 0; i < hashes.size(); ++i) {
        // The function is tested before it is called, since calling an empty std::function throws.
        if (stopBefore && stopBefore()) {
            out.stopped = true;
            break;
        }
        const QByteArray hash = text.getHashData(hashes.at(i));
        if (hash.isEmpty())
            continue;
        ServiceResult<edam::Resource> result = callWaitingOutRateLimit(label, abortTest, [&] {
            return client.getResourceByHash(guid, hash.toStdString(), true, false, false);
        });
        if (!result.ok()) {
            out.failed = true;
            out.error = result.error;
            break;
        }
        const QString mime = QString::fromStdString(result.value.mime).toLower();
        const bool jpeg = mime == QLatin1String("image/jpeg");
        // Another type is passed over, not a failure, so a note with an attached document still
        // gets its pictures.
        if (!jpeg && mime != QLatin1String("image/png") && mime != QLatin1String("image/gif"))
            continue;
        if (!result.value.__isset.data || result.value.data.body.empty())
            continue;
        const QByteArray data = QByteArray::fromStdString(result.value.data.body);
        // Drops the service's copy of the body; data holds its own, so a large picture isn't in
        // memory twice while it is saved.
        result = {};

        // The marker is read from the bytes as they came, before saveImage gets to write its own
        // version.
        StoredPicture picture = classify(text.getImageExifUserComment(data));
        // The index counts skipped hashes too: if the second of three is skipped, the stored
        // pictures carry 0 and 2.
        picture.element = i;
        const QString folder = DataHome::quiloFolder() + QLatin1Char('/') + folderName(picture.kind);
        QString path;
        bool whole = false;
        {
            // A free name is only free until its file is written: two threads
            // fetching pictures in the same second must not pick the same one.
            static std::mutex naming;
            std::lock_guard lock(naming);
            QDir().mkpath(folder);
            picture.fileName = freePictureName(folder, filePrefix(picture.kind), qint64(Clock::now()));
            path = folder + QLatin1Char('/') + picture.fileName;
            text.saveImage(data, path, !jpeg, width, quality);
            // Kept smaller than it came: the service's copy stays known as
            // this picture's.
            whole = writtenWhole(path) && PictureOrigin::stamp(path, text.makeMD5(data));
        }
        if (!whole) {
            // This path is not in out.paths yet, so the clean-up after the loop wouldn't reach it.
            QFile::remove(path);
            out.failed = true;
            out.error = ServiceError::other(QStringLiteral("picture not written: %1").arg(path));
            break;
        }
        out.paths.append(path);
        out.html |= htmlBit(picture.kind);
        out.stored.append(picture);
    }
    // failed, stopped and error are left set for the caller to tell the cases apart.
    if (out.failed || out.stopped) {
        removeFiles(out.paths);
        out.paths.clear();
        out.stored.clear();
        out.html = 0;
    }
    return out;
}

void removeFiles(const QStringList& paths)
{
    for (const QString& p : paths)
        QFile::remove(p);
}

// A column is written only when its bit is in html; the others keep what they hold. The first
// failure ends it, and columns written before it are not put back here.
bool writeAttachColumns(NoteServiceStore& store, int idx, int html, const AttachColumns& c, bool forSync)
{
    if ((html & PhotoBit) && !store.updateNoteAttachWithImageArray(c.images, idx, forSync))
        return false;
    if ((html & DrawingBit) && !store.updateNoteAttachWithDrawArray(c.draws, idx, forSync))
        return false;
    if ((html & MapBit) && !store.updateNoteAttachWithMapInfo(c.map, idx, forSync))
        return false;
    // An empty attachinfo is success without a write, leaving the stored one as it is.
    return c.attachinfo.isEmpty() || store.updateNoteAttachInfo(c.attachinfo, idx, forSync);
}

} // namespace NoteDownload
