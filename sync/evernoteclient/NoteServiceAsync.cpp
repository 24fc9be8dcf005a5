/*
 * Runs blocking note service calls away from the caller, each on a thread of its own. The public
 * functions copy the client and arguments into a closure; runAsync calls it on the new thread and
 * queues done to the context's thread, which needs an event loop to receive it.
 */
#include "sync/evernoteclient/NoteServiceAsync.h"

#include <QPointer>
#include <QThread>

namespace {

template <typename T>
void runAsync(QObject* context, std::function<ServiceResult<T>()> call,
              std::function<void(const ServiceResult<T>&)> done)
{
    // Becomes null when the context is destroyed; done is then not called.
    QPointer<QObject> target(context);
    QThread* thread = QThread::create([target, call = std::move(call), done = std::move(done)] {
        ServiceResult<T> result = call();
        if (target)
            QMetaObject::invokeMethod(target.data(), [done, result] { done(result); }, Qt::QueuedConnection);
    });
    // Nothing else keeps the thread object, so it deletes itself once finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace

void listNotebooksAsync(NoteServiceClient client, QObject* context,
                        std::function<void(const ServiceResult<std::vector<edam::Notebook>>&)> done)
{
    runAsync<std::vector<edam::Notebook>>(
        context, [client]() mutable { return client.listNotebooks(); }, std::move(done));
}

void findNotesMetadataAsync(NoteServiceClient client, edam::NoteFilter filter, int offset, int maxNotes,
                            edam::NotesMetadataResultSpec resultSpec, QObject* context,
                            std::function<void(const ServiceResult<edam::NotesMetadataList>&)> done)
{
    runAsync<edam::NotesMetadataList>(
        context,
        [client, filter, offset, maxNotes, resultSpec]() mutable {
            return client.findNotesMetadata(filter, offset, maxNotes, resultSpec);
        },
        std::move(done));
}
