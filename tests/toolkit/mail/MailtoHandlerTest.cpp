// Whether the desktop's associations name an installed program for mail links.

#include "toolkit/mail/MailtoHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The parent folder is made first because QFile::open creates a file but not the folders above it.
// The file is closed, and so flushed, when f goes out of scope, before the caller looks at it. A
// failed ASSERT_TRUE leaves only this helper; the calling loop still runs its own check.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// One desktop setup and the expected answer. An empty file or installed string means that nothing
// is written for that part.
struct Case {
    const char* name;
    const char* file;       // relative to the temporary root: config/... or data/...
    const char* text;
    const char* installed;  // the desktop file made under data/applications ("" none)
    QStringList desktops;
    bool registered;
};

TEST(MailtoHandler, ADesktopFileNamedForTheSchemeCountsOnlyWhenInstalled)
{
    // The cases keep raw pointers into this array, so it has to outlive them and stay unchanged.
    const QByteArray chosen = "[Default Applications]\nx-scheme-handler/mailto=mail-reader.desktop\n";
    const Case cases[] = {
        {"no lists at all", "", "", "", {}, false},
        {"chosen in the user's list", "config/mimeapps.list", chosen.constData(), "mail-reader.desktop", {}, true},
        {"chosen but not installed", "config/mimeapps.list", chosen.constData(), "", {}, false},
        {"installed under a folder of the id", "config/mimeapps.list", chosen.constData(), "mail/reader.desktop", {},
         true},
        {"only removed", "config/mimeapps.list",
         "[Removed Associations]\nx-scheme-handler/mailto=mail-reader.desktop;\n", "mail-reader.desktop", {}, false},
        {"claimed in the system cache", "data/applications/mimeinfo.cache",
         "[MIME Cache]\ntext/html=web.desktop;\nx-scheme-handler/mailto=web.desktop;mail-reader.desktop;\n",
         "mail-reader.desktop", {}, true},
        {"another scheme only", "data/applications/mimeinfo.cache",
         "[MIME Cache]\nx-scheme-handler/https=mail-reader.desktop;\n", "mail-reader.desktop", {}, false},
        {"the desktop's own list, on that desktop", "config/gnome-mimeapps.list", chosen.constData(),
         "mail-reader.desktop", {"GNOME"}, true},
        {"the desktop's own list, elsewhere", "config/gnome-mimeapps.list", chosen.constData(),
         "mail-reader.desktop", {"KDE"}, false},
        {"an id that climbs out", "config/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/mailto=../x.desktop\n", "mail-reader.desktop", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh root, removed at the end of the pass, so a list or program from
        // one case cannot satisfy the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("config"));
        QDir().mkpath(root.filePath("data/applications"));
        if (*c.file)
            write(root.filePath(c.file), c.text);
        // A name with a slash makes a subfolder: mail/reader.desktop lands in
        // data/applications/mail, and the id mail-reader.desktop is still expected to find it, the
        // dash standing for the folder step.
        if (*c.installed)
            write(root.filePath(QStringLiteral("data/applications/") + c.installed), "[Desktop Entry]\n");
        EXPECT_EQ(MailtoHandler::registered({root.filePath("config")}, {root.filePath("data")}, c.desktops),
                  c.registered);
    }
}

} // namespace
