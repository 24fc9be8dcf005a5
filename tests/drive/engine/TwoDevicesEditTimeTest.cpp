// Two devices change the same item a minute apart, and neither runs at once:
// an hour passes before the first run, far longer than the minute between the
// two changes. Whichever device changed it first, and whichever runs first,
// the later change ends on both devices and on Drive, and nothing is doubled.
// Drive keeps the time of the change a device sent, not of its upload: the
// earlier change sent late must not pass for the later one.

#include "TwoDevicesFixture.h"

#include "FakeConverter.h"

#include <ostream>
#include <tuple>

namespace {

enum class Item { Note, Folder };     // "Plan" edited, or its folder "Work" renamed
enum class Device { Here, There };

using EditCase = std::tuple<Item, Device, Device>;   // the item, who changes it first, who runs first

const char* const kItems[] = {"Note", "Folder"};
const char* const kDevices[] = {"Here", "There"};
void PrintTo(Item i, std::ostream* os) { *os << kItems[int(i)]; }
void PrintTo(Device d, std::ostream* os) { *os << kDevices[int(d)]; }

std::string caseName(const ::testing::TestParamInfo<EditCase>& info)
{
    const auto [item, firstChange, firstRun] = info.param;
    return std::string(kItems[int(item)]) + "ChangedFirst" + kDevices[int(firstChange)] + "RunFirst"
        + kDevices[int(firstRun)];
}

Device other(Device d)
{
    return d == Device::Here ? Device::There : Device::Here;
}

QString by(Device d)
{
    return d == Device::Here ? QStringLiteral("here") : QStringLiteral("there");
}

} // namespace

class TwoDevicesEditTimeTest : public TwoDevicesTest, public ::testing::WithParamInterface<EditCase> {
protected:
    Item item() const { return std::get<0>(GetParam()); }

    // The folder's title after d renamed it.
    static QString folderBy(Device d) { return QStringLiteral("Work ") + by(d); }
    // The note's text after d edited it.
    static QString textBy(Device d) { return QStringLiteral("Plan\nfrom ") + by(d); }

    // d's change, a minute after the last step; the device does not run.
    void change(Device d)
    {
        nextMinute();
        const QStringList ops = item() == Item::Note
            ? QStringList{QStringLiteral("edit-note"), QStringLiteral("Plan"), textBy(d)}
            : QStringList{QStringLiteral("rename-folder"), QStringLiteral("Work"), folderBy(d)};
        if (d == Device::There) {
            peer(ops);
            return;
        }
        ASSERT_TRUE(item() == Item::Note ? PeerNotes::editNote(ops[1], ops[2])
                                         : PeerNotes::renameFolder(ops[1], ops[2]));
    }
    void run(Device d)
    {
        if (d == Device::Here) {
            ASSERT_EQ(here(), SyncResult::Done);
        } else {
            ASSERT_EQ(peerSync(), SyncResult::Done);
        }
    }
    // The lines both stores hold when d's change won.
    QStringList linesOf(Device d) const
    {
        if (item() == Item::Note)
            return {QStringLiteral("Work/Plan: ") + QString(textBy(d)).replace(QLatin1Char('\n'), QLatin1Char('|'))};
        return {QStringLiteral("[folder] ") + folderBy(d), folderBy(d) + QStringLiteral("/Plan: Plan|first")};
    }
    // The texts of the documents titled "Plan" on Drive, not trashed.
    QStringList planDocuments() const
    {
        QStringList texts;
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == QLatin1String("Plan"))
                texts << FakeConverter::docxText(f.content);
        return texts;
    }
};

TEST_P(TwoDevicesEditTimeTest, TheLaterChangeEndsOnBothDevicesAndOnDrive)
{
    const auto [changed, firstChange, firstRun] = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    const Device later = other(firstChange);

    ASSERT_NO_FATAL_FAILURE(change(firstChange));
    ASSERT_NO_FATAL_FAILURE(change(later));
    // An hour before either runs (each run is a minute on).
    Clock::advance(3600);
    ASSERT_NO_FATAL_FAILURE(run(firstRun));
    ASSERT_NO_FATAL_FAILURE(run(other(firstRun)));
    ASSERT_NO_FATAL_FAILURE(run(firstRun));

    const QStringList mine = PeerNotes::contents();
    EXPECT_EQ(asText(peerContents()), asText(mine));
    for (const QString& line : linesOf(later))
        EXPECT_TRUE(mine.contains(line)) << line.toStdString() << "\n" << asText(mine);
    for (const QString& line : linesOf(firstChange))
        EXPECT_FALSE(mine.contains(line)) << line.toStdString() << "\n" << asText(mine);
    if (changed == Item::Note) {
        const QStringList onDrive = planDocuments();
        ASSERT_EQ(onDrive.size(), 1) << asText(onDrive);
        EXPECT_TRUE(onDrive[0].contains(QStringLiteral("from ") + by(later))) << onDrive[0].toStdString();
    } else {
        EXPECT_EQ(driveFolders(folderBy(later)), 1);
        EXPECT_EQ(driveFolders(folderBy(firstChange)), 0);
        EXPECT_EQ(driveFolders(QStringLiteral("Work")), 0);
    }

    // Another round on both sides changes nothing.
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(PeerNotes::contents()), asText(mine));
    EXPECT_EQ(asText(peerContents()), asText(mine));
}

INSTANTIATE_TEST_SUITE_P(EditTimes, TwoDevicesEditTimeTest,
                         ::testing::Combine(::testing::Values(Item::Note, Item::Folder),
                                            ::testing::Values(Device::Here, Device::There),
                                            ::testing::Values(Device::Here, Device::There)),
                         caseName);
