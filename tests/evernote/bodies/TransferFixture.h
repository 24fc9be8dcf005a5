/*
 * Gives a transfer test both of its sides: a local store with an engine working for account 1, and
 * a running fake service with a signed-in client. The transfer is built from the engine and the
 * client, so both have to exist before makeTransfer runs. Tests seed the store with addLocalNote
 * and newRow, or the service with serviceNote, run the transfer, and then read back rows, files or
 * the account. The account belongs to the running service, so its mutex is held around direct
 * access to it.
 */
#pragma once
// A store with sync accounts, a fake note service with one notebook, a client
// signed in to it, and the note transfer of an engine for account 1.

#include "FakeNoteService.h"
#include "PictureFiles.h"
#include "SyncRowsFixture.h"

#include "sync/Sync.h"
#include "evernote/bodies/EvernoteNoteTransfer.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

#include <QCryptographicHash>
#include <QDir>

#include <memory>

// A picture put on the service with a note.
struct ServicePicture {
    QByteArray bytes;
    // Goes both into the "type" of the en-media element and into the resource, so the two agree.
    std::string mime = "image/jpeg";
};

struct NoteSeed {
    NoteSeed(QString title, QString text, int html, QString image = {}, QString draw = {}, QString map = {},
                  QString attachinfo = {}, QString tags = {})
        : title(std::move(title)), text(std::move(text)), html(html), image(std::move(image)),
          draw(std::move(draw)), map(std::move(map)), attachinfo(std::move(attachinfo)), tags(std::move(tags))
    {
    }
    QString title;
    QString text;
    // Bits for what the note holds: the upload tests pair 0x1 with photos, 0x10 with a map, 0x100
    // with drawings and 0x10000 with checkboxes.
    int html = 0;
    // image and draw are file names joined by '|', map is one whole map column, and attachinfo
    // holds kind and position pairs such as "IMAGE|1".
    QString image, draw, map, attachinfo;
    QString tags;   // tag-info form, "00000|name" pairs
};

inline FakeNoteService::FaultPlan faultOf(FakeNoteService::Fault fault, int code = 0, std::string parameter = {},
                                          int seconds = 0)
{
    FakeNoteService::FaultPlan plan;
    plan.fault = fault;
    plan.code = code;
    plan.parameter = std::move(parameter);
    plan.seconds = seconds;
    return plan;
}

class TransferFixture : public SyncRowsFixture {
protected:
    // A failed ASSERT leaves SetUp at once, and the test body is then not run. The service starts
    // before its addresses and token are asked for.
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        openStore();
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        token = service.issueToken();
        client = std::make_unique<NoteServiceClient>(
            NoteServiceClient::Endpoints{service.noteStoreUrl(), service.userStoreUrl(), token},
            ServicePostOptions{});
        {
            // The block lets go of the mutex before the rest of the setup. A std::mutex must not
            // be locked twice by one thread, so no helper that locks may be called inside it.
            std::lock_guard<std::mutex> lock(service.account().mutex());
            edam::Notebook nb;
            nb.__set_name("Notes");
            notebook = service.account().createNotebook(nb).guid;
        }
        makeTransfer();
    }

    // Replaces the engine too, so a transfer made earlier must be gone before this and
    // makeTransfer must follow it.
    void openStore()
    {
        makeStore(2);
        engine = std::make_unique<Sync>();
        engine->syncuserinfo = a1;
    }

    // Tests call this again to begin a new run on the same engine and client. handedUsns is not
    // emptied here, so numbers from an earlier transfer stay in it.
    void makeTransfer()
    {
        EvernoteNoteTransfer::Hooks hooks;
        hooks.sendChangesUpdateCount = [this](int usn) { handedUsns.push_back(usn); };
        transfer = std::make_unique<EvernoteNoteTransfer>(*engine, *client, text, dates, hooks);
    }

    // A second, empty store in a new home (the first one is closed).
    void switchToSecondStore()
    {
        // The transfer goes first because openStore replaces the engine it was built from.
        transfer.reset();
        destroySharedStore();
        // Reset on its own line: assigning straight away would construct the new home first and
        // destroy the old one after it.
        home.reset();
        home = std::make_unique<TempHome>();
        openStore();
        makeTransfer();
    }

    static QString picturePath(const QString& folder, const QString& name)
    {
        return DataHome::quiloFolder() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    }

    // A stored note with its columns (written as a sync would: no marks).
    int addLocalNote(const NoteSeed& seed, const Data_Note& fields = Data_Note())
    {
        Data_Note n = fields;
        n.setTitle(seed.title);
        n.setHtml(seed.html);
        n.setTags(seed.tags);
        // A date the caller set in fields is kept; just a zero one gets the fixed default.
        if (!n.regdate())
            n.setRegdate(1780000000.0);
        if (!n.createdate())
            n.setCreatedate(1770000000.0);
        const auto stored = gDBAccess->insertNoteWithNoteDataForSync(n, seed.text, seed.text);
        EXPECT_TRUE(stored);
        // EXPECT_TRUE does not stop the test, so this return keeps the empty result from being
        // dereferenced below.
        if (!stored)
            return -1;
        const int idx = stored->idx();
        // Empty columns are skipped because splitting an empty string would give a list with one
        // empty name, not an empty list.
        if (!seed.image.isEmpty()) {
            EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray(seed.image.split('|'), idx, true));
        }
        if (!seed.draw.isEmpty()) {
            EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray(seed.draw.split('|'), idx, true));
        }
        if (!seed.map.isEmpty()) {
            EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo(seed.map, idx, true));
        }
        if (!seed.attachinfo.isEmpty()) {
            EXPECT_TRUE(gDBAccess->updateNoteAttachInfo(seed.attachinfo, idx, true));
        }
        return idx;
    }

    // Change bit 1 marks the row as having something to send. The fault tests expect 0 after a
    // successful upload and the old bits after a refused one.
    Data_SyncNote newRow(int idx)
    {
        Data_SyncNote row;
        row.setUseridx(1);
        row.setLocalnoteid(idx);
        row.setBeLUpdated(1);
        EXPECT_TRUE(row.insertToDB(2));
        return row;
    }

    // The service's copy as the local-to-server pass fetches it: resources
    // listed, no content, no bodies.
    edam::Note metadataOf(const std::string& guid)
    {
        // A failed call marks the test as failed but still returns r.value, so later checks may
        // fail as well.
        auto r = client->getNote(guid, false, false, false, false);
        EXPECT_TRUE(r.ok()) << r.error.describe().toStdString();
        return r.value;
    }
    edam::Note withContent(const std::string& guid)
    {
        auto r = client->getNote(guid, true, false, false, false);
        EXPECT_TRUE(r.ok()) << r.error.describe().toStdString();
        return r.value;
    }

    int64_t uploaded()
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        return service.account().uploaded();
    }

    static QString md5Hex(const QByteArray& data)
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    }

    // The file names in a folder of the data home, sorted.
    static QStringList filesIn(const QString& folder)
    {
        // A folder that does not exist gives an empty list, the same as an empty folder.
        return QDir(DataHome::quiloFolder() + "/" + folder).entryList(QDir::Files, QDir::Name);
    }

    // A note on the service: before, then per picture one "en-media" block
    // followed by "_", then footer.
    std::string serviceNote(const QString& title, const QString& before, const QList<ServicePicture>& pictures = {},
                            const QString& footer = QString(), int64_t createdSeconds = 1760000000)
    {
        QString body = before;
        edam::Note n;
        n.__set_title(title.toStdString());
        n.__set_notebookGuid(notebook);
        // The service's time is in milliseconds: 1760000000 becomes 1760000000000.
        n.__set_created(createdSeconds * 1000);
        std::vector<edam::Resource> resources;
        for (const ServicePicture& p : pictures) {
            // The MD5 of the bytes ties the element to its resource, so both must be made from the
            // same p.bytes.
            body += QStringLiteral("<div><en-media hash=\"%1\" type=\"%2\"/></div>")
                        .arg(md5Hex(p.bytes), QString::fromStdString(p.mime))
                + QLatin1Char('_');
            edam::Resource r;
            r.__set_mime(p.mime);
            edam::Data d;
            d.__set_body(p.bytes.toStdString());
            r.__set_data(d);
            resources.push_back(r);
        }
        // Setting the field would mark it as present, so a note without pictures leaves it unset.
        if (!resources.empty())
            n.__set_resources(resources);
        n.__set_content(("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>" + body + footer + "</en-note>")
                            .toStdString());
        // Held until the new guid has been taken from the result.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        return service.account().createNote(n).guid;
    }

    // Members are destroyed from last to first, so the transfer goes before the engine, client and
    // service declared above it.
    FakeNoteService service;
    std::string token;
    std::string notebook;
    std::unique_ptr<NoteServiceClient> client;
    std::unique_ptr<Sync> engine;
    FunctionText text;
    FunctionDates dates{QStringLiteral("UTC"), QStringLiteral("en_US")};
    std::unique_ptr<EvernoteNoteTransfer> transfer;
    // Update counts in the order the transfer's hook handed them over; stays empty when uploads
    // are refused.
    std::vector<int> handedUsns;
};
