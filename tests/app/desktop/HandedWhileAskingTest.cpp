// A picture handed over by a second start while the note shown asks the user
// something: the dialog's answer goes to the note it was opened for, and the
// picture waits for it, then becomes its own note. Each dialog, popover,
// sheet and question of the shown note, answered as a user answers it, in
// both orientations.
//
// And the editor a picture brings up under a passcode keypad (the start
// lock, a locked folder's, the transfer lock) sits in its place once the
// right code is typed, as it does after the settings sheet closed over an
// open note: its buttons inside the window, the picture's note stored.
//
// And pictures waiting for a dialog's answer when the run ends (the window
// closed, a SIGTERM, a SIGHUP, the display lost): each is a note of its own
// after the next start.

#include "AppFixture.h"
#include "Eventually.h"
#include "ShownKeypad.h"
#include "WriterGate.h"

#include "app/QuitSignals.h"
#include "editor/body/AttachmentFiles.h"
#include "editor/body/BodyObjects.h"
#include "editor/content/NoteContent.h"
#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/drawing/DrawingLeaving.h"
#include "editor/map/MapDlg.h"
#include "editor/map/MapDlgChrome.h"
#include "editor/photo/PhotoDlg.h"
#include "editor/popovers/ChangeDateTime.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/location/LocationRequest.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/InterfaceWindow.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/WheelPicker.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <tuple>

namespace {

// The sample note of a new data home: "Welcome", with a photo, a drawing and a map.
constexpr int kWelcome = 1;
const QColor kHanded(30, 200, 60);

struct NoFix : LocationSource {
    bool start() override { return true; }
    void stop() override {}
};

QString closedLocalUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

QList<Data_Note> storedNotes()
{
    return gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true);
}

QStringList namesIn(const QString& column) { return NoteAttachColumns::fileNames(column); }

const QString kWelcomeTitle = QStringLiteral("Welcome");

// "Welcome" as stored, found by its title: a deleted note's idx may be
// given to the next new note.
std::optional<Data_Note> storedWelcome()
{
    for (const Data_Note& n : storedNotes())
        if (n.title() == kWelcomeTitle)
            return n;
    return std::nullopt;
}

// The hands on the window that the cases share.
class Handed : public AppFixture {
protected:
    void SetUp() override
    {
        LocationRequest::setSourceFactory([] { return std::make_unique<NoFix>(); });
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("map/tile_standard"),
                                            closedLocalUrl() + QStringLiteral("/{z}/{x}/{y}.png")));
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        LocationRequest::setSourceFactory({});
    }

    QString handedFile() const
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(kHanded);
        const QString path = home->file(QStringLiteral("handed.png"));
        return picture.save(path) ? path : QString();
    }
    // True when the control lies whole inside the window.
    bool inside(QWidget* control) const
    {
        return control && control->isVisible() &&
               top()->rect().contains(QRect(control->mapTo(top(), QPoint(0, 0)), control->size()));
    }
    // The editor sits in its place: shown whole inside the window, at rest.
    bool editorInPlace() const
    {
        if (!editor() || !editor()->memoData())
            return false;
        QWidget* ev = editor();
        const QRect r(ev->mapTo(top(), QPoint(0, 0)), ev->size());
        return inside(editor()->backButton()) && top()->rect().contains(r.center()) &&
               (!editor()->doneButton()->isVisible() || inside(editor()->doneButton()));
    }
    // The new notes since `before`: each with the names of its pictures.
    static QList<Data_Note> added(const QList<Data_Note>& before)
    {
        QList<Data_Note> out;
        for (const Data_Note& n : storedNotes())
            if (std::none_of(before.cbegin(), before.cend(),
                             [&](const Data_Note& b) { return b.idx() == n.idx() && b.title() == n.title(); }))
                out << n;
        return out;
    }
    // The picture folders hold no file (nor thumbnail) that no note names.
    static void expectNoUnnamedFile()
    {
        QSet<QString> named;
        for (const Data_Note& n : storedNotes()) {
            for (const QString& name : namesIn(gDBAccess->getNoteAttachImage(n.idx())))
                named.insert(name);
            for (const QString& name : namesIn(gDBAccess->getNoteAttachDraw(n.idx())))
                named.insert(name);
        }
        for (int kind : {NoteContent::KindPhoto, NoteContent::KindDrawing}) {
            for (QString f : QDir(AttachmentFiles::folder(kind)).entryList(QDir::Files)) {
                if (f.startsWith(QLatin1String("thumb_")))
                    f.remove(0, 6);
                EXPECT_TRUE(named.contains(f)) << "no note names " << f.toStdString();
            }
        }
    }
    // Exactly one new note, holding the handed picture and nothing else.
    static void expectThePicturesOwnNote(const QList<Data_Note>& before)
    {
        const QList<Data_Note> fresh = added(before);
        ASSERT_EQ(fresh.size(), 1) << "the handed picture's note";
        const int idx = fresh.first().idx();
        const QStringList photos = namesIn(gDBAccess->getNoteAttachImage(idx));
        ASSERT_EQ(photos.size(), 1);
        EXPECT_TRUE(namesIn(gDBAccess->getNoteAttachDraw(idx)).isEmpty()) << "a drawing went to the picture's note";
        EXPECT_TRUE(gDBAccess->getNoteAttachMap(idx).isEmpty());
        const QImage kept(AttachmentFiles::path(NoteContent::KindPhoto, photos.first()));
        ASSERT_FALSE(kept.isNull());
        EXPECT_TRUE(near(kept.pixelColor(kept.rect().center()), kHanded));
        const std::optional<double> made = gDBAccess->getNoteWithIdx(idx)->createdate();
        ASSERT_TRUE(made.has_value());
        EXPECT_LT(qAbs(*made - Clock::now()), 3600.0) << "the picture's note took another date";
    }
};

// ---- a dialog of the shown note open while a picture comes

class AskingHands;
using Storing = std::function<void(AskingHands&, const std::optional<Data_Note>& welcome,
                                   const QStringList& drawingsBefore)>;

struct DialogCase {
    const char* name;
    // Brings the dialog up over "Welcome", shown in the editor.
    std::function<void(AskingHands&)> open;
    // Answers it as the user does.
    std::function<void(AskingHands&)> answer;
    // What "Welcome" holds afterwards.
    Storing expect;
};

// The hands the dialogs' cases share.
class AskingHands : public Handed {
public:
    // The cases' hands.
    using AppFixture::alerts;
    using AppFixture::drawLine;
    using AppFixture::chooseInFolderChooser;
    using AppFixture::drawing;
    using AppFixture::editor;
    using AppFixture::main;
    using AppFixture::openDrawing;
    using AppFixture::pressEscape;
    using AppFixture::shownPopover;
    using AppFixture::tap;
    using AppFixture::top;
    using AppFixture::wheel;

    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    SingleViewBody* body() const { return static_cast<SingleViewBody*>(editor()->body()); }

    int objectPosition(int kind) const
    {
        const BodyDocument& doc = body()->document();
        for (int pos = 0; pos < doc.length(); ++pos) {
            const QTextCharFormat f = doc.objectAt(pos);
            if (f.objectType() != QTextFormat::NoObject && !BodyObjects::isCheckbox(f) && BodyObjects::kind(f) == kind)
                return pos;
        }
        return -1;
    }
    // A tap on a picture card (its middle, or the corner of its menu), the
    // body turned by the wheel until it shows.
    void tapPicture(int kind, bool corner)
    {
        const int pos = objectPosition(kind);
        ASSERT_GE(pos, 0);
        QTextDocument* doc = bodyEdit()->document();
        const QTextBlock b = doc->findBlock(pos);
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        const QRectF lr = line.rect().translated(doc->documentLayout()->blockBoundingRect(b).topLeft());
        const QPointF at = corner ? QPointF(lr.right() - 27, lr.bottom() - 19) : QPointF(lr.center().x(), lr.top() + 68);
        QWidget* viewport = bodyEdit()->viewport();
        auto shown = [&] { return (at - QPointF(0, bodyEdit()->verticalScrollBar()->value())).toPoint(); };
        for (int i = 0; i < 40 && shown().y() > viewport->height() - 20; ++i)
            wheel(viewport, viewport->rect().center(), QPoint(0, -120));
        ASSERT_TRUE(viewport->rect().contains(shown()));
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(top(), shown()));
        QCoreApplication::processEvents();
    }
    NavController* shownNav() const
    {
        Popover* pop = shownPopover();
        return pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
    }
    MapDlg* shownMap() const
    {
        Popover* pop = shownPopover();
        return pop ? qobject_cast<MapDlg*>(pop->content()) : nullptr;
    }
    // The day a date shows, as a count of days.
    static qint64 dayOf(std::optional<double> t)
    {
        return t ? QDateTime::fromSecsSinceEpoch(qint64(*t)).date().toJulianDay() : 0;
    }

    int folder = 0;        // "Harbor", for the folder chooser
    qint64 pickedDay = 0;  // the day the date popover was turned to
};

class HandedWhileAsking : public AskingHands,
                          public ::testing::WithParamInterface<std::tuple<DialogCase, InterfaceOrientation>> {};

const DialogCase kDialogs[] = {
    {"drawing-done",
     [](AskingHands& t) {
         DrawDlg* dlg = t.openDrawing();
         ASSERT_NE(dlg, nullptr);
         t.drawLine(dlg->canvas());
         ASSERT_EQ(dlg->canvas()->model().currentPaintCount(), 1);
     },
     [](AskingHands& t) { t.tap(t.drawing()->button(DrawDlgLayout::Done)); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList& drawings) {
         ASSERT_TRUE(w.has_value());
         EXPECT_EQ(namesIn(gDBAccess->getNoteAttachDraw(w->idx())).size(), drawings.size() + 1)
             << "the drawing made for Welcome is not in it";
     }},
    {"drawing-question-go-on-then-done",
     [](AskingHands& t) {
         DrawDlg* dlg = t.openDrawing();
         ASSERT_NE(dlg, nullptr);
         t.drawLine(dlg->canvas());
         QTest::keyClick(t.top()->windowHandle(), Qt::Key_Escape);
         ASSERT_EVENTUALLY(t.alerts.count() == 1);
     },
     [](AskingHands& t) {
         t.alerts.answer(DrawingLeaving::GoOnDrawing);
         QCoreApplication::processEvents();
         t.tap(t.drawing()->button(DrawDlgLayout::Done));
     },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList& drawings) {
         ASSERT_TRUE(w.has_value());
         EXPECT_EQ(namesIn(gDBAccess->getNoteAttachDraw(w->idx())).size(), drawings.size() + 1);
     }},
    {"date-turned-a-week-on",
     [](AskingHands& t) {
         t.tap(t.editor()->dateButton());
         NavController* nav = nullptr;
         ASSERT_EVENTUALLY((nav = t.shownNav()) != nullptr && !nav->isAnimating());
         auto* date = qobject_cast<ChangeDateTime*>(nav->root());
         ASSERT_NE(date, nullptr);
         WheelPicker* days = date->datePicker()->wheel();
         t.wheel(days, days->columnRect(2).center(), QPoint(0, -120 * 7));
         t.pickedDay = AskingHands::dayOf(t.editor()->memoData()->createdate()) + 7;
     },
     [](AskingHands& t) { t.tap(t.shownNav()->rightButton()); },
     [](AskingHands& t, const std::optional<Data_Note>& w, const QStringList&) {
         ASSERT_TRUE(w.has_value());
         EXPECT_EQ(AskingHands::dayOf(w->createdate()), t.pickedDay) << "the date picked for Welcome is not its date";
     }},
    {"folder-chosen",
     [](AskingHands& t) {
         t.tap(t.editor()->folderButton());
         NavController* nav = nullptr;
         ASSERT_EVENTUALLY((nav = t.shownNav()) != nullptr && !nav->isAnimating());
     },
     [](AskingHands& t) { t.chooseInFolderChooser(t.shownNav(), t.folder); },
     [](AskingHands& t, const std::optional<Data_Note>& w, const QStringList&) {
         ASSERT_TRUE(w.has_value());
         EXPECT_EQ(w->folderidx(), t.folder) << "Welcome was not moved";
     }},
    {"delete-note-question-delete",
     [](AskingHands& t) {
         t.tap(t.editor()->button(QStringLiteral("settings")));
         Popover* pop = nullptr;
         ASSERT_EVENTUALLY((pop = t.shownPopover()) != nullptr);
         NoteSettingMenuCtrl* menu = pop->findChild<NoteSettingMenuCtrl*>();
         ASSERT_NE(menu, nullptr);
         t.tap(menu->deleteButton());
         ASSERT_EVENTUALLY(t.alerts.count() == 1);
     },
     [](AskingHands& t) { t.alerts.answer(0); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) { EXPECT_FALSE(w.has_value()) << "Welcome was kept"; }},
    {"photo-menu-delete-question-delete",
     [](AskingHands& t) {
         ASSERT_NO_FATAL_FAILURE(t.tapPicture(NoteContent::KindPhoto, true));
         PopupMenu* menu = nullptr;
         ASSERT_EVENTUALLY((menu = t.editor()->pictureMenu()) != nullptr);
         ASSERT_EQ(menu->buttons().size(), 2);
         t.tap(menu->buttons().at(1));   // Delete
         ASSERT_EVENTUALLY(t.alerts.count() == 1);
     },
     [](AskingHands& t) { t.alerts.answer(0); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) {
         ASSERT_TRUE(w.has_value());
         EXPECT_TRUE(namesIn(gDBAccess->getNoteAttachImage(w->idx())).isEmpty()) << "Welcome kept its photo";
     }},
    {"photo-menu-open",
     [](AskingHands& t) {
         ASSERT_NO_FATAL_FAILURE(t.tapPicture(NoteContent::KindPhoto, true));
         ASSERT_EVENTUALLY(t.editor()->pictureMenu() != nullptr);
     },
     [](AskingHands& t) { t.tap(t.editor()->pictureMenu()->background()); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) {
         ASSERT_TRUE(w.has_value());
         EXPECT_EQ(namesIn(gDBAccess->getNoteAttachImage(w->idx())).size(), 1);
     }},
    {"photo-viewer-done",
     [](AskingHands& t) {
         ASSERT_NO_FATAL_FAILURE(t.tapPicture(NoteContent::KindPhoto, false));
         ASSERT_EVENTUALLY(t.main()->presentedSheet() && t.main()->presentedSheet()->findChild<PhotoDlg*>());
     },
     [](AskingHands& t) { t.tap(t.main()->presentedSheet()->findChild<PhotoDlg*>()->doneButton()); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) { ASSERT_TRUE(w.has_value()); }},
    {"map-done",
     [](AskingHands& t) {
         ASSERT_NO_FATAL_FAILURE(t.tapPicture(NoteContent::KindMap, false));
         ASSERT_EVENTUALLY(t.shownMap() != nullptr);
     },
     [](AskingHands& t) { t.tap(t.shownMap()->navBar()->leftButton()); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) {
         ASSERT_TRUE(w.has_value());
         EXPECT_FALSE(gDBAccess->getNoteAttachMap(w->idx()).isEmpty());
     }},
    {"share-sheet-left",
     [](AskingHands& t) {
         t.tap(t.editor()->button(QStringLiteral("share")));
         ASSERT_EVENTUALLY(t.alerts.count() == 1);
     },
     [](AskingHands& t) { t.alerts.answer(AlertQuestion::kNothingChosen); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) { ASSERT_TRUE(w.has_value()); }},
    {"note-settings-closed",
     [](AskingHands& t) {
         t.tap(t.editor()->button(QStringLiteral("settings")));
         ASSERT_EVENTUALLY(t.shownPopover() != nullptr);
     },
     [](AskingHands& t) { t.pressEscape(); },
     [](AskingHands&, const std::optional<Data_Note>& w, const QStringList&) { ASSERT_TRUE(w.has_value()); }},
};

std::string dialogCaseName(const ::testing::TestParamInfo<std::tuple<DialogCase, InterfaceOrientation>>& info)
{
    std::string name = std::get<0>(info.param).name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + (std::get<1>(info.param) == InterfaceOrientation::Portrait ? "_portrait" : "_landscape");
}

} // namespace

TEST_P(HandedWhileAsking, TheAnswerGoesToItsNoteAndThePictureWaitsForIt)
{
    const DialogCase& c = std::get<0>(GetParam());
    ASSERT_TRUE(turnTo(std::get<1>(GetParam())));
    folder = gDBAccess->insertFolderWithTitle(QStringLiteral("Harbor"), {}, {}, 0, 0, false, 0, 16, 0, 1, 0, 0, true,
                                              0, 0, 0x1111);
    ASSERT_GT(folder, 0);
    folders()->refreshAllFoldeInfo();
    ASSERT_TRUE(openFromList(kWelcome));
    ASSERT_EVENTUALLY(editorInPlace() && !editor()->isSaving());
    const QList<Data_Note> before = storedNotes();
    const QStringList drawings = namesIn(gDBAccess->getNoteAttachDraw(kWelcome));

    ASSERT_NO_FATAL_FAILURE(c.open(*this));
    const QString file = handedFile();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(handOver({file}));
    // The picture waits: the editor stays on Welcome under the dialog.
    QTest::qWait(400);
    ASSERT_TRUE(editor() && editor()->memoData());
    EXPECT_EQ(editor()->memoData()->idx(), kWelcome) << "the editor left Welcome under the open dialog";
    shot(QStringLiteral("handed-while-asking-") + QString::fromLatin1(c.name));

    ASSERT_NO_FATAL_FAILURE(c.answer(*this));
    // Then the picture becomes its own note.
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->body()->content().attachments.size() == 1 &&
                      !editor()->body()->content().text.contains(QStringLiteral("A note can hold")) &&
                      !editor()->isSaving());
    ASSERT_EVENTUALLY(editorInPlace());
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    writesSettled();

    ASSERT_NO_FATAL_FAILURE(c.expect(*this, storedWelcome(), drawings));
    ASSERT_NO_FATAL_FAILURE(expectThePicturesOwnNote(before));
    expectNoUnnamedFile();
    EXPECT_TRUE(alerts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachDialog, HandedWhileAsking,
                         ::testing::Combine(::testing::ValuesIn(kDialogs),
                                            ::testing::Values(InterfaceOrientation::LandscapeRight,
                                                              InterfaceOrientation::Portrait)),
                         dialogCaseName);

// ---- a picture handed over while a keypad or the settings sheet covers the screen

namespace {

const QString kCode = QStringLiteral("1357");

enum class Cover { StartLock, FolderLock, TransferLock, SettingsSheet };

class HandedUnderACover : public Handed,
                          public ::testing::WithParamInterface<std::tuple<Cover, InterfaceOrientation>> {
protected:
    Cover cover() const { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        Handed::SetUp();
        if (HasFatalFailure())
            return;
        gSettings.OPT_PASSCODELOCK = kCode;
        gSettings.OPT_LOCKSTARTUP = cover() == Cover::StartLock;
        gSettings.OPT_LOCKTRANSFER = cover() == Cover::TransferLock;
        UserDefaults::standard().setString(QStringLiteral("EMAILADDRESS"), QStringLiteral("owner@example.com"));
        lockedFolder = gDBAccess->insertFolderWithTitle(QStringLiteral("Private"), {}, {}, 0, 0, /*lock=*/true, 0, 16,
                                                        0, 1, 0, 0, true, 0, 0, 0x1111);
        ASSERT_GT(lockedFolder, 0);
        gSettings.writeBack(UserDefaults::standard());
        ASSERT_NO_FATAL_FAILURE(startAgain());
        ASSERT_TRUE(turnTo(std::get<1>(GetParam())));
    }
    void TearDown() override
    {
        Handed::TearDown();
        gSettings.clear();
    }

    PasscodeView* keypad() const { return shownKeypad(top()); }
    // The cover comes up as a user meets it.
    void bringUpCover()
    {
        switch (cover()) {
        case Cover::StartLock: break;   // up since the start
        case Cover::FolderLock: {
            FolderItem* tile = folders()->itemForFolder(lockedFolder);
            ASSERT_NE(tile, nullptr);
            ASSERT_NO_FATAL_FAILURE(tap(tile));
            break;
        }
        case Cover::TransferLock: ASSERT_NE(pressHubRow(HubRows::Action::Transfer), nullptr); break;
        case Cover::SettingsSheet:
            ASSERT_NO_FATAL_FAILURE(tap(folders()->setupButton()));
            ASSERT_EVENTUALLY(sheetStack() && !sheetStack()->isAnimating());
            return;
        }
        ASSERT_EVENTUALLY(keypad() != nullptr && keypad()->machine().keysEnabled());
    }
    // The right code typed on the window, and the settings sheet closed with
    // its Done where it covers the screen.
    void takeAwayCover()
    {
        if (cover() != Cover::SettingsSheet) {
            type(kCode);
            ASSERT_EVENTUALLY(keypad() == nullptr);
        }
        if (cover() == Cover::TransferLock || cover() == Cover::SettingsSheet) {
            NavController* nav = sheetStack();
            ASSERT_NE(nav, nullptr);
            if (nav->depth() == 2) {
                ASSERT_EVENTUALLY(!nav->isAnimating());
                tap(nav->leftButton());   // back to the hub
                ASSERT_EVENTUALLY(nav->depth() == 1 && !nav->isAnimating());
            }
            tap(nav->rightButton());   // Done
            ASSERT_EVENTUALLY(main()->presentedSheet() == nullptr);
        }
    }

    int lockedFolder = 0;
};

std::string coverCaseName(const ::testing::TestParamInfo<std::tuple<Cover, InterfaceOrientation>>& info)
{
    static const char* covers[] = {"StartLock", "FolderLock", "TransferLock", "SettingsSheet"};
    return std::string(covers[int(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == InterfaceOrientation::Portrait ? "_portrait" : "_landscape");
}

} // namespace

TEST_P(HandedUnderACover, TheEditorSitsInItsPlaceOnceUncoveredAndThePicturesNoteIsStored)
{
    ASSERT_NO_FATAL_FAILURE(bringUpCover());
    const QList<Data_Note> before = storedNotes();
    const QString file = handedFile();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(handOver({file}));
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->body()->content().attachments.size() == 1);

    ASSERT_NO_FATAL_FAILURE(takeAwayCover());
    // The editor comes to its place, its buttons inside the window, and
    // stays there.
    (void)QTest::qWaitFor([&] { return editorInPlace(); }, kEventuallyMs);
    QTest::qWait(300);
    shot(QStringLiteral("handed-under-a-cover"));
    ASSERT_TRUE(editorInPlace()) << "the picture's editor is not in its place";

    // Back to the list, as a user leaves: the picture's note is stored.
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    writesSettled();
    ASSERT_NO_FATAL_FAILURE(expectThePicturesOwnNote(before));
    expectNoUnnamedFile();
}

INSTANTIATE_TEST_SUITE_P(EachCover, HandedUnderACover,
                         ::testing::Combine(::testing::Values(Cover::StartLock, Cover::FolderLock, Cover::TransferLock,
                                                              Cover::SettingsSheet),
                                            ::testing::Values(InterfaceOrientation::LandscapeRight,
                                                              InterfaceOrientation::Portrait)),
                         coverCaseName);


// ---- the run ended while pictures wait for the answer

namespace {

enum class End { WindowClosed, Sigterm, Sighup, DisplayLost };

class HandedThenEnded : public AskingHands, public ::testing::WithParamInterface<std::tuple<DialogCase, End>> {
protected:
    const DialogCase& dialog() const { return std::get<0>(GetParam()); }
    End end() const { return std::get<1>(GetParam()); }
    // One picture, or several handed over together: each dialog meets both,
    // as does each way the run ends.
    int pictureCount() const
    {
        const auto at = std::find_if(std::begin(kDialogs), std::end(kDialogs),
                                     [this](const DialogCase& c) { return std::string(c.name) == dialog().name; });
        return (std::distance(std::begin(kDialogs), at) + int(end())) % 2 == 0 ? 1 : 3;
    }
    QStringList handedFiles(int count) const
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QImage picture(64 + i, 48, QImage::Format_RGB32);
            picture.fill(kHanded);
            const QString path = home->file(QStringLiteral("handed-%1.png").arg(i + 1));
            if (picture.save(path))
                files << path;
        }
        return files;
    }
    // The run ended as the program's start wires each end.
    void endTheRun()
    {
        int quits = 0;
        app->setQuitAction([&quits] { ++quits; });
        switch (end()) {
        case End::WindowClosed:
            QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent);
            break;
        case End::Sigterm:
        case End::Sighup: {
            QuitSignals quitSignals([this](int) { app->mainWindow()->close(); });
            ::raise(end() == End::Sigterm ? SIGTERM : SIGHUP);
            ASSERT_EVENTUALLY_EQ(quits, 1);
            break;
        }
        case End::DisplayLost: app->displayLost(); return;
        }
        ASSERT_EVENTUALLY_EQ(quits, 1);
    }
};

std::string endedCaseName(const ::testing::TestParamInfo<std::tuple<DialogCase, End>>& info)
{
    static const char* ends[] = {"window_closed", "sigterm", "sighup", "display_lost"};
    std::string name = std::get<0>(info.param).name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "_" + ends[int(std::get<1>(info.param))];
}

} // namespace

// The dialog's question is never answered: the run ends under it. At the
// next start each picture handed over is a note of its own holding it, and
// Welcome is as the end left it (strokes drawn are kept, as a close keeps
// them); no file is left that no note names.
TEST_P(HandedThenEnded, EachPictureIsItsOwnNoteAfterTheNextStart)
{
    ASSERT_TRUE(openFromList(kWelcome));
    ASSERT_EVENTUALLY(editorInPlace() && !editor()->isSaving());
    const QList<Data_Note> before = storedNotes();
    const QStringList drawings = namesIn(gDBAccess->getNoteAttachDraw(kWelcome));

    ASSERT_NO_FATAL_FAILURE(dialog().open(*this));
    const QStringList files = handedFiles(pictureCount());
    ASSERT_EQ(files.size(), pictureCount());
    ASSERT_TRUE(handOver(files));
    QTest::qWait(300);
    ASSERT_TRUE(editor() && editor()->memoData());
    ASSERT_EQ(editor()->memoData()->idx(), kWelcome) << "the pictures did not wait for the answer";
    ASSERT_NO_FATAL_FAILURE(endTheRun());
    const int unanswered = alerts.count();

    for (const QString& f : files)
        QFile::remove(f);   // the program that handed them over may take them away
    ASSERT_NO_FATAL_FAILURE(startAgain());
    for (int i = 0; i < unanswered; ++i)
        alerts.answer(AlertQuestion::kNothingChosen);   // asked over screens gone with the run: dropped
    // The last picture's note is in the editor, the ones before it stored.
    ASSERT_EVENTUALLY(added(before).size() == files.size() - 1 && editor() &&
                      editor()->body()->content().attachments.size() == 1 && !editor()->isSaving());
    ASSERT_EVENTUALLY(editorInPlace());
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    writesSettled();
    shot(QStringLiteral("handed-then-ended-") + QString::fromLatin1(dialog().name));

    const QList<Data_Note> fresh = added(before);
    ASSERT_EQ(fresh.size(), files.size()) << "one note for each picture";
    for (const Data_Note& n : fresh) {
        const QStringList photos = namesIn(gDBAccess->getNoteAttachImage(n.idx()));
        ASSERT_EQ(photos.size(), 1) << n.title().toStdString();
        EXPECT_TRUE(namesIn(gDBAccess->getNoteAttachDraw(n.idx())).isEmpty()) << "a drawing went to a picture's note";
        const QImage kept(AttachmentFiles::path(NoteContent::KindPhoto, photos.first()));
        ASSERT_FALSE(kept.isNull());
        EXPECT_TRUE(near(kept.pixelColor(kept.rect().center()), kHanded));
    }
    const std::optional<Data_Note> welcome = storedWelcome();
    ASSERT_TRUE(welcome.has_value()) << "Welcome went with the end";
    const bool drew = std::string(dialog().name).rfind("drawing", 0) == 0;
    EXPECT_EQ(namesIn(gDBAccess->getNoteAttachDraw(welcome->idx())).size(), drawings.size() + (drew ? 1 : 0))
        << (drew ? "the strokes drawn for Welcome were not kept" : "Welcome's drawings changed");
    EXPECT_EQ(namesIn(gDBAccess->getNoteAttachImage(welcome->idx())).size(), 1) << "Welcome's photo";
    expectNoUnnamedFile();
    EXPECT_TRUE(alerts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachDialogAndEnd, HandedThenEnded,
                         ::testing::Combine(::testing::ValuesIn(kDialogs),
                                            ::testing::Values(End::WindowClosed, End::Sigterm, End::Sighup,
                                                              End::DisplayLost)),
                         endedCaseName);

