// One note whose call fails while the connection holds (an HTTP error
// status, an answer over the size limit) is that note's failure alone: the
// run goes on, the other notes come down and go up, the note is named with
// why in the run's one entry, and the next run, the fault gone, brings or sends it once. A slow
// answer that keeps moving is no failure at all; only a connection that
// stops moving ends the run as unreachable. Limits scaled down to seconds.
#include "TwoStores.h"

#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "sync/SyncErrorList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Fault = FakeNoteService::Fault;

enum class Step { Fetch, SendNew, SendUpdate };
enum class Outcome {
    NoteFails,    // the note named, the rest synced both ways
    Synced,       // nothing failed
    RunEnds,      // the connection counts as lost: the run ends unreachable
};

struct Row {
    std::string name;
    Step step;
    FakeNoteService::FaultPlan plan;
    Outcome outcome;
};

// The runs' limits: two seconds without a byte are a stall, answers up to 64 KB.
constexpr int kStallSeconds = 2;
constexpr qint64 kMaxAnswer = 64 * 1024;

FakeNoteService::FaultPlan plan(Fault fault, int code = 0, int seconds = 0, int64_t bytes = 0)
{
    FakeNoteService::FaultPlan p;
    p.fault = fault;
    p.code = code;
    p.seconds = seconds;
    p.bytes = bytes;
    return p;
}

std::vector<Row> rows()
{
    struct Kind {
        const char* name;
        FakeNoteService::FaultPlan plan;
        Outcome outcome;
    };
    const Kind kinds[] = {
        {"Http500", plan(Fault::HttpStatus, 500), Outcome::NoteFails},
        {"Http503", plan(Fault::HttpStatus, 503), Outcome::NoteFails},
        {"Http413", plan(Fault::HttpStatus, 413), Outcome::NoteFails},
        {"AnswerOverTheLimit", plan(Fault::Oversize, 0, 0, 4 * kMaxAnswer), Outcome::NoteFails},
        // Three times the stall limit in all, a piece every 100 ms.
        {"SlowButSteady", plan(Fault::Slow, 0, 3 * kStallSeconds), Outcome::Synced},
        {"Stall", plan(Fault::Stall, 0, 3 * kStallSeconds), Outcome::RunEnds},
    };
    const std::pair<const char*, Step> steps[] = {
        {"Fetch", Step::Fetch}, {"SendNew", Step::SendNew}, {"SendUpdate", Step::SendUpdate}};
    std::vector<Row> out;
    for (const auto& [stepName, step] : steps)
        for (const Kind& k : kinds)
            out.push_back({std::string(stepName) + k.name, step, k.plan, k.outcome});
    return out;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class OneNoteFailsTest : public TwoStores, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ServicePostOptions limits;
        limits.stallSeconds = kStallSeconds;
        limits.maxAnswerBytes = kMaxAnswer;
        postOptions = limits;
        work = makeFolder("Work");
    }
    int storeCount(const QString& title)
    {
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM note WHERE title = ?"));
        st.bindText(1, title);
        return st.next() ? st.columnInt(0) : -1;
    }
    // The note here and on the service once each, with this text on both.
    void expectOnceWith(const QString& title, const QString& body)
    {
        const std::string t = title.toStdString();
        EXPECT_EQ(storeCount(title), 1) << t;
        EXPECT_EQ(serviceNoteCount(t), 1) << t;
        EXPECT_EQ(text(note(title)).toStdString(), body.toStdString()) << t;
        const std::optional<edam::Note> there = serviceNote(t);
        ASSERT_TRUE(there) << t;
        EXPECT_EQ(bodyOf(*there).toStdString(), body.toStdString()) << t;
    }
    // The titles of the run's error entries, in order.
    QStringList namedNotes()
    {
        QStringList out;
        for (const auto& list : engine->syncErrors) {
            if (list->noteList)
                for (const SyncError& e : *list->noteList)
                    out << e.extraInfo;
        }
        return out;
    }
    // Every entry of the run, in every list.
    QList<SyncError> allEntries()
    {
        QList<SyncError> out;
        for (const auto& list : engine->syncErrors) {
            for (const auto* l : {&list->generalList, &list->notebookList, &list->noteList})
                out.append(l->value_or(QList<SyncError>()));
            if (const auto* ever = dynamic_cast<const EvernoteErrorList*>(list.get()))
                out.append(ever->tagList.value_or(QList<SyncError>()));
        }
        return out;
    }
    QString reasons()
    {
        QStringList out;
        for (const auto& list : engine->syncErrors) {
            if (list->noteList)
                for (const SyncError& e : *list->noteList)
                    out << e.errorDetail;
        }
        return out.join(QStringLiteral(" | "));
    }
    // A note made in the Work notebook by another program.
    void serviceMakes(const QString& title, const QString& body)
    {
        const std::optional<edam::Notebook> notebook = serviceNotebook("[Quilo] Work");
        ASSERT_TRUE(notebook) << notebookNames();
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Note n;
        n.__set_title(title.toStdString());
        n.__set_notebookGuid(notebook->guid);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>" + body.toStdString() + "</en-note>");
        service.account().createNote(n);
    }
    int work = -1;
};

TEST_P(OneNoteFailsTest, TheRestSyncsBothWaysTheNoteIsNamedAndComesOnceTheFaultGoes)
{
    const Row& row = GetParam();
    const QString faulty = QStringLiteral("Faulty");
    const QString faultyText = QStringLiteral("Faulty text");

    // In step first (the note to be edited, for SendUpdate); then notes new
    // on the service from another program (the faulty one first), and this
    // device's own new and edited notes (the faulty one first).
    if (row.step == Step::SendUpdate) {
        ASSERT_GT(makeNote(work, faulty, QStringLiteral("Faulty first")), 0);
    }
    SYNC_OK(A);
    advance(60);
    QStringList arriving{QStringLiteral("Down 1"), QStringLiteral("Down 2")};
    if (row.step == Step::Fetch)
        arriving.prepend(faulty);
    for (const QString& t : arriving)
        ASSERT_NO_FATAL_FAILURE(serviceMakes(t, t == faulty ? faultyText : t + QStringLiteral(" text")));
    advance(60);
    if (row.step == Step::SendNew) {
        ASSERT_GT(makeNote(work, faulty, faultyText), 0);
    }
    if (row.step == Step::SendUpdate) {
        ASSERT_NO_FATAL_FAILURE(edit(note(faulty), faultyText));
    }
    for (const QString& t : {QStringLiteral("Up 1"), QStringLiteral("Up 2")})
        ASSERT_GT(makeNote(work, t, t + QStringLiteral(" text")), 0);

    // Every call of the note's that moves its body fails.
    std::string method = "getNote";
    std::string part = faulty.toStdString();
    if (row.step == Step::Fetch) {
        const std::optional<edam::Note> there = serviceNote(part, false);
        ASSERT_TRUE(there);
        part = there->guid;
    } else {
        method = row.step == Step::SendNew ? "createNote" : "updateNote";
    }
    service.failNoteCalls(method, part, row.plan);
    ASSERT_NO_FATAL_FAILURE(sync(A));

    const QStringList named = namedNotes();
    switch (row.outcome) {
    case Outcome::NoteFails:
        EXPECT_EQ(lastResult, 2) << "a note not synced fails the run";
        EXPECT_FALSE(engine->isExceptionError.load()) << "the service was reached: " << reasons().toStdString();
        EXPECT_EQ(named, QStringList{faulty}) << reasons().toStdString();
        EXPECT_FALSE(reasons().isEmpty());
        {
            // One entry for the one failure, with its code: the category's
            // own, since an HTTP answer carries no code of the service's.
            const QList<SyncError> every = allEntries();
            QStringList lines;
            for (const SyncError& e : every)
                lines << QStringLiteral("%1 / %2 / %3").arg(e.itemTitle, e.extraInfo).arg(e.errorCode);
            ASSERT_EQ(every.size(), 1) << lines.join(" | ").toStdString();
            EXPECT_EQ(every.first().errorCode, row.step == Step::SendUpdate ? SyncErrorCategory::NoteNotChanged
                                                                          : SyncErrorCategory::NoteNotCreated)
                << lines.join(" | ").toStdString();
        }
        for (const QString& t : {QStringLiteral("Down 1"), QStringLiteral("Down 2"), QStringLiteral("Up 1"),
                                QStringLiteral("Up 2")})
            expectOnceWith(t, t + QStringLiteral(" text"));
        if (row.step == Step::Fetch) {
            EXPECT_EQ(storeCount(faulty), 0);
        } else if (row.step == Step::SendNew) {
            EXPECT_EQ(serviceNoteCount(faulty.toStdString()), 0);
        } else {
            const std::optional<edam::Note> there = serviceNote(faulty.toStdString());
            ASSERT_TRUE(there);
            EXPECT_EQ(bodyOf(*there).toStdString(), "Faulty first");
        }
        break;
    case Outcome::Synced:
        EXPECT_EQ(lastResult, 1) << reasons().toStdString() << " exc " << engine->isExceptionError.load();
        EXPECT_TRUE(named.isEmpty()) << reasons().toStdString();
        expectOnceWith(faulty, faultyText);
        break;
    case Outcome::RunEnds:
        EXPECT_EQ(lastResult, 2);
        EXPECT_TRUE(engine->isExceptionError.load()) << "the owner names the network";
        // The stalled call ends on the service's side too before the next run.
        std::this_thread::sleep_for(std::chrono::seconds(row.plan.seconds));
        break;
    }

    // The fault gone, the next run brings or sends the note, once.
    service.clearNoteFaults();
    advance(60);
    SYNC_OK(A);
    expectOnceWith(faulty, faultyText);
    for (const QString& t :
         {QStringLiteral("Down 1"), QStringLiteral("Down 2"), QStringLiteral("Up 1"), QStringLiteral("Up 2")})
        expectOnceWith(t, t + QStringLiteral(" text"));
    // And another device brings them all down as they are here.
    advance(60);
    SYNC_OK(B);
    expectOnceWith(faulty, faultyText);
    expectOnceWith(QStringLiteral("Up 1"), QStringLiteral("Up 1 text"));
}

INSTANTIATE_TEST_SUITE_P(OneNote, OneNoteFailsTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
