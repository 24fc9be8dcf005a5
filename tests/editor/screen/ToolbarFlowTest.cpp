// The editor's tool bar, menus, kinds, tags and share on a fixture store; and
// pictures of the tool bar on a light and a dark paper, the tag row, the
// theme popover and the kind menus.

#include "StoreTestSupport.h"
#include "tests/support/editorstandins/EditorStandIns.h"
#include "Eventually.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/tags/MockSearchDataSource.h"
#include "editor/tags/TagSuggestions.h"
#include "editor/screen/ToolbarLook.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagListPanel.h"
#include "editor/tags/TagRules.h"
#include "platform/core/DataHome.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTextEdit>
#include <QTest>
#include <QListWidget>
#include "platform/core/Strings.h"

namespace {

// Keeps a record of what the editor reports, so a test can check which codes came, with which
// values and in which order.
class Host : public EditorHost {
public:
    // Both lists grow in the same call, which lets withCode pair them by index. The answer is -1
    // for PreviousIdx and NextIdx and 0 for other codes, so this host offers no neighbouring note
    // to step to.
    int responseTextEditor(int code, int info) override
    {
        codes << code;
        infos << info;
        return code == EditorCode::PreviousIdx || code == EditorCode::NextIdx ? -1 : 0;
    }
    // Filters the record by code and keeps the order of arrival, so a test can compare a whole
    // sequence, such as the two FolderMoved reports of one move.
    QList<std::pair<int, int>> withCode(int code) const
    {
        QList<std::pair<int, int>> out;
        for (int i = 0; i < codes.size(); ++i)
            if (codes[i] == code)
                out << std::pair{codes[i], infos[i]};
        return out;
    }
    QList<int> codes, infos;
};

// Replaces the folder chooser and the share screen: both answer before they return, so a test sets
// the answer first and then triggers the action.
class Companions : public StandInCompanions {
public:
    // The first value given to answer tells whether the choice differs from the marked folder:
    // marked 3 and chosen 3 answers (0, 3), marked 3 and chosen 5 answers (1, 5). No popover is
    // made, hence the null result.
    Popover* chooseFolder(QWidget*, const QRect&, int selectedIdx, std::function<void(int, int)> answer) override
    {
        asked = selectedIdx;
        answer(chosen == selectedIdx ? 0 : 1, chosen);
        return nullptr;
    }
    // Stores its input before calling done, so the test can read shared and lastShare whatever the
    // editor does on completion.
    void share(QWidget*, int choice, const ShareContent& note, std::function<void()> done) override
    {
        shared << choice;
        lastShare = note;
        done();
    }
    int chosen = 0;
    // Starts at a value no test uses as a folder index, so finding -2 later proves that
    // chooseFolder was not called.
    int asked = -2;
    QList<int> shared;
    ShareContent lastShare;
};

// Builds a fresh store, window and editor for each test. The order in SetUp matters: the store and
// the globals must be ready before the editor is constructed, and TearDown takes things apart the
// other way round.
class ToolbarFlowTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        // A failed ASSERT here leaves SetUp, and GoogleTest then skips the test body, so no test
        // runs with a null editor.
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        gSettings.animateTransitions = false;
        toolkit = std::make_unique<Function>();
        // gFunction is a bare pointer to the object that toolkit owns. TearDown clears it before
        // freeing the object, so the global never points at freed memory.
        gFunction = toolkit.get();
        // These two are globals and outlive a single test. They are reset here so that a note
        // opened by an earlier test does not count as the one being edited.
        editingNoteIdx = -1;
        noteDataChanged = false;
        window = std::make_unique<QWidget>();
        // The geometry checks rest on this size: the settings button is expected at y = 1020 - 58,
        // and the kind button ends at x = 757, 27 pixels short of the right edge.
        window->resize(784, 1020);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, QColor(216, 216, 216));
        window->setPalette(pal);
        window->setAutoFillBackground(true);
        // The fixture holds a plain pointer and does not delete the editor itself. The window is
        // passed as its parent and takes the editor with it when it is reset.
        editor = new TextEditor(&host, window.get(), &companions);
        // The first callback ignores the note it is given and the second service is left empty.
        editor->session().setServices({[](Data_Note&) {}, {}});
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, so the widgets are destroyed while gFunction, the toolkit object
        // and the store are still there for them to use.
        window.reset();
        gFunction = nullptr;
        toolkit.reset();
        StoreTest::TearDown();
    }
    // Only the title, the filter and the paper vary between tests. The filter decides which rows
    // of the add menu are enabled; the default 0x1111 has one bit set in each of its four hex
    // digits.
    int addFolder(const QString& title, int filter = 0x1111, int bg = 0)
    {
        return gDBAccess->insertFolderWithTitle(title, {}, {}, 0, 0, false, 0, 16, bg, 1, 0, 0, true, 0, 0, filter);
    }
    // Writes straight to the store, without the editor. If the insert fails, the test is marked as
    // failed but goes on, and the caller gets -1 as the index.
    int addNote(int kind, int folder, const QString& title, const QString& text, int bg = 0, int priority = 0)
    {
        Data_Note n;
        n.setNoteType(kind);
        n.setFolderidx(folder);
        n.setTitle(title);
        n.setBgidx(bg);
        n.setPriority(priority);
        // One fixed time for every note, so neither the results nor the pictures depend on when
        // the test runs.
        n.setRegdate(1781000000.0);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        EXPECT_TRUE(stored);
        return stored ? stored->idx() : -1;
    }
    // Reads the note back from the store, while memoData() shows the editor's own copy. Comparing
    // the two tells a change on screen from a saved one. The tests dereference the result
    // directly, so the index must exist.
    std::optional<Data_Note> stored(int idx) { return gDBAccess->getNoteWithIdx(idx); }
    // Handling one event can post another, hence several passes. It does not wait for timers or
    // for work still running; for those the tests use ASSERT_EVENTUALLY.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Gives null when there is no popover, when it is hidden, or when its content is of another
    // type, so one ASSERT_TRUE covers all three. Content inside a NavController is unwrapped to
    // its top page first.
    template <class T> T* popoverContent()
    {
        Popover* p = editor->popover();
        if (!p || !p->isVisible())
            return nullptr;
        if (auto* nav = qobject_cast<NavController*>(p->content()))
            return qobject_cast<T*>(nav->top());
        return qobject_cast<T*>(p->content());
    }
    // Pending layout and paint events run before the window is grabbed. A failed save ends only
    // this helper: the calling test is marked as failed but continues.
    void snap(const QString& name)
    {
        settle();
        ASSERT_TRUE(window->grab().save(testOutputDir("editor") + "/" + name));
    }

    std::unique_ptr<Function> toolkit;
    // Host, companions and alerts are declared before the window. Members are destroyed in reverse
    // order, so the editor could not outlive the objects whose addresses it holds even without
    // TearDown.
    Host host;
    Companions companions;
    // Catches the alerts the editor raises. A test reads the last one and answers it by button
    // index, so nothing waits for a person.
    ScriptedAlerts alerts;
    std::unique_ptr<QWidget> window;
    TextEditor* editor = nullptr;
};

} // namespace

TEST_F(ToolbarFlowTest, PriorityButtonCyclesAndALockedNoteRefuses)
{
    // Starts at priority 5 to check the wrap: the first click gives 0 and the second gives 1.
    const int idx = addNote(0, 0, "Plan", "text", 0, 5);
    editor->loadNote(idx, 0, false, false);
    // Waits until no save is in progress before touching the note. The end of a save may arrive
    // with a later event, so a single check would be too early.
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->priorityButton()->click();
    EXPECT_EQ(editor->memoData()->priority(), 0);
    editor->priorityButton()->click();
    EXPECT_EQ(editor->memoData()->priority(), 1);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(stored(idx)->priority(), 1);

    // A stored 9 is not counted up to 10: one step brings it to 1, back into the range the button
    // cycles through.
    const int odd = addNote(0, 0, "Odd", "text", 0, 9);
    editor->loadNote(odd, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->OnPriority();
    EXPECT_EQ(editor->memoData()->priority(), 1);

    // The priority is 1 at this point, so an accepted step would show as another value. The same
    // number afterwards means that the lock held.
    editor->OnEditLock();
    editor->OnPriority();
    EXPECT_EQ(editor->memoData()->priority(), 1);   // locked: unchanged
    // Had the chooser opened, it would have written the note's folder, 0, over this marker.
    companions.asked = -2;
    editor->OnFolder();
    EXPECT_EQ(companions.asked, -2);                // the chooser does not open
}

TEST_F(ToolbarFlowTest, MovingANoteReportsOldThenNewFolder)
{
    const int a = addFolder("Home");
    const int b = addFolder("Work");
    const int idx = addNote(0, a, "Move me", "text");
    editor->loadNote(idx, a, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    companions.chosen = b;
    editor->folderButton()->click();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(companions.asked, a);
    // One move sends the same code twice, first with the folder left and then with the folder
    // entered, so a host can refresh both lists. The order is part of the check.
    EXPECT_EQ(host.withCode(EditorCode::FolderMoved),
              (QList<std::pair<int, int>>{{EditorCode::FolderMoved, a}, {EditorCode::FolderMoved, b}}));
    EXPECT_EQ(stored(idx)->folderidx(), b);
    EXPECT_EQ(editor->folderButton()->text(), "Work");

    host.codes.clear();
    // The note is already in b, so the chooser answers (0, b), which the editor must take as no
    // change.
    companions.chosen = b;   // the marked folder again: nothing moves
    editor->OnFolder();
    EXPECT_TRUE(host.withCode(EditorCode::FolderMoved).isEmpty());
}

TEST_F(ToolbarFlowTest, KindChangesAtOnceForPlainNotesAndAsksOtherwise)
{
    const int plain = addNote(0, 0, "Plain", "text");
    editor->loadNote(plain, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    // Answer 1 of the note settings menu opens the kind menu, whose type number is 17. That number
    // goes back with each answer and tells the editor which menu was used.
    editor->Response_NoteSettingMenuCtrl(1);
    auto* menu = popoverContent<PopupMenuCtrl>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->menuType(), 17);
    EXPECT_TRUE(menu->button(0)->isSelected());
    EXPECT_FALSE(menu->button(4)->isEnabled());      // reminder and event never
    EXPECT_FALSE(menu->button(5)->isEnabled());
    editor->Response_PopupMenuCtrl(17, 0);           // the note row for a plain note
    EXPECT_EQ(editor->memoData()->notetype(), 0);
    EXPECT_TRUE(alerts.isEmpty());
    // The row number is not the kind number: row 3 stands for kind 1, and row 0 for kind 0.
    editor->kindMenuAnswer(17, 3);                   // to-do, at once
    EXPECT_EQ(editor->memoData()->notetype(), 1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(editor->infoPanel());
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(stored(plain)->notetype(), 1);

    // Kind 4 has content of its own beyond a plain note, so leaving it needs a confirmation,
    // unlike the change above.
    const int diary = addNote(4, 0, "Diary", "text");
    editor->loadNote(diary, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->kindMenuAnswer(17, 3);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, LocalizedString("38_03"));
    EXPECT_EQ(alerts.last().destructiveIndex, 0);
    // While the alert is open the wanted kind waits in selectedTypeIdx and the note keeps its old
    // one. Button 1 resets the waiting value to 0; button 0 applies it.
    EXPECT_EQ(editor->selectedTypeIdx(), 1);
    alerts.answer(1);                                // the other button forgets it
    EXPECT_EQ(editor->memoData()->notetype(), 4);
    EXPECT_EQ(editor->selectedTypeIdx(), 0);
    editor->kindMenuAnswer(17, 3);
    alerts.answer(0);
    EXPECT_EQ(editor->memoData()->notetype(), 1);
}

TEST_F(ToolbarFlowTest, AddMenuRowsFollowTheFolderAndAnswersStartNotes)
{
    // 0x1011 is the default filter without 0x0100. Row 1 of the menu is therefore disabled, while
    // rows 0 and 3 stay enabled.
    const int folder = addFolder("Plain notes", 0x1011);   // notes, to-dos, a calendar bit without access
    const int idx = addNote(0, folder, "Shown", "text");
    editor->loadNote(idx, folder, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->OnAddLongTap();
    settle();
    auto* menu = popoverContent<PopupMenuCtrl>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->menuType(), 11);
    EXPECT_TRUE(menu->button(0)->isEnabled());
    EXPECT_FALSE(menu->button(1)->isEnabled());
    EXPECT_TRUE(menu->button(3)->isEnabled());
    EXPECT_FALSE(menu->button(5)->isEnabled());       // events without calendar access
    // The add button stays disabled while its menu is open and is freed by the answer, so a second
    // menu cannot be opened over the first.
    EXPECT_FALSE(editor->button("add")->isEnabled());
    // The answer is fed in directly, so the disabled state of row 5 does not stop it. The editor
    // passes the event on to the host as AddEvent instead of starting a note itself.
    editor->Response_PopupMenuCtrl(11, 5);
    EXPECT_TRUE(editor->button("add")->isEnabled());
    EXPECT_EQ(host.codes.last(), EditorCode::AddEvent);

    // Row 3 means kind 1 here as well as in menu 17. The new note takes the folder of the note
    // that was shown.
    editor->kindMenuAnswer(11, 3);                    // a new to-do in the folder
    EXPECT_FALSE(editor->session().isEditMode);
    EXPECT_EQ(editor->memoData()->notetype(), 1);
    EXPECT_EQ(editor->memoData()->folderidx(), folder);
}

TEST_F(ToolbarFlowTest, PaperAndFontAnswers)
{
    const int idx = addNote(0, 0, "Paper", "text", 18);
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(editor->memoData()->bgidx(), 0);        // 18 is shown as 0
    editor->Response_NoteSettingMenuCtrl(3);
    ASSERT_TRUE(editor->popover());
    // The first value is the paper and -1 leaves a part as it is: this call sets paper 9, and the
    // next one changes the font without losing that paper.
    editor->Response_ChangeTheme(9, -1, -1, 0);
    editor->Response_ChangeTheme(-1, 200, 9, 0);
    EXPECT_EQ(editor->memoData()->bgidx(), 9);
    EXPECT_EQ(editor->memoData()->fontidx(), 200);    // kept as chosen; shown clamped
    // The out-of-range pair (200, 9) draws with the same font as (0, 16). The note still keeps
    // index 200, so clamping belongs to drawing and must not be written back.
    EXPECT_EQ(ToolbarLook::noteFont(200, 9), ToolbarLook::noteFont(0, 16));
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(stored(idx)->bgidx(), 9);
}

TEST_F(ToolbarFlowTest, InfoPanelAnswers)
{
    const int idx = addNote(1, 0, "To-do", "text");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    ASSERT_TRUE(editor->infoPanel());
    editor->Response_TempleteInfo(0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_TRUE(host.codes.contains(EditorCode::SavedInFolder));
    editor->Response_TempleteInfo(3);                 // options removed: a plain note, saved
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(editor->memoData()->notetype(), 0);
    EXPECT_FALSE(editor->infoPanel());
    // There was no doneEdit after the answer, so a plain kind in the store shows that removing the
    // options saves by itself.
    EXPECT_EQ(stored(idx)->notetype(), 0);
}

TEST_F(ToolbarFlowTest, TagsAreSavedReadBackAndNotRewrittenUnchanged)
{
    const int idx = addNote(0, 0, "Tagged", "text");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_FALSE(editor->tagRowShown());              // no tags: the row is scrolled away
    // One string is split at the commas, each part is trimmed, and a repeat that differs only in
    // case is dropped: "Work, 여행 ,work" leaves "Work" and "여행", in the spelling that came first.
    editor->addTag("Work, 여행 ,work");
    editor->tagField()->lineEdit()->setText("50%");   // left typed when editing ends
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(TagRules::namesOf(gDBAccess->getTagStrByNoteIdx(idx)), (QStringList{"Work", "여행", "50%"}));

    // Loading another note in between makes the editor drop the first one's tags, so the tokens
    // checked below must have come from the store.
    editor->loadNote(addNote(0, 0, "Other", "x"), 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(editor->tagField()->tokens(), (QStringList{"Work", "여행", "50%"}));
    EXPECT_TRUE(editor->tagRowShown());
    EXPECT_FALSE(editor->isUpdateTag());
    // Filling the field from the store must not count as an edit, or merely opening a tagged note
    // would cause a save.
    EXPECT_FALSE(editor->session().prepareSave(false)) << "nothing left to save";

    editor->tagField()->removeToken(0);
    EXPECT_TRUE(editor->isUpdateTag());
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(TagRules::namesOf(gDBAccess->getTagStrByNoteIdx(idx)), (QStringList{"여행", "50%"}));
}

// The tag line suggests names while a tag is typed: the completer on the
// field and the status under it; clearing the word hides the status.
TEST_F(ToolbarFlowTest, TheTagLineSuggestsWhileATagIsTyped)
{
    const int idx = addNote(0, 0, "Tagged", "text");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    QLineEdit* line = editor->tagField()->lineEdit();
    // The suggestions object is a child of the line edit, which is how it can be found here
    // without an accessor on the editor.
    auto* suggestions = line->findChild<TagSuggestions*>();
    ASSERT_NE(suggestions, nullptr);
    EXPECT_EQ(line->completer(), suggestions->completer());
    // Keys are sent one at a time, as when typing, instead of setting the text. No tag exists in
    // this store, so "Wo" finds nothing and the status for an empty result appears.
    QTest::keyClicks(line, "Wo");
    EXPECT_EQ(suggestions->statusText(), MockSearchDataSource::titleForEmpty());
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_TRUE(suggestions->statusText().isEmpty());
}

TEST_F(ToolbarFlowTest, TagListPanelAddsTheChosenTag)
{
    addNote(0, 0, "Seed", "x");
    const int seeded = addNote(0, 0, "Seeded", "x");
    {
        std::optional<Data_Note> n = stored(seeded);
        // The stored form has a leading part before the bar, while the panel lists only the name
        // after it. Writing it directly to the store shows that the panel reads tags of other
        // notes, not just those in the field.
        n->setTags("00000|garden");
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
    }
    const int idx = addNote(0, 0, "Plain", "x");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->OnTagList();
    ASSERT_TRUE(editor->tagListView());
    auto* list = editor->tagListView();
    EXPECT_EQ(list->pos(), QPoint(10, 140));
    // A missing tag gives -1, and the ASSERT_GE below then stops the test before choose() is
    // called with a bad row.
    const int row = list->list()->findItems("garden", Qt::MatchExactly).isEmpty()
                        ? -1
                        : list->list()->row(list->list()->findItems("garden", Qt::MatchExactly).first());
    ASSERT_GE(row, 0);
    // Choosing a tag also closes the panel, so list must not be used after this call.
    list->choose(row);
    EXPECT_FALSE(editor->tagListView());
    EXPECT_EQ(editor->tagField()->tokens(), QStringList{"garden"});
}

TEST_F(ToolbarFlowTest, NewNoteKindButtonAndItsMenu)
{
    const int folder = addFolder("Mixed", 0x1111);
    editor->newNote(folder, false, std::nullopt, true, 0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    ASSERT_TRUE(editor->kindButton()->isVisible());
    EXPECT_EQ(editor->kindButton()->geometry(), QRect(648, 110, 109, 30));
    editor->OnChangeTypeForNewNote();
    auto* menu = popoverContent<PopupMenuCtrl>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->menuType(), 18);
    // Menu 18 has its own row order: row 1 gives kind 4. Once a kind is chosen the button has done
    // its work and hides, and the info panel takes over.
    editor->Response_PopupMenuCtrl(18, 1);            // a diary entry
    EXPECT_EQ(editor->memoData()->notetype(), 4);
    EXPECT_FALSE(editor->kindButton()->isVisible());
    EXPECT_TRUE(editor->infoPanel());

    // A pass-through fades it only after the keyboard settled.
    editor->newNote(folder, false, std::nullopt, true, 0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    ASSERT_TRUE(editor->kindButton()->isVisible());
    // The event is sent directly to the text edit, so the check does not depend on which widget
    // has the focus.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(static_cast<SingleViewBody*>(editor->body())->textEdit(), &key);
    EXPECT_TRUE(editor->kindButton()->isVisible());
    // The key is sent again on each retry below, through the comma operator. A key that arrives
    // before the timer has fired leaves the button visible, so sending it just once could miss the
    // moment.
    editor->keyboardDidShow();
    // The permission comes by a timer 0.1 s later: a busy machine may run it late.
    ASSERT_EVENTUALLY((QCoreApplication::sendEvent(static_cast<SingleViewBody*>(editor->body())->textEdit(), &key),
                       !editor->kindButton()->isVisible()));
}

TEST_F(ToolbarFlowTest, ShareHandsTheBodyToTheCompanion)
{
    const int idx = addNote(0, 0, "Share me", "a <b> & c");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->OnShare();
    ASSERT_EQ(alerts.count(), 1);
    // The editor asks first and shares only after the answer. Button 0 reaches the companion as
    // choice 0.
    alerts.answer(0);
    settle();
    EXPECT_EQ(companions.shared, QList<int>{0});
    EXPECT_EQ(companions.lastShare.title, "Share me");
    // The body is handed over as typed, with no escaping. Turning it into HTML is the task of
    // MailBuilder, and doing it here too would escape the text twice.
    EXPECT_EQ(companions.lastShare.body.text, "a <b> & c");
}

// The pictures are saved for a person to look at and are not compared with stored ones. Only the
// few size and position checks can fail on looks.
TEST_F(ToolbarFlowTest, Pictures)
{
    const int folder = addFolder("Travel");
    addNote(0, folder, "Seed", "x");
    const QString text = "Packing list for the weekend\nBoots, rain jacket, charger.\n여행 준비물";
    const int light = addNote(0, folder, "Weekend trip", text, 0, 3);
    editor->loadNote(light, folder, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    for (const char* t : {"travel", "여행", "Work", "family", "2026"})
        editor->addTag(QString::fromUtf8(t));
    // Five tags can change the height of the tag row, so the layout is recomputed before the
    // picture and the height check.
    editor->resizeScrollView();
    snap("toolbar_light_paper.png");
    EXPECT_EQ(editor->tagField()->tokens().size(), 5);
    EXPECT_GE(editor->tagHeight(), 38);
    // The button is placed from the bottom edge: 1020 - 58 = 962 for its top, and with a height of
    // 50 it ends 8 pixels above the window's lower edge.
    EXPECT_EQ(editor->button("settings")->geometry(), QRect(272, 1020 - 58, 60, 50));
    snap("tag_field_five_tags.png");
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());

    const int dark = addNote(0, folder, "Night notes", "Dark paper, white buttons.\nSecond line.", 9, 5);
    editor->loadNote(dark, folder, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    editor->addTag("night");
    snap("toolbar_dark_paper.png");

    editor->OnChangeTheme(0);
    ASSERT_TRUE(editor->popover());
    snap("theme_popover.png");
    // Each popover is closed and its events are run before the next step, or it would appear in
    // the following picture and popoverContent could find the wrong one.
    editor->popover()->dismiss();
    settle();

    editor->Response_NoteSettingMenuCtrl(1);
    ASSERT_TRUE(popoverContent<PopupMenuCtrl>());
    snap("kind_menu.png");
    editor->popover()->dismiss();
    settle();

    editor->OnAddLongTap();
    settle();
    ASSERT_TRUE(popoverContent<PopupMenuCtrl>());
    snap("add_menu.png");
    editor->popover()->dismiss();
    settle();

    editor->newNote(folder, false, std::nullopt, true, 0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    snap("new_note_kind_button.png");
}
