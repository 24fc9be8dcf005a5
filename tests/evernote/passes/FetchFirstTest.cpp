// A note rewritten from the service fetches its new picture before its store
// change opens: while the service is slow to answer, the store stays free for
// everyone else, and the rewrite then lands whole.
#include "TwoStores.h"

#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

std::string jpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.toStdString();
}

class FetchFirstTest : public TwoStores {};

TEST_F(FetchFirstTest, TheStoreIsFreeWhileARewrittenNotesPictureIsFetched)
{
    const int work = makeFolder("Work");
    const int alpha = makeNote(work, "Alpha", "one");
    ASSERT_GT(alpha, 0);
    SYNC_OK(A);
    advance(60);

    // On the service the note gains a line and a picture.
    {
        std::optional<edam::Note> n = serviceNote("Alpha");
        ASSERT_TRUE(n);
        edam::Resource r;
        r.data.__set_body(jpeg());
        r.__isset.data = true;
        r.__set_mime("image/jpeg");
        const std::string hash =
            QCryptographicHash::hash(QByteArray::fromStdString(r.data.body), QCryptographicHash::Md5).toHex().toStdString();
        n->__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>two<div><en-media type=\"image/jpeg\" hash=\"" +
                         hash + "\"/></div></en-note>");
        n->__set_resources({r});
        n->__isset.updated = false;   // the service stamps the change
        std::lock_guard<std::mutex> lock(service.account().mutex());
        service.account().updateNote(*n);
    }
    advance(60);

    FakeNoteService::FaultPlan slow;
    slow.fault = FakeNoteService::Fault::Stall;
    slow.seconds = 3;
    service.injectFault("getResourceByHash", 1, slow);

    // Another thread reads the note while the picture is on its way. Were the
    // store held through the fetch, the read would wait for the rewrite.
    std::atomic<bool> done{false};
    QString readDuringFetch;
    std::thread reader([&] {
        while (service.callCount("getResourceByHash") < 1 && !done.load())
            QThread::msleep(1);
        if (!done.load())
            readDuringFetch = gDBAccess->getNoteTextByIdx(alpha);
    });
    ASSERT_NO_FATAL_FAILURE(sync(A));
    done = true;
    reader.join();
    ASSERT_EQ(lastResult, 1);

    EXPECT_TRUE(readDuringFetch.startsWith("one")) << readDuringFetch.toStdString();
    EXPECT_TRUE(text(alpha).startsWith("two")) << text(alpha).toStdString();
    EXPECT_FALSE(gDBAccess->getNoteAttachImage(alpha).isEmpty());
}

} // namespace
