/*
 * Sends numbered codes into the router and compares the calls it makes on the panels, the editor
 * and the main screen with expected lists, order included. FakeMain and the placeholder panels
 * write to one shared PlaceholderLog, with a prefix such as "main." or "list." telling who was
 * called. Because the log is shared, each case builds a new FakeMain and starts from an empty log.
 * Codes with no action are listed too, with an empty list of calls.
 */
#include "shell/main/MainRouter.h"
#include "tests/support/placeholders/Placeholders.h"
#include "model/Data_Note.h"

#include <gtest/gtest.h>

namespace {

// The main screen's side of the tables, recording into the placeholders' log.
class FakeMain : public MainActions {
public:
    // Puts the list on folder 5, which the folder cases compare against, then clears the log so
    // that this setup call isn't counted as the router's.
    FakeMain() { list.changeFolder(5); PlaceholderLog::clear(); }
    FolderPanel* folderPanel() override { return &folder; }
    NoteListPanel* listPanel() override { return &list; }
    RecentPanel* recentPanel() override { return &recent; }
    // Null until the editor is open, as the router has to cope with both. The case either sets
    // editorOpen beforehand or lets initEditor do it.
    NoteEditor* editor() override { return editorOpen ? &editorView : nullptr; }
    SyncControl* syncControl() override { return &sync; }
    // There is no drawing dialog object here; the cases see its opening and closing through
    // openDrawDialog and closeDrawDialog.
    DrawDialog* drawDialog() override { return nullptr; }
    bool isPortrait() const override { return portrait; }
    bool isEditorHidden() const override { return false; }
    // Opens the editor as well as logging, because the router goes on to use it: a new note is
    // logged as "main.initEditor" followed by "editor.newNote(...)".
    void initEditor() override { log("initEditor"); editorOpen = true; }
    // Logs only and leaves editorOpen alone, so editor() still returns the placeholder after a
    // close.
    void closeEditor(int mode) override { log("closeEditor", mode); }
    void showFolder(int f) override { log("showFolder", f); }
    // Booleans are written as 0 or 1, so "loadNote(42,1,0)" means note 42 with opt set and recent
    // not set.
    void loadNote(int idx, bool opt, bool recent) override { log(QStringLiteral("loadNote(%1,%2,%3)").arg(idx).arg(opt).arg(recent)); }
    void showNoteView(int page, bool animated) override { log(QStringLiteral("showNoteView(%1,%2)").arg(page).arg(animated)); }
    void goBack(int mode) override { log("goBack", mode); }
    void fadeIn(bool on) override { log("fadeIn", on); }
    void setScrollEnabled(bool on) override { log("setScrollEnabled", on); }
    void changeToAllNoteFolderWhenDeleteCurrentFolder() override { log("changeToAllNoteFolder"); }
    void postNotice(const QString& name) override { log("post " + name); }
    void showLockedFolderPasscode(int f) override { log("lockedPasscode", f); }
    void removePasscode() override { log("removePasscode"); }
    void quickMemo() override { log("quickMemo"); }
    void closeDashboard() override { log("closeDashboard"); }
    void showSetup() override { log("showSetup"); }
    void dismissSetup(bool animated) override { log("dismissSetup", animated); }
    void openDrawDialog(const QString& pre, const QString& ov, bool mode, int idx) override
    {
        // The two paths are filled in together in one pass, so a percent marker inside the first
        // path can't be mistaken for the place of the second.
        log(QStringLiteral("openDraw(%1,%2,%3,%4)").arg(pre, ov).arg(mode).arg(idx));
    }
    void closeDrawDialog() override { log("closeDraw"); }
    void showPhotoViewer(const QStringList& images, int idx) override { log(QStringLiteral("photo(%1,%2)").arg(images.size()).arg(idx)); }
    void openGuidePage(int which) override { log("guide", which); }
    bool sendMailToContact() override
    {
        // The call is logged whatever the answer, and mailTaken then decides whether the settings
        // hub is dismissed.
        log("mailContact");
        return mailTaken;
    }
    void sendMailToFriend() override { log("mailFriend"); }
    void onAddNoteWithCamera() override { log("cameraNote"); }
    // The only event that exists is "ev1", so any other id stands for one that has gone.
    bool eventExists(const QString& id) override { return id == "ev1"; }
    // Only note 8 counts as locked, which the recent-list cases use for a note that must not open.
    bool noteIsLocked(int noteIdx) override { return noteIdx == 8; }

    void log(const QString& what) { PlaceholderLog::add("main." + what); }
    void log(const QString& what, int v) { PlaceholderLog::add(QStringLiteral("main.%1(%2)").arg(what).arg(v)); }

    PlaceholderFolderPanel folder{false};
    PlaceholderNoteList list;
    PlaceholderRecentPanel recent;
    PlaceholderEditor editorView;
    PlaceholderSyncControl sync;
    bool editorOpen = false;
    bool mailTaken = true;
    bool portrait = false;
};

// The notice that asks for an automatic sync. In the cases that expect it, it comes last, after
// the panels have been refreshed.
const QString kPost = "main.post NOTI_PERFORMAUTOSYNC_EVENT";

} // namespace

TEST(MainRouter, FolderPanelCodes)
{
    struct Case { int code; int info; QStringList calls; };
    // With code 8, info is compared with the folder the list shows, which is 5 here: 5 leads to
    // showFolder(0), while 9 only reloads the list and calendar. Codes 0 and 1 close the editor
    // before anything else. Codes 2 and 99 do nothing.
    const Case cases[] = {
        {0, 7, {"main.closeEditor(0)", "main.showFolder(7)"}},
        {1, 7, {"main.closeEditor(0)", "main.lockedPasscode(7)"}},
        {3, 0, {"list.resetTheme()", "list.OnReloadFolderInfo(0)", "folder.refreshAllFoldeInfo()", "list.OnReloadList(0,0)",
                "list.refreshCalendar()"}},
        {4, 0, {"list.closeKeyboard()", "main.quickMemo"}},
        {7, 0, {"folder.refreshAllFoldeInfo()", "list.OnReloadList(0,0)", "list.refreshCalendar()"}},
        {8, 5, {"list.closeKeyboard()", "folder.refreshAllFoldeInfo()", "main.showFolder(0)"}},
        {8, 9, {"list.closeKeyboard()", "folder.refreshAllFoldeInfo()", "list.OnReloadList(0,0)", "list.refreshCalendar()"}},
        {11, 0, {"list.OnReloadList(0,1)"}},
        {13, 0, {"main.showSetup"}},
        {14, 1, {"list.showCalendar(1)"}},
        {14, 0, {"list.showCalendar(0)"}},
        {15, 0, {"sync.OnSync()"}},
        {16, 0, {"sync.syncStop()"}},
        {17, 0, {"list.OnAddNote()"}},
        {18, 0, {"main.cameraNote"}},
        {19, 2, {"list.performAddByLongBtn(2)"}},
        {20, 0, {"list.OnSearch()"}},
        {2, 0, {}}, {99, 0, {}},
    };
    for (const Case& c : cases) {
        // Building a new FakeMain also empties the log, so calls from the previous case can't leak
        // into this one.
        FakeMain m;
        MainRouter r(m);
        r.Response_FolderView(c.code, c.info);
        EXPECT_EQ(PlaceholderLog::calls(), c.calls) << "code " << c.code << " info " << c.info;
    }
}

TEST(MainRouter, FolderCode8ClosesTheEditorOnlyForANoteOfThatFolder)
{
    // The open note 40 lies in folder 9 or folder 3 while the code names folder 9, so the editor
    // must close in the first case and stay open in the second.
    for (int noteFolder : {9, 3}) {
        FakeMain m;
        m.editorOpen = true;
        m.editorView.loadNote(40, noteFolder, false, false);
        // Loading the note may itself be logged, so the log is emptied just before the call under
        // test.
        PlaceholderLog::clear();
        MainRouter(m).Response_FolderView(8, 9);
        EXPECT_EQ(PlaceholderLog::calls().contains("main.closeEditor(0)"), noteFolder == 9);
    }
}

TEST(MainRouter, ListCodes)
{
    struct Case { int code; int info; double info2; double info3; bool editorOpen; QStringList calls; };
    // For code 5, info is the folder and info2 the note: 40 is the open note, so the editor
    // closes, while 41 leaves it open. For code 4, info3 is passed on as the last argument when
    // info names a folder, as in (3, 7), but becomes 0 when info is -1. Codes 2, 8 and 12 do
    // nothing without an editor.
    const Case cases[] = {
        {0, 42, 1, 0, false, {"main.loadNote(42,1,0)"}},
        {0, 42, 0, 0, false, {"main.loadNote(42,0,0)"}},
        {2, 0, 0, 0, true, {"main.goBack(2)"}},
        {2, 0, 0, 0, false, {}},
        {3, 0, 0, 0, false, {"folder.refreshFoldeInfo(0)", "list.OnReloadFolderInfo(1)", "list.OnReloadList(0,0)",
                             "list.refreshCalendar()", kPost}},
        {4, 5, 1700000000, 1, false, {"main.initEditor", "editor.newNote(5,0,1700000000,1,1)"}},
        {4, -1, 0, 7, false, {"main.initEditor", "editor.newNote(-1,0,0,1,0)"}},
        {4, -1, 0, 2, false, {"main.initEditor", "editor.newNote(-1,0,0,1,0)"}},
        {4, 3, 0, 7, false, {"main.initEditor", "editor.newNote(3,0,0,1,7)"}},
        {5, 3, 40, 0, true, {"folder.refreshFoldeInfo(3)", "main.closeEditor(0)", kPost}},
        {5, 3, 41, 0, true, {"folder.refreshFoldeInfo(3)", kPost}},
        {6, 0, 0, 0, true, {"main.closeEditor(0)"}},
        {7, 0, 0, 0, false, {"main.changeToAllNoteFolder", kPost}},
        {8, 0, 0, 0, true, {"list.selectNoteWithIdx(40)"}},
        {8, 0, 0, 0, false, {}},
        {9, 1, 0, 0, false, {"main.setScrollEnabled(0)"}},
        {9, 0, 0, 0, false, {"main.setScrollEnabled(1)"}},
        {11, 6, 0, 0, false, {"folder.refreshFoldeInfo(6)"}},
        {12, 0, 0, 0, true, {"editor.listShown()"}},
        {12, 0, 0, 0, false, {}},
        {1, 0, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        FakeMain m;
        m.editorOpen = c.editorOpen;
        // An open editor holds note 40 of folder 5, the idx that the expected calls of codes 5 and
        // 8 refer to.
        if (c.editorOpen)
            m.editorView.loadNote(40, 5, false, false);
        PlaceholderLog::clear();
        MainRouter(m).Response_ListView(c.code, c.info, c.info2, c.info3);
        EXPECT_EQ(PlaceholderLog::calls(), c.calls) << "code " << c.code << " info " << c.info;
    }
}

TEST(MainRouter, ListDragGoesToTheFolderPanel)
{
    FakeMain m;
    MainRouter r(m);
    // A third argument of 3 resets the folder panel's drag state and answers true without asking
    // the panel about the position.
    EXPECT_TRUE(r.Response_ListViewDragInfo(4, 2, 3, 10, 20));
    EXPECT_EQ(PlaceholderLog::calls(), QStringList({"folder.resetFolderInfoForDragNote(2)"}));
    for (bool answer : {true, false}) {
        PlaceholderLog::clear();
        // For other values the position goes to the folder panel, and its answer must come back
        // unchanged; both answers are tried so that a fixed result would fail.
        m.folder.dragAnswer = answer;
        EXPECT_EQ(r.Response_ListViewDragInfo(4, 2, 1, 10.5, 20), answer);
        EXPECT_EQ(PlaceholderLog::calls(), QStringList({"folder.setDrag(4,2,1,10.5,20)"}));
    }
}

TEST(MainRouter, EditorCodes)
{
    struct Case { int code; int info; bool portrait; int answer; QStringList calls; };
    // Code 0 moves the page only in landscape; in portrait that call is missing. Codes 3 and 5
    // refresh a folder only when info is above 0, as with 4 and 6, and not for 0 or -1. Codes 6
    // and 7 return the list's neighbour of the note, so 10 gives 9 and 11, and 1 has no previous
    // note and gives -1. The rest return 0.
    const Case cases[] = {
        {0, 0, false, 0, {"main.setScrollEnabled(1)", "main.showNoteView(2,1)", "list.enableQuickNote(1)", "main.fadeIn(0)"}},
        {0, 0, true, 0, {"main.setScrollEnabled(1)", "list.enableQuickNote(1)", "main.fadeIn(0)"}},
        {1, 0, false, 0, {"main.showNoteView(3,1)", "main.fadeIn(1)", "list.enableQuickNote(0)", "main.setScrollEnabled(0)"}},
        {3, 4, false, 0, {"list.reloadCalendar()", "list.OnReloadList(0,1)", "main.post NOTI_REQALLNOTECOUNT_EVENT",
                          "folder.refreshFoldeInfo(4)"}},
        {3, -1, false, 0, {"list.reloadCalendar()", "list.OnReloadList(0,1)", "main.post NOTI_REQALLNOTECOUNT_EVENT"}},
        {3, 0, false, 0, {"list.reloadCalendar()", "list.OnReloadList(0,1)", "main.post NOTI_REQALLNOTECOUNT_EVENT"}},
        {4, 1, false, 0, {"main.closeEditor(1)"}},
        // A deleted note is counted out as a saved one is counted again.
        {5, 6, false, 0, {"list.reloadCalendar()", "list.OnReloadList(0,1)", "main.post NOTI_REQALLNOTECOUNT_EVENT",
                          "folder.refreshFoldeInfo(6)"}},
        {5, 0, false, 0, {"list.reloadCalendar()", "list.OnReloadList(0,1)", "main.post NOTI_REQALLNOTECOUNT_EVENT"}},
        {6, 10, false, 9, {"list.getPrevNoteIdxWithNoteIdx(10)"}},
        {6, 1, false, -1, {"list.getPrevNoteIdxWithNoteIdx(1)"}},
        {7, 10, false, 11, {"list.getNextNoteIdxWithNoteIdx(10)"}},
        {8, 12, false, 0, {"list.selectNoteWithIdx(12)"}},
        {9, 0, false, 0, {"main.goBack(1)"}},
        {10, 0, false, 0, {"list.resetSelectNote()"}},
        {12, 0, false, 0, {"main.setScrollEnabled(1)", "list.enableQuickNote(1)", "main.fadeIn(0)"}},
        {13, 0, false, 0, {"main.closeEditor(0)", "list.addEventFromNote()"}},
        {14, 0, false, 0, {"main.closeEditor(0)", "list.addReminderFromNote()"}},
        {15, 8, false, 0, {"folder.refreshFoldeInfo(8)"}},
        {2, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        FakeMain m;
        m.portrait = c.portrait;
        EXPECT_EQ(MainRouter(m).Response_TextEditor(c.code, c.info), c.answer) << "code " << c.code;
        EXPECT_EQ(PlaceholderLog::calls(), c.calls) << "code " << c.code << " info " << c.info;
    }
}

TEST(MainRouter, DrawingDashboardPasscodeSetupAndRecentCodes)
{
    // The entry points take different arguments, so each case holds a function that makes its own
    // call. Those using a note capture a copy of it, independent of the variables below.
    struct Case { std::function<void(MainRouter&)> send; bool editorOpen; QStringList calls; };
    Data_Note event, reminder, plain;
    // The note type decides where a tap in the recent list leads: type 2 to the event and type 7
    // to the reminder, both by the id in extratext3, and type 1 to the editor by idx.
    event.setIdx(5); event.setNoteType(2); event.setExtratext3("ev1");
    reminder.setIdx(6); reminder.setNoteType(7); reminder.setExtratext3("rem1");
    plain.setIdx(7); plain.setNoteType(1);
    Data_Note movedIntoLock = plain;   // listed while its old folder was open
    // Idx 8 is the one FakeMain reports as locked, so a tap on it reloads the recent list instead
    // of opening the note.
    movedIntoLock.setIdx(8);
    Data_Note missingEvent = event;
    // An id that eventExists denies, so the tap must lead to no call at all.
    missingEvent.setExtratext3("gone");
    // For handwriting, the last flag picks whether the path goes in as the first or the second
    // argument. A finished drawing with index -1 is added as new, while index 3 reloads that
    // attachment, in both cases before the dialog closes. An accepted passcode shows folder 4, but
    // with -1 or -2 only the passcode view is removed.
    const Case cases[] = {
        {[](MainRouter& r) { r.Response_ShowHandWriting(1, "d.jpg", 2, false); }, true, {"main.openDraw(d.jpg,,0,2)"}},
        {[](MainRouter& r) { r.Response_ShowHandWriting(1, "/p/o.jpg", 2, true); }, true, {"main.openDraw(,/p/o.jpg,1,2)"}},
        {[](MainRouter& r) { r.Response_ShowHandWriting(0, "/p/o.jpg", -1, true); }, true, {"main.openDraw(,/p/o.jpg,0,-1)"}},
        {[](MainRouter& r) { r.Response_ShowHandWriting(2, "x", 0, false); }, true, {}},
        {[](MainRouter& r) { r.Response_DrawDlg(1, "new.jpg", -1); }, true, {"editor.addAttachDraw(new.jpg)", "main.closeDraw"}},
        {[](MainRouter& r) { r.Response_DrawDlg(1, "d.jpg", 3); }, true, {"editor.reloadDrawAttach(3)", "main.closeDraw"}},
        {[](MainRouter& r) { r.Response_DrawDlg(0, "", 3); }, true, {"main.closeDraw"}},
        {[](MainRouter& r) { r.Response_DrawDlg(2, "", 3); }, true, {}},
        {[](MainRouter& r) { r.Response_PhotoViewer({"a", "b"}, 1); }, false, {"main.photo(2,1)"}},
        {[](MainRouter& r) { r.Response_DashBoard(1, 0); }, false, {"folder.refreshFoldeInfo(0)", "list.OnReloadList(0,0)", kPost}},
        {[](MainRouter& r) { r.Response_DashBoard(0, 0); }, false, {"main.closeDashboard"}},
        {[](MainRouter& r) { r.Response_PasscodeView(1, 4, "1234"); }, false, {"main.showFolder(4)", "main.removePasscode"}},
        {[](MainRouter& r) { r.Response_PasscodeView(1, -2, "1234"); }, false, {"main.removePasscode"}},
        {[](MainRouter& r) { r.Response_PasscodeView(1, -1, "1234"); }, false, {"main.removePasscode"}},
        {[](MainRouter& r) { r.Response_PasscodeView(0, 4, ""); }, false, {"folder.resetSelected()", "main.removePasscode"}},
        {[](MainRouter& r) { r.Response_SetupDlg(0); }, false, {"main.dismissSetup(1)", "folder.refreshAllFoldeInfo()", "folder.setSyncButton()"}},
        {[](MainRouter& r) { r.Response_SetupDlg(1); }, false, {"main.dismissSetup(0)", "main.guide(1)"}},
        {[](MainRouter& r) { r.Response_SetupDlg(3); }, false, {"main.dismissSetup(0)", "main.guide(3)"}},
        {[](MainRouter& r) { r.Response_SetupDlg(4); }, false, {"main.mailContact", "main.dismissSetup(0)"}},
        {[](MainRouter& r) { r.Response_SetupDlg(5); }, false, {"main.mailFriend"}},
        {[](MainRouter& r) { r.Response_SetupDlg(2); }, false, {}},
        {[event](MainRouter& r) { r.Response_RecentView(1, event, QRect(1, 2, 3, 4)); }, false, {"list.showEvent(ev1)"}},
        {[missingEvent](MainRouter& r) { r.Response_RecentView(1, missingEvent, QRect()); }, false, {}},
        {[reminder](MainRouter& r) { r.Response_RecentView(1, reminder, QRect()); }, false, {"list.showReminder(rem1)"}},
        {[plain](MainRouter& r) { r.Response_RecentView(1, plain, QRect()); }, false, {"main.loadNote(7,0,1)"}},
        {[plain](MainRouter& r) { r.Response_RecentView(0, plain, QRect()); }, false, {}},
        {[movedIntoLock](MainRouter& r) { r.Response_RecentView(1, movedIntoLock, QRect()); }, false, {"recent.OnReload()"}},
    };
    // These cases carry no code to print, so a failure is named by its position in the table.
    int i = 0;
    for (const Case& c : cases) {
        FakeMain m;
        m.editorOpen = c.editorOpen;
        // Emptied after FakeMain is built and before the router exists, so that only what the
        // router does is compared.
        PlaceholderLog::clear();
        MainRouter r(m);
        c.send(r);
        EXPECT_EQ(PlaceholderLog::calls(), c.calls) << "case " << i;
        ++i;
    }
}

// A support mail no mail program took keeps the settings hub open under the
// message that says where the mail went.
TEST(MainRouter, TheHubStaysWhenNoMailProgramTookTheSupportMail)
{
    FakeMain m;
    // The table above covers the taken mail, where dismissSetup(0) follows. Here the answer is
    // false and the log must end after the mail call.
    m.mailTaken = false;
    PlaceholderLog::clear();
    MainRouter r(m);
    r.Response_SetupDlg(4);
    EXPECT_EQ(PlaceholderLog::calls(), QStringList{"main.mailContact"});
}
