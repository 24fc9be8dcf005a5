// A save into a built-in folder (All notes, No folder, Today) that follows
// its notes' look (theme type 0): the store's writer leaves the settings
// block alone (a setting the UI thread changes while the save is out stays
// as the UI thread set it), and the look reaches the folder's settings when
// the answer is taken back on the UI thread.

#include "StoreTestSupport.h"

#include "editor/content/NoteEditSession.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreStartup.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class PlainFields : public NoteEditFields {
public:
    NoteContent::Body body;
    QString title;
    NoteContent::Body bodyContent() const override { return body; }
    void setBodyContent(const NoteContent::Body& b) override { body = b; }
    bool bodyHasText() const override { return body.hasText(); }
    bool bodyIsModified() const override { return true; }
    QString titleFieldText() const override { return title; }
    void setTitleFieldText(const QString& t) override { title = t; }
};

// Every settings variable of a and b that differs, by name.
QStringList differences(const SettingsBlock& a, const SettingsBlock& b)
{
    QStringList out;
#define VQ_COMPARE_SETTING(type, key) \
    if (!(a.key == b.key))            \
        out << QStringLiteral(#key);
    VQ_SETTINGS_KEYS(VQ_COMPARE_SETTING)
#undef VQ_COMPARE_SETTING
    return out;
}

struct Look {
    int font, bg, size;
};

Look allNotesLook() { return {gSettings.OPT_DEFAULTFONTIDX, gSettings.OPT_DEFAULTBGIDX, gSettings.OPT_DEFAULTFONTSIZE}; }
Look todayLook()
{
    return {gSettings.OPT_TODAYDEFAULTFONTIDX, gSettings.OPT_TODAYDEFAULTBGIDX, gSettings.OPT_TODAYDEFAULTFONTSIZE};
}

} // namespace

class BuiltInFolderLookTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        gSettings.OPT_DEFAULTFOLDERTHEMETYPE = 0;
        gSettings.OPT_TODAYDEFAULTFOLDERTHEMETYPE = 0;
        gSettings.OPT_DEFAULTFONTIDX = 1;
        gSettings.OPT_DEFAULTBGIDX = 2;
        gSettings.OPT_DEFAULTFONTSIZE = 16;
        gSettings.OPT_TODAYDEFAULTFONTIDX = 4;
        gSettings.OPT_TODAYDEFAULTBGIDX = 5;
        gSettings.OPT_TODAYDEFAULTFONTSIZE = 18;
    }
};

TEST_F(BuiltInFolderLookTest, TheWriterLeavesTheSettingsAloneAndTheLookFollowsOnTheUiThread)
{
    struct Case {
        int folder;
        bool todayLook;   // else the all-notes look
    };
    const Case cases[] = {{0, false}, {-1, false}, {-2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << c.folder);
        const Look allBefore = allNotesLook();
        const Look todayBefore = todayLook();

        PlainFields fields;
        NoteEditSession session(fields);
        session.setServices({[](Data_Note&) {}, {}});
        session.setFolderIdx(c.folder);
        ASSERT_TRUE(session.folderData());
        ASSERT_EQ(session.folderData()->idx(), c.folder);
        ASSERT_EQ(session.folderData()->themetype(), 0);
        Data_Note note;
        note.setFolderidx(c.folder);
        note.setFontidx(7);
        note.setBgidx(9);
        note.setFontsize(22);
        session.startNewNote(note);
        fields.body.text = QStringLiteral("Shopping\nmilk");
        std::optional<NoteEditSession::PreparedSave> save = session.prepareSave(false);
        ASSERT_TRUE(save.has_value());

        // The UI thread changes view settings while the save is out.
        gSettings.OPT_LISTORDER = 3;
        gSettings.OPT_LISTORDER2 = 1;
        gSettings.OPT_CALFILTER = 0x11;
        gSettings.OPT_TODAYLISTORDER = 2;
        gSettings.OPT_TODAYCALFILTER = 0x101;
        const SettingsBlock whileOut = gSettings;
        bool written = false;
        std::thread writer([&] { written = NoteEditSession::writeSave(*gDBAccess, *save); });
        writer.join();
        ASSERT_TRUE(written);
        EXPECT_EQ(differences(whileOut, gSettings), QStringList());

        EXPECT_EQ(session.finishSave(*save, true), NoteEditSession::SaveResult::Saved);
        const Look expected{7, 9, 22};
        const Look all = allNotesLook();
        const Look today = todayLook();
        const Look wantAll = c.todayLook ? allBefore : expected;
        const Look wantToday = c.todayLook ? expected : todayBefore;
        EXPECT_EQ(all.font, wantAll.font);
        EXPECT_EQ(all.bg, wantAll.bg);
        EXPECT_EQ(all.size, wantAll.size);
        EXPECT_EQ(today.font, wantToday.font);
        EXPECT_EQ(today.bg, wantToday.bg);
        EXPECT_EQ(today.size, wantToday.size);
        // The settings the UI thread set while the save was out stand.
        EXPECT_EQ(gSettings.OPT_LISTORDER, 3);
        EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, 0x101);
        EXPECT_EQ(session.folderData()->fontidx(), 7);
        EXPECT_EQ(session.folderData()->bgidx(), 9);
    }
}
