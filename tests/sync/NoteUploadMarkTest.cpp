// Which note an upload mark names: a note of this installation by its idx and
// its creation time together. The older form without the creation time, or a
// mark of another installation, names none, and so links nothing.
#include "StoreTestSupport.h"

#include "store/SyncBits.h"
#include "sync/NoteUploadMark.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

constexpr double T = 1781000000.25;   // a creation time with a fraction of a second

Data_Note noteOf(int idx, double created)
{
    Data_Note n;
    n.setIdx(idx);
    n.setCreatedate(created);
    n.setRegdate(created + 3600);
    return n;
}

class NoteUploadMarkTest : public StoreTest {};

TEST_F(NoteUploadMarkTest, AMarkNamesTheNoteByItsIdxAndCreationTimeTogether)
{
    const QString mark = NoteUploadMark::forNote(noteOf(5, T));
    const QString installation = mark.section(QLatin1Char(':'), 1, 1);
    ASSERT_FALSE(installation.isEmpty());
    ASSERT_EQ(mark, NoteUploadMark::forNote(noteOf(5, T))) << "one installation mark";
    const QString older = QStringLiteral("vq-note:%1:5").arg(installation);
    const QString elsewhere =
        QStringLiteral("vq-note:%1:5:%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)).arg(qint64(T * 1000));

    struct Case {
        const char* what;
        QString mark;
        Data_Note note;
        bool names;
    };
    const Case cases[] = {
        {"the note it was made from", mark, noteOf(5, T), true},
        {"a later note with the same idx", mark, noteOf(5, T + 60), false},
        {"a note of a copied data folder, made a millisecond apart", mark, noteOf(5, T + 0.001), false},
        {"another idx of the same moment", mark, noteOf(6, T), false},
        {"the older form without the creation time", older, noteOf(5, T), false},
        {"another installation's mark", elsewhere, noteOf(5, T), false},
        {"a creation time that is no number", QStringLiteral("vq-note:%1:5:soon").arg(installation), noteOf(5, T),
         false},
        {"another application's text", QStringLiteral("web.clipper"), noteOf(5, T), false},
        {"no text", QString(), noteOf(5, T), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteUploadMark::isFor(c.mark, c.note), c.names) << c.what;
        // A row kept for that note, deleted here before its first upload (the
        // creation time kept as its server time, the delete's as its local
        // time), is named just the same, as is one an earlier version kept
        // (the creation time as its local time); a row with a server id never is.
        Data_SyncNote kept;
        kept.setLocalnoteid(c.note.idx());
        kept.setServupdate(*c.note.createdate());
        kept.setLocalupdate(*c.note.createdate() + 600);
        kept.setBeLUpdated(SyncBits::Deleted);
        EXPECT_EQ(NoteUploadMark::isForDeleted(c.mark, kept), c.names) << c.what << " (deleted)";
        Data_SyncNote earlier = kept;
        earlier.setServupdate(0);
        earlier.setLocalupdate(*c.note.createdate());
        EXPECT_EQ(NoteUploadMark::isForDeleted(c.mark, earlier), c.names) << c.what << " (deleted, kept earlier)";
        kept.setServnoteid(QStringLiteral("guid"));
        EXPECT_FALSE(NoteUploadMark::isForDeleted(c.mark, kept)) << c.what << " (deleted, sent)";
    }
    EXPECT_FALSE(NoteUploadMark::noteOf(older)) << "the older form names no note";
}

} // namespace
