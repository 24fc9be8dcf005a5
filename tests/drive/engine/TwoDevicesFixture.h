#pragma once
// Two devices through one fake Drive: this test's store is one, a child
// process with a store of its own (drive_peer) the other. Both devices and the
// fake stay on one pinned time line, a minute per step.

#include "EngineFixture.h"
#include "PeerNotes.h"

#include "drive/rules/DriveTitleTests.h"
#include "platform/core/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace twodevices {

// One line per entry, so a difference reads as text.
inline std::string asText(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

inline QStringList linesAfter(const QStringList& lines, const QString& marker)
{
    const qsizetype at = lines.indexOf(marker);
    return at < 0 ? QStringList() : lines.mid(at + 1);
}

// The drive_peer program's path (defined in one file only: the path differs
// per checkout, and every file given it is compiled again in a new one).
QString drivePeerProgram();

} // namespace twodevices

using twodevices::asText;
using twodevices::linesAfter;

class TwoDevicesTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        tokens = fake->issueTokens();
        fake->setNow(QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC));
        ASSERT_TRUE(peerHome.isValid());
    }

    // Runs the other device with ops (see drive_peer); its output lines.
    QStringList peer(const QStringList& ops)
    {
        QProcess child;
        child.start(twodevices::drivePeerProgram(),
                    QStringList{peerHome.path(), fake->baseUrl(), tokens.refresh, tokens.access,
                                QString::number(Clock::now(), 'f', 3)}
                        + ops);
        EXPECT_TRUE(child.waitForFinished(180000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Both devices and the fake on one pinned time line: a minute per step.
    void nextMinute()
    {
        Clock::advance(60);
        fake->setNow(QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC));
    }
    // Both devices and the fake some days on, then a minute.
    void nextDays(int days)
    {
        Clock::advance(days * 86400.0);
        nextMinute();
    }
    // drive_peer's words for a to-do due at due, weekly when mode is 1.
    static QStringList todoOps(const char* folder, const char* title, double due, int mode)
    {
        return {QStringLiteral("add-todo"), QString::fromUtf8(folder), QString::fromUtf8(title),
                QString::number(qint64(due)), QString::number(mode)};
    }
    int peerSync(const QStringList& before = {})
    {
        nextMinute();
        const QStringList out = peer(before + QStringList{QStringLiteral("sync")});
        for (const QString& line : out)
            if (line.startsWith(QLatin1String("result ")))
                return line.mid(7).toInt();
        return -1;
    }
    // The number the other device printed after "word " while running ops; -1 without one.
    int peerNumber(const QStringList& ops, const QString& word)
    {
        for (const QString& line : peer(ops))
            if (line.startsWith(word + QLatin1Char(' ')))
                return line.mid(word.size() + 1).toInt();
        return -1;
    }
    // A change made here, through the same store calls the peer makes for
    // those words (add-note, edit-note, edit-copy, move-note, delete-note).
    static bool applyHere(const QStringList& ops)
    {
        const QString op = ops.value(0);
        if (op == QLatin1String("add-note"))
            return PeerNotes::addNote(ops.value(1), ops.value(2), ops.value(3));
        if (op == QLatin1String("edit-note"))
            return PeerNotes::editNote(ops.value(1), ops.value(2));
        if (op == QLatin1String("edit-copy"))
            return PeerNotes::editNewestCopy(ops.value(1), ops.value(2));
        if (op == QLatin1String("move-note"))
            return PeerNotes::moveNote(ops.value(1), ops.value(2));
        if (op == QLatin1String("delete-note"))
            return PeerNotes::deleteNote(ops.value(1));
        return false;
    }
    QStringList peerContents() { return linesAfter(peer({QStringLiteral("dump")}), QStringLiteral("contents")); }
    int here()
    {
        nextMinute();
        return runSync();
    }
    // Documents on the fake (not trashed) with that title.
    int documents(const QString& title) const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title ? 1 : 0;
        return n;
    }
    // The id of the Drive folder (not trashed) with that title; empty when none.
    QString folderId(const QString& title) const
    {
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveFolderMimeType && !f.trashed && f.title == title)
                return f.id;
        return QString();
    }
    int driveFolders(const QString& title) const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += f.mimeType == kDriveFolderMimeType && !f.trashed && f.title == title ? 1 : 0;
        return n;
    }

    // Here: "Work" with "Plan", "Home" with "Keep", "Loose" without a folder;
    // sent, then the other device's first (full) run brings them down.
    void bothInStep()
    {
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Home")));
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Plan"), QStringLiteral("Plan\nfirst")));
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Home"), QStringLiteral("Keep"), QStringLiteral("Keep\nsafe")));
        ASSERT_TRUE(PeerNotes::addNote(QString(), QStringLiteral("Loose"), QStringLiteral("Loose\nend")));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync({QStringLiteral("init")}), SyncResult::Done);
        ASSERT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    }

    QTemporaryDir peerHome;
    FakeDrive::Tokens tokens;
};
