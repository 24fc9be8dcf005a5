// A call that makes or changes a notebook or a note loses its connection
// before the request went out, before its answer or in the middle of it, the
// network back at once or down: the run says it failed or has linked what
// the call made, and the next runs leave the thing once on the service and
// once here.
#include "TwoStores.h"

#include "LostCalls.h"

#include "store/DBAccess.h"
#include "store/DBStatement.h"

#include <gtest/gtest.h>

namespace {

enum class ServiceCall { NewNotebook, NewNote, EditedNote, RenamedNotebook };

struct ServiceCallRow {
    const char* name;
    ServiceCall call;
};

constexpr ServiceCallRow kServiceCalls[] = {
    {"createNotebook", ServiceCall::NewNotebook},
    {"createNote", ServiceCall::NewNote},
    {"updateNote", ServiceCall::EditedNote},
    {"updateNotebook", ServiceCall::RenamedNotebook},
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

class LostCallTest : public TwoStores, public ::testing::WithParamInterface<Row> {
protected:
    LostCallTest() { throughRelay = true; }

    // "Work" with "Plan" in step with the service, then the change the cut
    // run sends: the call's mark and what its message carries.
    std::pair<QByteArray, QByteArray> prepare(ServiceCall call)
    {
        work = makeFolder("Work");
        EXPECT_GT(makeNote(work, "Plan", "Plan first"), 0);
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
            return {callMark("updateNote"), "Plan second"};
        case ServiceCall::RenamedNotebook: {
            auto f = gDBAccess->getFolderWithIdx(work);
            EXPECT_TRUE(f);
            f->setTitle("Shed");
            EXPECT_TRUE(gDBAccess->updateFolderWithFolderData(*f));
            return {callMark("updateNotebook"), "Shed"};
        }
        }
        return {};
    }
    int storeCount(const char* table, const QString& title)
    {
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE title = ?").arg(QLatin1String(table)));
        st.bindText(1, title);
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
    void expectOnceOnEachSide(ServiceCall call)
    {
        const std::string folder = call == ServiceCall::NewNotebook ? "Garden"
                                 : call == ServiceCall::RenamedNotebook ? "Shed"
                                                                        : "Work";
        EXPECT_EQ(notebooks("[Quilo] " + folder), 1) << notebookNames();
        EXPECT_EQ(storeCount("notefolder", QString::fromStdString(folder)), 1);
        if (call == ServiceCall::RenamedNotebook) {
            EXPECT_EQ(notebooks("[Quilo] Work"), 0) << notebookNames();
            EXPECT_EQ(storeCount("notefolder", "Work"), 0);
        }
        const std::string title = call == ServiceCall::NewNotebook || call == ServiceCall::NewNote ? "Plant tulip bulbs" : "Plan";
        const std::string body = title == "Plan" ? (call == ServiceCall::EditedNote ? "Plan second" : "Plan first")
                                                 : "Plant tulip bulbs in October";
        EXPECT_EQ(serviceNoteCount(title), 1) << title;
        EXPECT_EQ(storeCount("note", QString::fromStdString(title)), 1) << title;
        const std::optional<edam::Note> there = serviceNote(title);
        ASSERT_TRUE(there) << title;
        EXPECT_EQ(bodyOf(*there).toStdString(), body);
        const std::optional<edam::Notebook> in = serviceNotebook("[Quilo] " + folder);
        ASSERT_TRUE(in);
        EXPECT_EQ(there->notebookGuid, in->guid) << "in its notebook";
        EXPECT_EQ(text(note(QString::fromStdString(title))).toStdString(), body);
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

// Two service notes with one upload mark (a create that went twice): the
// note is linked to one, and the other is not brought down as a second note.
class SecondCopyTest : public TwoStores {};

TEST_F(SecondCopyTest, IsNotBroughtDownAsASecondNote)
{
    ASSERT_GT(makeNote(makeFolder("Work"), "Plant tulip bulbs", "Plant tulip bulbs in October"), 0);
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
    for (int run = 0; run < 2; ++run) {
        advance(60);
        SYNC_OK(A);
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM note WHERE title = ?"));
        st.bindText(1, QStringLiteral("Plant tulip bulbs"));
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.columnInt(0), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, LostCallTest,
                         ::testing::Combine(::testing::ValuesIn(kServiceCalls), ::testing::ValuesIn(kLostCallPlaces)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return lostCallName(std::get<0>(info.param), std::get<1>(info.param));
                         });

} // namespace
