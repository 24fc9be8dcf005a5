// The program's start loads only what the start needs: the libraries of
// features used later are loaded on first use, never named by the program.

#include <QFile>

#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The DT_NEEDED names of an ELF64 file (empty when it cannot be read).
QStringList neededLibraries(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray elf = f.readAll();
    auto at = [&elf](quint64 offset, quint64 size) { return offset + size <= quint64(elf.size()); };
    if (!at(0, sizeof(Elf64_Ehdr)) || std::memcmp(elf.constData(), ELFMAG, SELFMAG) != 0)
        return {};
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(elf.constData());
    if (!at(eh->e_shoff, quint64(eh->e_shnum) * sizeof(Elf64_Shdr)))
        return {};
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(elf.constData() + eh->e_shoff);
    QStringList names;
    for (int i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr& dyn = sections[i];
        if (dyn.sh_type != SHT_DYNAMIC || dyn.sh_link >= eh->e_shnum || !at(dyn.sh_offset, dyn.sh_size))
            continue;
        const Elf64_Shdr& strings = sections[dyn.sh_link];
        const auto* entries = reinterpret_cast<const Elf64_Dyn*>(elf.constData() + dyn.sh_offset);
        for (quint64 k = 0; k < dyn.sh_size / sizeof(Elf64_Dyn) && entries[k].d_tag != DT_NULL; ++k)
            if (entries[k].d_tag == DT_NEEDED && entries[k].d_un.d_val < strings.sh_size
                && at(strings.sh_offset, strings.sh_size))
                names << QString::fromLatin1(elf.constData() + strings.sh_offset + entries[k].d_un.d_val);
    }
    return names;
}

} // namespace

TEST(ProgramLibraries, FeaturesUsedLaterAreNotLoadedWithTheProgram)
{
    const QStringList needed = neededLibraries(QStringLiteral(VQ_APP_PROGRAM));
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so.6"))) << needed.join(' ').toStdString();
    for (const char* later : {"libical", "libcurl", "libthrift", "libQt6Multimedia", "libQt6Positioning",
                              "libQt6PrintSupport", "libQt6NetworkAuth", "libcpp-httplib", "libssl", "libcrypto", "libavahi", "libqt6keychain",
                              "libminizip", "libexif", "libQt6Svg", "libQt6Network"})
        for (const QString& name : needed)
            EXPECT_FALSE(name.startsWith(QLatin1String(later))) << name.toStdString();
}

// Nor through a library the program names: the system libraries it needs
// (Qt Widgets, DBus, ICU ...) pull no network library either.
TEST(ProgramLibraries, NoLibraryLoadedAtTheStartPullsTheNetworkLibrary)
{
    QStringList queue = neededLibraries(QStringLiteral(VQ_APP_PROGRAM));
    ASSERT_FALSE(queue.isEmpty());
    QStringList seen;
    int read = 0;
    while (!queue.isEmpty()) {
        const QString name = queue.takeFirst();
        if (seen.contains(name))
            continue;
        seen << name;
        EXPECT_FALSE(name.startsWith(QLatin1String("libQt6Network"))) << name.toStdString();
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/lib/x86_64-linux-gnu/", "/usr/lib/", "/lib/"}) {
            const QString path = QString::fromLatin1(dir) + name;
            if (QFile::exists(path)) {
                queue << neededLibraries(path);
                ++read;
                break;
            }
        }
    }
    EXPECT_GE(read, 3) << seen.join(' ').toStdString();   // Qt itself was followed
}

// The loader looks symbols up library by library in this order; nearly all
// lookups (the program's class tables, Qt's own calls) end in Qt.
TEST(ProgramLibraries, QtComesFirst)
{
    const QStringList needed = neededLibraries(QStringLiteral(VQ_APP_PROGRAM));
    ASSERT_GE(needed.size(), 3) << needed.join(' ').toStdString();
    EXPECT_EQ(needed.mid(0, 3), (QStringList{QStringLiteral("libQt6Widgets.so.6"), QStringLiteral("libQt6Gui.so.6"),
                                             QStringLiteral("libQt6Core.so.6")}))
        << needed.join(' ').toStdString();
}
