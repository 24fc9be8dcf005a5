#include "toolkit/appearance/IconSet.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <map>

#include <gtest/gtest.h>

namespace {

// Every file of the installed set by name and size folder, read the slow way
// (the whole tree walked), to check the one-by-one lookup against.
QHash<QString, std::map<int, QStringList>> walkTheSet()
{
    QHash<QString, std::map<int, QStringList>> all;
    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                                                  QStandardPaths::LocateDirectory);
    roots << QStringLiteral("/usr/share/icons/breeze");
    for (const QString& root : roots) {
        QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            bool ok = false;
            const int size = file.section(QLatin1Char('/'), -2, -2).toInt(&ok);
            if (ok)
                all[it.fileInfo().completeBaseName()][size] << file;
        }
        if (!all.isEmpty())
            break;
    }
    return all;
}

} // namespace

TEST(IconSetTest, EachNameGivesItsLargestLineGlyphElseItsSmallestPicture)
{
    const auto all = walkTheSet();
    if (all.isEmpty())
        GTEST_SKIP() << "the icon set is not installed";
    // Names used by the screens: some only in large sizes, some in two places
    // of one size.
    for (const char* name : {"tag", "view-pim-notes", "checkmark", "mail-message", "speaker", "view-calendar-day",
                             "dialog-warning", "go-next", "lock", "cloud-upload"}) {
        SCOPED_TRACE(name);
        const auto sizes = all.value(QString::fromLatin1(name));
        ASSERT_FALSE(sizes.empty());
        auto pick = sizes.upper_bound(32);
        const int want = pick != sizes.begin() ? std::prev(pick)->first : sizes.begin()->first;
        const QString got = IconSet::path(QString::fromLatin1(name));
        EXPECT_TRUE(sizes.at(want).contains(got)) << got.toStdString();
        EXPECT_TRUE(QFileInfo(got).isFile());
        EXPECT_EQ(IconSet::path(QString::fromLatin1(name)), got);   // asked again: the same
    }
}

TEST(IconSetTest, NamesOutsideTheSetGiveNothing)
{
    for (const char* name : {"", "no-such-icon-anywhere", "../22/tag", "/usr/share/icons/breeze/actions/22/tag",
                             "..", ".hidden"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IconSet::path(QString::fromLatin1(name)).isEmpty());
        EXPECT_TRUE(IconSet::render(QString::fromLatin1(name), QSize(30, 30)).isNull());
    }
}
