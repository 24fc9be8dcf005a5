// A call that makes or changes a notebook, a note or a tag loses its
// connection before the request went out, before its answer or in the middle
// of it, the network back at once or down: the run says it failed or has
// linked what the call made, and the next runs leave the thing once on the
// service and once here, the note in its notebook with its tags.
#include "TwoStores.h"

#include "LostCalls.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"

#include <gtest/gtest.h>

#include <set>

namespace {

enum class ServiceCall { NewNotebook, NewNote, EditedNote, RenamedNotebook, NewTag, RenamedTag };

struct ServiceCallRow {
    const char* name;
    ServiceCall call;
};

void PrintTo(const ServiceCallRow& row, std::ostream* os) { *os << row.name; }

constexpr ServiceCallRow kServiceCalls[] = {
    {"createNotebook", ServiceCall::NewNotebook},  {"createNote", ServiceCall::NewNote},
    {"updateNote", ServiceCall::EditedNote},       {"updateNotebook", ServiceCall::RenamedNotebook},
    {"createTag", ServiceCall::NewTag},            {"updateTag", ServiceCall::RenamedTag},
};

using Row = std::tuple<ServiceCallRow, LostCallPlace>;

// The start of a call's message: the strict binary protocol's version and
// type, then the name with its length.
QByteArray callMark(const char* name)
{
    const QByteArray n(name);
    QByteArray mark("\x80\x01\x00\x01", 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        mark.append(char((n.size() >> shift) & 0xff));
    return mark + n;
}

// What the store and the service hold once the change is through.
struct Expected {
    std::string folder;              // the notebook's folder
    std::string gone;                // a folder or tag name no side holds any more
    std::string title;               // the note the change is about
    std::string body;
    std::set<std::string> noteTags;  // that note's tags
    std::set<std::string> allTags;   // every tag, once on each side
};

Expected expected(ServiceCall call)
{
    Expected e{"Work", "", "Plan", "Plan first", {"garden"}, {"garden"}};
    switch (call) {
    case ServiceCall::NewNotebook:
        e.folder = "Garden";
        e.title = "Plant tulip bulbs";
        e.body = "Plant tulip bulbs in October";
        e.noteTags = {};
        break;
    case ServiceCall::NewNote:
        e.title = "Plant tulip bulbs";
        e.body = "Plant tulip bulbs in October";
        e.noteTags = {};
        break;
    case ServiceCall::EditedNote:
        e.body = "Plan second";
        break;
    case ServiceCall::RenamedNotebook:
        e.folder = "Shed";
        e.gone = "Work";
        break;
    case ServiceCall::NewTag:
        e.title = "Plant tulip bulbs";
        e.body = "Plant tulip bulbs in October";
        e.noteTags = {"spring"};
        e.allTags = {"garden", "spring"};
        break;
    case ServiceCall::RenamedTag:
        e.gone = "garden";
        e.noteTags = {"yard"};
        e.allTags = {"yard"};
        break;
    }
    return e;
}

class LostCallTest : public TwoStores, public ::testing::WithParamInterface<Row> {
protected:
    LostCallTest() { throughRelay = true; }

    // "Work" with "Plan" (tagged "garden") in step with the service, then
    // the change the cut run sends: the call's mark and what its message
    // carries.
    std::pair<QByteArray, QByteArray> prepare(ServiceCall call)
    {
        work = makeFolder("Work");
        EXPECT_GT(makeNote(work, "Plan", "Plan first", "garden"), 0);
        sync(A);
        EXPECT_EQ(lastResult, 1);
        advance(60);
        switch (call) {
        case ServiceCall::NewNotebook:
            EXPECT_GT(makeNote(makeFolder("Garden"), "Plant tulip bulbs", "Plant tulip bulbs in October"), 0);
            return {callMark("createNotebook"), "Garden"};
        case ServiceCall::NewNote:
            EXPECT_GT(makeNote(work, "Plant tulip bulbs", "Plant tulip bulbs in October"), 0);
            return {callMark("createNote"), "Plant tulip bulbs"};
        case ServiceCall::EditedNote:
            edit(note("Plan"), "Plan second");
            // The body goes as markup, its space as a character reference.
            return {callMark("updateNote"), "second"};
        case ServiceCall::RenamedNotebook: {
            auto f = gDBAccess->getFolderWithIdx(work);
            EXPECT_TRUE(f);
            f->setTitle("Shed");
            EXPECT_TRUE(gDBAccess->updateFolderWithFolderData(*f));
            return {callMark("updateNotebook"), "Shed"};
        }
        case ServiceCall::NewTag:
            EXPECT_GT(makeNote(work, "Plant tulip bulbs", "Plant tulip bulbs in October", "spring"), 0);
            return {callMark("createTag"), "spring"};
        case ServiceCall::RenamedTag:
            EXPECT_TRUE(gDBAccess->renameTagFromLocal(gDBAccess->getIdFromTag("garden"), "yard"));
            return {callMark("updateTag"), "yard"};
        }
        return {};
    }
    int storeCount(const char* table, const char* column, const std::string& value)
    {
        DBStatement st(gDBAccess->handle(),
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)));
        st.bindText(1, QString::fromStdString(value));
        return st.next() ? st.columnInt(0) : -1;
    }
    int notebooks(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        int n = 0;
        for (const auto& [guid, b] : service.account().notebooks())
            n += b.name == name ? 1 : 0;
        return n;
    }
    int serviceTags(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        int n = 0;
        for (const auto& [guid, t] : service.account().tags())
            n += t.name == name ? 1 : 0;
        return n;
    }
    std::set<std::string> tagNamesOf(const edam::Note& note)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        std::set<std::string> names;
        for (const std::string& guid : note.tagGuids) {
            const auto it = service.account().tags().find(guid);
            names.insert(it == service.account().tags().end() ? "?" + guid : it->second.name);
        }
        return names;
    }
    std::set<std::string> localTagsOf(int noteIdx)
    {
        std::set<std::string> names;
        for (const QString& name : gDBAccess->getTagsFromNote(noteIdx))
            names.insert(name.toStdString());
        return names;
    }
    void expectOnceOnEachSide(ServiceCall call)
    {
        const Expected e = expected(call);
        EXPECT_EQ(notebooks("[Quilo] " + e.folder), 1) << notebookNames();
        EXPECT_EQ(storeCount("notefolder", "title", e.folder), 1);
        if (!e.gone.empty()) {
            EXPECT_EQ(notebooks("[Quilo] " + e.gone), 0) << notebookNames();
            EXPECT_EQ(storeCount("notefolder", "title", e.gone), 0);
            EXPECT_EQ(serviceTags(e.gone), 0);
            EXPECT_EQ(storeCount("taglist", "tag", e.gone), 0);
        }
        for (const std::string& tag : e.allTags) {
            EXPECT_EQ(serviceTags(tag), 1) << tag;
            EXPECT_EQ(storeCount("taglist", "tag", tag), 1) << tag;
        }
        EXPECT_EQ(serviceNoteCount(e.title), 1) << e.title;
        EXPECT_EQ(storeCount("note", "title", e.title), 1) << e.title;
        const std::optional<edam::Note> there = serviceNote(e.title);
        ASSERT_TRUE(there) << e.title;
        EXPECT_EQ(bodyOf(*there).toStdString(), e.body);
        EXPECT_EQ(tagNamesOf(*there), e.noteTags);
        const std::optional<edam::Notebook> in = serviceNotebook("[Quilo] " + e.folder);
        ASSERT_TRUE(in);
        EXPECT_EQ(there->notebookGuid, in->guid) << "in its notebook";
        const int here = note(QString::fromStdString(e.title));
        EXPECT_EQ(text(here).toStdString(), e.body);
        EXPECT_EQ(localTagsOf(here), e.noteTags);
    }
    int work = -1;
};

TEST_P(LostCallTest, TheRunTellsWhatHappenedAndTheThingIsOnceOnEachSide)
{
    const auto& [row, place] = GetParam();
    const auto [mark, carried] = prepare(row.call);
    ASSERT_FALSE(HasFailure());
    relay->cutRequest(mark, place.cut, place.staysDown, 1, carried);

    ASSERT_NO_FATAL_FAILURE(sync(A));
    ASSERT_TRUE(relay->cutMade()) << "the run reached the call";
    if (lastResult == 1) {
        // Done only when what the call made is linked already.
        EXPECT_FALSE(place.staysDown) << "nothing more could be sent";
        expectOnceOnEachSide(row.call);
    } else {
        EXPECT_EQ(lastResult, 2);
        EXPECT_TRUE(engine->isExceptionError.load() || !engine->syncErrors.empty()) << "a failed run says why";
    }

    relay->reconnect();
    advance(60);
    SYNC_OK(A);
    expectOnceOnEachSide(row.call);
    // A later run brings no copy down and sends nothing twice.
    advance(60);
    SYNC_OK(A);
    expectOnceOnEachSide(row.call);
}

INSTANTIATE_TEST_SUITE_P(Calls, LostCallTest,
                         ::testing::Combine(::testing::ValuesIn(kServiceCalls), ::testing::ValuesIn(kLostCallPlaces)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return lostCallName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// Two service notes with one upload mark (a create that went twice): the
// note is linked to one, and the other is not brought down as a second note,
// neither by a run of changes nor by the merge of a whole folder.
class SecondCopyTest : public TwoStores, public ::testing::WithParamInterface<bool> {
protected:
    void switchSync(int folderIdx, bool on)
    {
        auto f = gDBAccess->getFolderWithIdx(folderIdx);
        ASSERT_TRUE(f);
        f->setSync(on);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(*f));
    }
};

TEST_P(SecondCopyTest, IsNotBroughtDownAsASecondNote)
{
    const bool wholeFolder = GetParam();
    const int work = makeFolder("Work");
    ASSERT_GT(makeNote(work, "Plant tulip bulbs", "Plant tulip bulbs in October"), 0);
    SYNC_OK(A);
    std::optional<edam::Note> copy = serviceNote("Plant tulip bulbs");
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->__isset.attributes && copy->attributes.__isset.sourceApplication);
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        copy->guid.clear();
        copy->__isset.guid = false;
        service.account().createNote(*copy);
    }
    ASSERT_EQ(serviceNoteCount("Plant tulip bulbs"), 2);
    if (wholeFolder) {
        // The folder's sync off and on again: its notes are merged whole.
        advance(60);
        ASSERT_NO_FATAL_FAILURE(switchSync(work, false));
        SYNC_OK(A);
        advance(60);
        ASSERT_NO_FATAL_FAILURE(switchSync(work, true));
    }
    for (int run = 0; run < 2; ++run) {
        advance(60);
        SYNC_OK(A);
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM note WHERE title = ?"));
        st.bindText(1, QStringLiteral("Plant tulip bulbs"));
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.columnInt(0), 1);
        EXPECT_EQ(serviceNoteCount("Plant tulip bulbs"), 2) << "the copies there are left alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SecondCopyTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "wholeFolderMerge" : "changesRun");
});

} // namespace
