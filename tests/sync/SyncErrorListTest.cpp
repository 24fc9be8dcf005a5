// The error lists of both services.
#include "sync/SyncErrorList.h"

#include "platform/core/Strings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// NoteListOnly stands for a note list that exists but is empty, which is a different result from
// no list at all.
enum class Where { None, Tag, Note, Notebook, General, NoteListOnly };

struct CategoryCase {
    int category;
    Where evernote;
    Where google;
};

// Names a place only if exactly one list exists. The tag list is passed separately because the
// base type has none; null stands for a service without tags.
Where whereAdded(const SyncErrorList& list, const std::optional<QList<SyncError>>* tags)
{
    // Three states have to be passed before there is an entry: no pointer, a list that was never
    // created, and a list that is empty.
    const bool tag = tags && *tags && !(*tags)->isEmpty();
    const bool note = list.noteList && !list.noteList->isEmpty();
    const bool notebook = list.notebookList && !list.notebookList->isEmpty();
    const bool general = list.generalList && !list.generalList->isEmpty();
    // Counts lists that exist, even empty ones, by turning each optional into 0 or 1.
    const int lists = int(bool(list.noteList)) + int(bool(list.notebookList)) + int(bool(list.generalList))
                      + int(tags && bool(*tags));
    if (lists == 0)
        return Where::None;
    if (lists == 1 && tag)
        return Where::Tag;
    if (lists == 1 && note)
        return Where::Note;
    if (lists == 1 && notebook)
        return Where::Notebook;
    if (lists == 1 && general)
        return Where::General;
    // A note list with entries has returned above, so the list is empty here.
    if (lists == 1 && list.noteList)
        return Where::NoteListOnly;
    return Where::None;
}

TEST(SyncErrorLists, CategoriesOnBothKinds)
{
    // The services differ in two places: 100 to 102 go to the tag list of the note service and
    // nowhere on Drive, and 112 is a general error on Drive only. The values 99, 113 and 0 lie
    // outside the known categories and must create nothing.
    const CategoryCase cases[] = {
        {99, Where::None, Where::None},         {100, Where::Tag, Where::None},
        {101, Where::Tag, Where::None},         {102, Where::Tag, Where::None},
        {103, Where::Note, Where::Note},        {104, Where::Note, Where::Note},
        {105, Where::Note, Where::Note},        {106, Where::Notebook, Where::Notebook},
        {107, Where::Notebook, Where::Notebook}, {108, Where::Notebook, Where::Notebook},
        {109, Where::NoteListOnly, Where::NoteListOnly}, {110, Where::General, Where::General},
        {111, Where::General, Where::General},  {112, Where::None, Where::General},
        {113, Where::None, Where::None},        {0, Where::None, Where::None},
    };
    for (const CategoryCase& c : cases) {
        // Both lists are made anew for each category, as entries stay in a list and would blur the
        // next result.
        EvernoteErrorList e;
        e.addError(c.category, 5, QStringLiteral("detail"), QStringLiteral("info"));
        EXPECT_EQ(whereAdded(e, &e.tagList), c.evernote) << "note service, category " << c.category;
        GoogleErrorList g;
        g.addError(c.category, 5, QStringLiteral("detail"), QStringLiteral("info"));
        EXPECT_EQ(whereAdded(g, nullptr), c.google) << "Drive, category " << c.category;
    }
}

TEST(SyncErrorLists, AFreshListHasNoLists)
{
    EvernoteErrorList e;
    EXPECT_EQ(e.idx, 0);
    EXPECT_FALSE(e.noteList || e.notebookList || e.generalList || e.tagList);
    e.addError(109, 0, {}, {});
    // Category 109 creates the note list without an entry, so having a list doesn't mean having an
    // error; readers must check for both.
    ASSERT_TRUE(e.noteList);
    EXPECT_TRUE(e.noteList->isEmpty());
    e.addError(103, 3, QStringLiteral("d"), QStringLiteral("i"));
    e.addError(109, 0, {}, {});   // keeps what is there
    EXPECT_EQ(e.noteList->size(), 1);
}

TEST(SyncErrorLists, NoteCreateFailureWithIdx42)
{
    EvernoteErrorList e;
    // The item number comes from this field and not from an argument, so it has to be set before
    // addError.
    e.idx = 42;
    e.addError(103, 7, QStringLiteral("Note.title"), QStringLiteral("Shopping"));
    ASSERT_TRUE(e.noteList);
    const SyncError& err = e.noteList->first();
    EXPECT_EQ(err.errortype, 2);
    EXPECT_EQ(err.erroridx, 42);
    // The detail text is stored twice, as description and as detail, while the info text goes to
    // extraInfo.
    EXPECT_EQ(err.errorDescription, QStringLiteral("Note.title"));
    EXPECT_EQ(err.errorCode, 7);
    EXPECT_EQ(err.errorDetail, QStringLiteral("Note.title"));
    EXPECT_EQ(err.extraInfo, QStringLiteral("Shopping"));
    EXPECT_EQ(err.itemTitle, e.getErrorMessageWithCode(24));
    EXPECT_FALSE(err.itemTitle.isEmpty());

    GoogleErrorList g;
    g.idx = 42;
    g.addError(103, 7, QStringLiteral("Note.title"), QStringLiteral("Shopping"));
    ASSERT_TRUE(g.noteList);
    // The same call on the Drive list keeps neither kind nor item: both are -1 although idx was
    // set to 42.
    EXPECT_EQ(g.noteList->first().errortype, -1);
    EXPECT_EQ(g.noteList->first().erroridx, -1);
    EXPECT_TRUE(g.noteList->first().errorDescription.isEmpty());

    // Folders are kind 1; deletions name no item.
    EvernoteErrorList f;
    f.idx = 9;
    f.addError(107, 107, QStringLiteral("gone"), QStringLiteral("Work"));
    f.addError(108, 108, QStringLiteral("gone"), QStringLiteral("Home"));
    ASSERT_TRUE(f.notebookList);
    EXPECT_EQ(f.notebookList->at(0).errortype, 1);
    EXPECT_EQ(f.notebookList->at(0).erroridx, 9);
    // The second entry gets -1 although idx is still 9, so the category decides whether the number
    // is used.
    EXPECT_EQ(f.notebookList->at(1).errortype, -1);
    EXPECT_EQ(f.notebookList->at(1).erroridx, -1);
}

TEST(SyncErrorLists, MessageIndexes)
{
    Strings::loadDefault();
    EvernoteErrorList e;
    GoogleErrorList g;
    struct Case {
        int index;
        bool evernoteText, googleText;
    };
    // The edges of the table: the note service ends at 32 and Drive at 33, 17 is a gap in both,
    // and an index outside the table gives an empty text instead of failing.
    const Case cases[] = {
        {-1, false, false}, {0, true, true},   {1, true, true},   {16, true, true},  {17, false, false},
        {18, true, true},   {31, true, true},  {32, true, true},  {33, false, true}, {34, false, false},
        {1000, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!e.getErrorMessageWithCode(c.index).isEmpty(), c.evernoteText) << "index " << c.index;
        EXPECT_EQ(!g.getErrorMessageWithCode(c.index).isEmpty(), c.googleText) << "index " << c.index;
    }
    // Every index of the table but 17 has a text, and none shows its key.
    for (int i = 0; i <= 33; ++i) {
        const QString text = g.getErrorMessageWithCode(i);
        EXPECT_EQ(text.isEmpty(), i == 17) << "index " << i;
        // Keys such as 18_04 contain an underscore, so one in the result would mean that a key was
        // shown in place of its text.
        EXPECT_FALSE(text.contains(QLatin1Char('_'))) << "index " << i << ": " << text.toStdString();
    }
    EXPECT_EQ(g.getErrorMessageWithCode(33), LocalizedString(QStringLiteral("18_04")));
    EXPECT_EQ(e.getErrorMessageWithCode(0), LocalizedString(QStringLiteral("30_08_e")));
}

TEST(SyncErrorLists, AMissingTextIsEmptyNotTheKey)
{
    // Leaves a single text, the one behind index 24. Index 23 then has a key but no text and must
    // come back empty.
    Strings::loadFrom(QStringLiteral("105_04 = Only this one\n"));
    EvernoteErrorList e;
    EXPECT_EQ(e.getErrorMessageWithCode(24), QStringLiteral("Only this one"));
    EXPECT_TRUE(e.getErrorMessageWithCode(23).isEmpty());
    e.addError(106, 1, {}, {});
    EXPECT_TRUE(e.notebookList->first().itemTitle.isEmpty());
    // The texts are shared by the whole process, so later tests need them restored. The checks
    // above are EXPECT and not ASSERT, so a failed one doesn't skip this line.
    Strings::loadDefault();
}

TEST(SyncErrorLists, ListsAreKeptAsTheBaseType)
{
    QList<std::shared_ptr<SyncErrorList>> errors;
    errors << std::make_shared<EvernoteErrorList>() << std::make_shared<GoogleErrorList>();
    // The call goes through the base type, so the differing results below show that addError is
    // dispatched to each service's own version.
    for (auto& list : errors)
        list->addError(112, 1, {}, {});
    EXPECT_FALSE(errors[0]->generalList);
    EXPECT_TRUE(errors[1]->generalList);
}

} // namespace
