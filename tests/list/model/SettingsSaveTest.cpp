// The loader saves a folder's corrected list settings on its worker. A store
// that refuses that save costs only the save: the failure is logged and the
// list still loads with the corrected settings.

#include "Eventually.h"
#include "ListFixture.h"

#include "list/model/NoteListLoader.h"
#include "platform/core/Clock.h"

#include <QMutex>
#include <QMutexLocker>

#include <vector>

using namespace ListTest;

namespace {

QMutex g_loggedMutex;
QStringList g_logged;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "vq.store") {
        QMutexLocker lock(&g_loggedMutex);
        g_logged.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}

class SettingsSaveTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        g_previous = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previous);
        ListFixture::TearDown();
    }
    static bool logged(const QString& part)
    {
        QMutexLocker lock(&g_loggedMutex);
        return std::any_of(g_logged.begin(), g_logged.end(), [&](const QString& m) { return m.contains(part); });
    }
};

TEST_F(SettingsSaveTest, ARefusedSaveIsLoggedAndTheListStillLoads)
{
    // Filter 0 allows nothing: the loader corrects it and saves the folder.
    addFolder(5, QStringLiteral("Work"), false, 0, 0, 0, 0, /*filter*/ 0);
    addNote(row(QStringLiteral("one"), 0, 5, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    ASSERT_TRUE(db().exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON notefolder BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    NoteListLoader loader;
    std::vector<ListResult> got;
    QObject::connect(&loader, &NoteListLoader::loaded, &loader, [&got](const ListResult& r) { got.push_back(r); });
    ListJob job;
    job.folderIdx = 5;
    job.now = Clock::now();
    loader.request(job);
    ASSERT_EVENTUALLY(!got.empty() && !got.back().partial);

    const ListResult& r = got.back();
    ASSERT_TRUE(r.folder);
    EXPECT_TRUE(r.plan.storeFolder);
    EXPECT_EQ(r.folder->filter(), 0x1111);
    EXPECT_EQ(titlesOf(r.items), QStringList{QStringLiteral("one")});
    const auto stored = db().getFolderWithIdx(5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->filter(), 0);
    EXPECT_TRUE(logged(QStringLiteral("could not be saved")));
}

} // namespace
