// The merged list's comparator and the month page's order, without a database.

#include "store/NoteSort.h"

#include <gtest/gtest.h>

namespace {

// Aggregate initialised by position, so the field order must match the brace lists in the tables
// below; a reordered field would still compile wherever the types agree.
struct Item {
    const char* title;
    int kind;
    double reg;
    double create;
    double due;
    int nodate;
    int checked;
    int priority;
    int status;
};

Data_Note make(const Item& i)
{
    Data_Note n;
    // The kind is stored as text under its column name, while the other values go in through typed
    // setters.
    n.setValueForName(QStringLiteral("notetype"), QString::number(i.kind));
    n.setTitle(QString::fromUtf8(i.title));
    n.setRegdate(i.reg);
    n.setCreatedate(i.create);
    n.setDuedate(i.due);
    n.setNodate(i.nodate);
    n.setChecked(i.checked);
    n.setPriority(i.priority);
    n.setStatus(i.status);
    return n;
}

// Returns titles only, so a failed comparison prints two readable orders instead of whole notes.
QStringList sorted(const QList<Item>& items, int orderType)
{
    QList<Data_Note> notes;
    for (const Item& i : items)
        notes << make(i);
    NoteSort::sortNoteList(notes, orderType);
    QStringList out;
    for (const Data_Note& n : notes)
        out << n.title();
    return out;
}

QStringList split(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

} // namespace

TEST(NoteSortTest, EveryOrderType)
{
    //                 title    kind reg create due nodate checked prio status
    const QList<Item> items = {
        {"apple", 0, 100, 400, 0, 1, 0, 0, 0},
        {"Banana", 1, 300, 200, 2000, 0, 0, 5, 0},
        {"cherry", 1, 200, 100, 1500, 0, 1, 1, 0},
        {"date", 3, 400, 300, 1800, 0, 0, 0, 0},
        {"elder", 1, 500, 500, 1200, 0, 0, 1, 0},
        {"fig", 2, 50, 450, 1200, 0, 0, 0, 0},   // an event
    };
    // Types 5, 6 and 7 are exact reversals of 0, 1 and 2. Types 8 and 9 are not reversals of 3 and
    // 4, because undated notes stay behind dated ones and done notes stay last. In type 3, fig and
    // elder share due 1200, so kind 2 precedes kind 1; type 8 swaps that pair.
    const struct { int type; const char* order; } cases[] = {
        {0, "elder date Banana cherry apple fig"},
        {5, "fig apple cherry Banana date elder"},
        {1, "apple Banana cherry date elder fig"},
        {6, "fig elder date cherry Banana apple"},
        {2, "elder fig apple date Banana cherry"},
        {7, "cherry Banana date apple fig elder"},
        // not done, dated, earliest due, higher kind, ...; undated last, done after all.
        {3, "fig elder date Banana apple cherry"},
        // not done, dated, latest due, lower kind, ...
        {8, "Banana date elder fig apple cherry"},
        // not done, higher priority, dated, earliest due, ...
        {4, "Banana elder fig date apple cherry"},
        // not done, lower priority, dated, latest due, ...
        {9, "date fig apple elder Banana cherry"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(items, c.type), split(c.order)) << "order type " << c.type;
}

TEST(NoteSortTest, EqualTitlesIgnoringCaseFallBackToTheChangeDate)
{
    // The change dates run 100, 300, 200, so the input order matches neither expected result.
    const QList<Item> items = {
        {"Memo", 0, 100, 0, 0, 1, 0, 0, 0},
        {"memo", 2, 300, 0, 0, 0, 0, 0, 0},
        {"MEMO", 7, 200, 0, 0, 1, 0, 0, 0},
    };
    QList<Data_Note> notes;
    for (const Item& i : items)
        notes << make(i);
    NoteSort::sortNoteList(notes, 1);
    EXPECT_EQ(notes[0].regdate(), 300);
    EXPECT_EQ(notes[2].regdate(), 100);
    // The tie-break turns round together with the title direction: oldest change first here,
    // newest first for type 1.
    NoteSort::sortNoteList(notes, 6);
    EXPECT_EQ(notes[0].regdate(), 100);
    EXPECT_EQ(notes[2].regdate(), 300);
}

TEST(NoteSortTest, UnknownOrderTypeKeepsTheOrder)
{
    // Sorting by title or by newest change would both swap these two, so "b a" shows that nothing
    // moved. The types 10 and -1 lie just outside 0 to 9.
    const QList<Item> items = {{"b", 0, 1, 0, 0, 1, 0, 0, 0}, {"a", 0, 2, 0, 0, 1, 0, 0, 0}};
    EXPECT_EQ(sorted(items, 10), split("b a"));
    EXPECT_EQ(sorted(items, -1), split("b a"));
    EXPECT_EQ(NoteSort::compareListItems(make(items[0]), make(items[1]), 42), 0);
}

TEST(NoteSortTest, MonthItemsByKeyDateThenHigherKindThenCreation)
{
    // All on the same key date 1000 except where noted.
    QList<Data_Note> items = {
        make({"event", 2, 0, 1100, 1000, 0, 0, 0, 0}),
        make({"anniversary", 3, 0, 1000, 1000, 0, 0, 0, 0}),
        make({"todo-undated", 1, 0, 1000, 0, 1, 0, 0, 0}),   // key: createdate
        make({"reminder", 7, 0, 900, 1000, 0, 0, 0, 0}),
        make({"holiday", 8, 0, 1086399, 1000, 0, 0, 0, 0}),
        make({"note-early", 0, 0, 500, 0, 1, 0, 0, 0}),
        make({"diary-late", 4, 0, 2000, 0, 1, 0, 0, 0}),
        make({"todo-due", 1, 0, 10, 1000, 0, 0, 0, 0}),
    };
    NoteSort::sortMonthItems(items);
    QStringList out;
    for (const Data_Note& n : items)
        out << n.title();
    EXPECT_EQ(out, split("note-early holiday reminder anniversary event todo-due todo-undated diary-late"));
}
