// A sync that rewrites the note open in the editor while the user typed in
// it, with each service's fake on 127.0.0.1: the editor asks, and the answer
// pressed on the window leaves a note whose pictures exist and show, with no
// picture file left behind that no note names. The kept text waits to go
// up with the next sync.

#include "AppFixture.h"
#include "DriveTestSupport.h"
#include "Eventually.h"
#include "FakeDrive.h"
#include "FakeNoteService.h"
#include "NoticeRecorder.h"

#include "editor/content/NoteContent.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "model/Data_Note.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/ui/AlertOverlay.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"
#include "store/NoteAttachColumns.h"
#include "store/SyncBits.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QWindow>

namespace {

const QString kStop = QStringLiteral("NOTI_STOPSYNC_EVENT");
const QString kTitle = QStringLiteral("Trip");
const QString kTyped = QStringLiteral(" mine");

enum class Service { Drive, Notes };

struct AnswerCase {
    const char* name;
    Service service;
    int button;   // 0 "Keep Mine", 1 "Take Synced Copy", -1 Escape (keeps mine)
};

QString imageFolder() { return DataHome::quiloFolder() + QStringLiteral("/image"); }

QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

class SyncRewriteAnswer : public AppFixture, public ::testing::WithParamInterface<AnswerCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The alerts the user sees, in the window.
        AlertPresenter::setCurrent(nullptr);
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
        // Drive's first run sends every note; the note service sends the
        // notes written once its account is there.
        if (GetParam().service == Service::Drive) {
            ASSERT_NO_FATAL_FAILURE(storeNoteWithPicture());
            ASSERT_NO_FATAL_FAILURE(signInToDrive());
        } else {
            ASSERT_NO_FATAL_FAILURE(signInToNotes());
            ASSERT_NO_FATAL_FAILURE(storeNoteWithPicture());
        }
        // The first run sends the note.
        ASSERT_NO_FATAL_FAILURE(syncOnce());
        ASSERT_TRUE(serverHasNote());
    }
    void TearDown() override
    {
        if (app && main() && main()->syncControl())
            main()->syncControl()->terminateSync();
        AppFixture::TearDown();
        NetworkReachable::setProbeForTesting({});
        clearAppDriveSettings();
        for (const char* name : {"VQ_EVERNOTE_HOST", "VQ_EVERNOTE_CONSUMER_KEY", "VQ_EVERNOTE_CONSUMER_SECRET"})
            qunsetenv(name);
        EvernoteSession::resetShared();
        GoogleSession::resetShared();
    }

    void storeNoteWithPicture()
    {
        ASSERT_TRUE(QDir().mkpath(imageFolder()));
        QFile file(imageFolder() + QStringLiteral("/img_first.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg(Qt::red));
        file.close();
        const QString text = kTitle + QStringLiteral("\nfirst line\n");
        // The note service keeps notes in notebooks: the note goes in a folder.
        int folder = 0;
        if (GetParam().service == Service::Notes) {
            folder = gDBAccess->insertFolderWithTitle(QStringLiteral("Trips"), QString(), QString(), 1, 1, false, 0, 16, 0,
                                                      0, 0, 0, true, 0, 0, 0x101111);
            ASSERT_GT(folder, 0);
        }
        Data_Note note = typedItem(0, kTitle, folder);
        note.setHtml(NoteContent::kHtmlPhotos);
        std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, text, text);
        ASSERT_TRUE(stored);
        idx = stored->idx();
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(QStringLiteral("IMAGE|%1").arg(text.size()), idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({QStringLiteral("img_first.jpg")}, idx, false));
    }
    void signInToDrive()
    {
        ASSERT_TRUE(drive.running());
        ASSERT_TRUE(signInAppTo(drive, QStringLiteral("d@example.com")));
        gSettings.OPT_SYNCSITE = 1;
        gSettings.OPT_GOOGLEUSERNAME = QString();   // read from the service at the first sync
    }
    void signInToNotes()
    {
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        qputenv("VQ_EVERNOTE_HOST", service.host().toUtf8());
        qputenv("VQ_EVERNOTE_CONSUMER_KEY", "key");
        qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "secret");
        EvernoteSignIn signIn;
        signIn.host = service.host();
        signIn.token = QString::fromStdString(service.issueToken());
        signIn.username = QStringLiteral("first");
        signIn.noteStoreUrl = service.noteStoreUrl();
        ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(signIn));
        Data_SyncUser user;
        user.setUsername(QStringLiteral("first"));
        user.setSyncsite(2);
        ASSERT_TRUE(user.insertToDB());
        gSettings.OPT_SYNCSITE = 2;
        gSettings.OPT_EVERNOTEUSERNAME = QStringLiteral("first");
        gSettings.OPT_EVERNOTEFULLSYNC = false;
    }

    bool syncing() const
    {
        SyncControl* s = main()->syncControl();
        return s->googleSyncNow() || s->evernoteSyncNow();
    }
    // One run of the chosen service, to its end.
    void syncOnce()
    {
        ASSERT_EVENTUALLY(!syncing());
        NoticeRecorder ends({kStop});
        main()->syncControl()->OnSync();   // what the sync button does
        ASSERT_EVENTUALLY_WITHIN(ends.count(kStop) == 1 && !syncing(), 60000);
    }

    std::optional<edam::Note> serviceNote() const
    {
        for (const auto& [guid, n] : service.account().notes())
            if (QString::fromStdString(n.title) == kTitle && !n.deleted)
                return service.account().note(guid, true, true, false, false);
        return std::nullopt;
    }
    std::optional<FakeDriveFile> driveDocument() const
    {
        for (const FakeDriveFile& f : drive.files())
            if (f.title == kTitle && !f.trashed)
                return f;
        return std::nullopt;
    }
    bool serverHasNote() const
    {
        if (GetParam().service == Service::Drive)
            return driveDocument().has_value();
        std::lock_guard<std::mutex> lock(service.account().mutex());
        return serviceNote().has_value();
    }

    // Another device's change of the note on the service: on Drive a newer
    // version of the document (its pictures come down anew), on the note
    // service new words and another picture.
    void rewriteOnService()
    {
        if (GetParam().service == Service::Drive) {
            std::optional<FakeDriveFile> f = driveDocument();
            ASSERT_TRUE(f);
            f->modifiedDate = f->modifiedDate.addSecs(120);
            drive.addFile(*f);
            return;
        }
        std::lock_guard<std::mutex> lock(service.account().mutex());
        std::optional<edam::Note> n = serviceNote();
        ASSERT_TRUE(n);
        edam::Resource r;
        r.data.__set_body(jpeg(Qt::blue).toStdString());
        r.__isset.data = true;
        r.__set_mime("image/jpeg");
        const std::string hash =
            QCryptographicHash::hash(QByteArray::fromStdString(r.data.body), QCryptographicHash::Md5).toHex().toStdString();
        n->__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>Trip</div><div>theirs</div><div>"
                         "<en-media type=\"image/jpeg\" hash=\"" + hash + "\"/></div></en-note>");
        n->__set_resources({r});
        n->__set_updated(n->updated + 120000);
        service.account().updateNote(*n);
    }

    // Opens the note from the all-notes list, and types at the end of its
    // first line as the user does: a click there, then keys.
    void openAndType()
    {
        ASSERT_TRUE(openFromList(idx));
        ASSERT_TRUE(editor()->body()->content().attachments.size() == 1);
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(kTyped));
        ASSERT_TRUE(editor()->body()->content().text.contains(kTyped)) << editor()->body()->content().text.toStdString();
    }

    QWidget* top() const { return window()->window(); }

    QStringList storedPictures() const { return NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(idx)); }
    // Picture files (thumbnails aside) that no note names.
    QStringList orphans() const
    {
        QSet<QString> named;
        for (const Data_Note& n : list()->noteArray())
            for (const QString& name : NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(n.idx())))
                named.insert(name);
        QStringList out;
        for (const QString& f : QDir(imageFolder()).entryList(QDir::Files))
            if (!f.startsWith(QLatin1String("thumb_")) && !named.contains(f))
                out << f;
        return out;
    }

    FakeDrive drive;
    mutable FakeNoteService service;
    int idx = 0;
};

} // namespace

TEST_P(SyncRewriteAnswer, TheAnsweredNoteNamesPicturesThatExistAndNoFileIsLeftBehind)
{
    const AnswerCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openAndType());
    const QStringList before = storedPictures();
    ASSERT_EQ(before, QStringList{QStringLiteral("img_first.jpg")});

    ASSERT_NO_FATAL_FAILURE(rewriteOnService());
    NoticeRecorder ends({kStop});
    main()->syncControl()->OnSync();   // what the sync button does
    ASSERT_EVENTUALLY_WITHIN(shownAlert() != nullptr, 60000);
    ASSERT_EVENTUALLY_WITHIN(ends.count(kStop) == 1 && !syncing(), 60000);
    // The rewrite brought the service's pictures under other names.
    ASSERT_NE(storedPictures(), before);
    shot(QStringLiteral("sync-rewrite-question"));

    AlertOverlay* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    if (c.button < 0)
        QTest::keyClick(top()->windowHandle(), Qt::Key_Escape);
    else
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, alert->mapTo(top(), alert->buttonRect(c.button).center()));
    QCoreApplication::processEvents();
    const bool keptMine = c.button != 1;
    ASSERT_EVENTUALLY(shownAlert() == nullptr && !editor()->isSaving());

    const QString stored = gDBAccess->getNoteTextByIdx(idx);
    const QStringList pictures = storedPictures();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(QFile::exists(imageFolder() + QLatin1Char('/') + pictures.first())) << pictures.first().toStdString();
    // The editor shows that picture.
    const NoteContent::Body shown = editor()->body()->content();
    ASSERT_EQ(shown.attachments.size(), 1);
    EXPECT_EQ(shown.attachments.first().fileName, pictures.first());
    if (keptMine) {
        EXPECT_TRUE(stored.contains(kTyped)) << stored.toStdString();
        EXPECT_EQ(pictures, before);
    } else {
        EXPECT_FALSE(stored.contains(kTyped)) << stored.toStdString();
        EXPECT_FALSE(shown.text.contains(kTyped));
        EXPECT_NE(pictures, before);
    }
    ASSERT_EVENTUALLY(orphans().isEmpty());
    shot(QStringLiteral("sync-rewrite-answered"));

    // A kept note waits to go up with the next run (the run leaves it while
    // it is open); a taken one is the service's and waits for nothing.
    const int site = c.service == Service::Drive ? 1 : 2;
    const std::optional<Data_SyncUser> account = gDBAccess->getUserWithUsername(
        site == 1 ? QString(gSettings.OPT_GOOGLEUSERNAME) : QString(gSettings.OPT_EVERNOTEUSERNAME), site);
    ASSERT_TRUE(account);
    const std::optional<Data_SyncNote> row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(idx, *account);
    ASSERT_TRUE(row);
    EXPECT_EQ((row->beLUpdated() & SyncBits::Changed) != 0, keptMine);
}

INSTANTIATE_TEST_SUITE_P(Services, SyncRewriteAnswer,
                         ::testing::Values(AnswerCase{"DriveKeepMine", Service::Drive, 0},
                                           AnswerCase{"DriveTakeSynced", Service::Drive, 1},
                                           AnswerCase{"NotesKeepMine", Service::Notes, 0},
                                           AnswerCase{"NotesTakeSynced", Service::Notes, 1},
                                           AnswerCase{"NotesEscape", Service::Notes, -1}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });
