// Every view kind x Today tab x order x direction x search/tag x passcode on a
// fixture of 60 mixed notes, each list checked against a plain C++ reading of
// the rules (which rows, in which order) rather than against the SQL.

#include "ListFixture.h"

#include "model/settingsblock/SettingsBlock.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace ListTest;

namespace {

// Marks a to-do meant for "some day". It sits in the due field like a date, so the tab rules have
// to test for it by name.
constexpr double kSomeDay = kSomeDayDue;

// The test's own copy of an inserted note. Its dates are plain numbers, so a note without a due
// date is stored with 0, not NULL.
struct Ref {
    QString title;
    int kind = 0;
    int folder = 0;
    double reg = 0;
    double create = 0;
    double due = 0;
    int nodate = 1;
    int checked = 0;
    int status = 0;
    int priority = 0;
    QString text;
    QString tagids;
};

// SQLite's LIKE and NOCASE fold ASCII letters only.
QByteArray foldAscii(const QString& s)
{
    // Works on UTF-8 bytes. Bytes of Hangul letters lie outside A to Z, so they pass through
    // unchanged.
    QByteArray b = s.toUtf8();
    for (char& c : b)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return b;
}

// Three-way result without subtraction; the int fields convert to double exactly.
int cmp(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Compares the common length first, then puts the shorter title first. "Item 03" sorts before
// "item 04" because the capital is folded away.
int titleCmp(const Ref& a, const Ref& b)
{
    const QByteArray x = foldAscii(a.title), y = foldAscii(b.title);
    const int r = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    return r != 0 ? (r < 0 ? -1 : 1) : cmp(x.size(), y.size());
}

// The ORDER BY of a folder's list order, key by key (+1 ascending, -1 descending).
int orderCmp(const Ref& a, const Ref& b, int order, bool reversed)
{
    using Key = std::function<int(const Ref&, const Ref&)>;
    // Makes a sort key from a field and a direction. Both are captured by value, so the key stays
    // valid after this call; ki does the same for int fields.
    auto k = [](double Ref::*field, int dir) -> Key {
        return [field, dir](const Ref& x, const Ref& y) { return dir * cmp(x.*field, y.*field); };
    };
    auto ki = [](int Ref::*field, int dir) -> Key {
        return [field, dir](const Ref& x, const Ref& y) { return dir * cmp(x.*field, y.*field); };
    };
    QList<Key> keys;
    switch (order) {
    case 1:
        keys << Key([reversed](const Ref& x, const Ref& y) { return (reversed ? -1 : 1) * titleCmp(x, y); });
        break;
    case 2:
        // Dates run newest first unless reversed, the opposite of titles, which start ascending.
        keys << k(&Ref::create, reversed ? 1 : -1);
        break;
    case 3:
        // Reversing flips only the due and creation dates here. Kind, checked, nodate, priority
        // and status keep their direction.
        keys << ki(&Ref::kind, -1) << ki(&Ref::checked, 1) << ki(&Ref::nodate, 1) << k(&Ref::due, reversed ? -1 : 1)
             << ki(&Ref::priority, -1) << ki(&Ref::status, -1) << k(&Ref::create, reversed ? 1 : -1);
        break;
    case 4:
        // Here reversing flips priority too, but done notes still come last and dated ones still
        // come before undated ones.
        keys << ki(&Ref::checked, 1) << ki(&Ref::priority, reversed ? 1 : -1) << ki(&Ref::nodate, 1)
             << k(&Ref::due, reversed ? -1 : 1) << ki(&Ref::status, -1) << k(&Ref::create, reversed ? 1 : -1);
        break;
    default:
        keys << k(&Ref::reg, reversed ? 1 : -1);
        break;
    }
    // The first key that differs decides; later keys matter only on a tie.
    for (const Key& key : keys)
        if (const int r = key(a, b))
            return r;
    return 0;
}

// The Today tab's condition, as the tabs are described to the user.
bool inTab(const Ref& n, int tab, double t0)
{
    // Status -5 still counts as open, so such a to-do due today belongs to tab 1 and to tab 3 as
    // well.
    const bool open = n.checked == 0 && n.status != -20 && n.status != -15;
    switch (tab) {
    case 1:   // open to-dos due up to tonight (overdue included), today's anniversaries
        // t0 + 86399 is the last second of today. A to-do due yesterday is still listed, an
        // anniversary of yesterday is not.
        return open && n.nodate == 0 && n.due != kSomeDay &&
               ((n.kind == 1 && n.due <= t0 + 86399) || (n.kind == 3 && n.due >= t0 && n.due <= t0 + 86399));
    case 2:   // tomorrow's
        // Starts one second after tab 1 ends, so a due time at exactly midnight falls into one of
        // the two tabs, not both.
        return open && n.nodate == 0 && n.due != kSomeDay && (n.kind == 1 || n.kind == 3) &&
               n.due >= t0 + 86400 && n.due <= t0 + 2 * 86400 - 1;
    case 3:   // later, some day, or waiting
        // Tests checked directly instead of open, so statuses -20 and -15 are not shut out here.
        // Status -5 gets in whatever the due date, even with none.
        return n.checked == 0 && (n.kind == 1 || n.kind == 3) && (n.nodate == 0 || n.status == -5) &&
               (n.due >= t0 + 172800 || n.due == kSomeDay || n.status == -5);
    case 4:   // dated to-dos done, cancelled or on hold
        return n.kind == 1 && n.nodate == 0 && (n.checked == 1 || n.status == -20 || n.status == -15);
    default:
        return true;
    }
}

// 0x1111 lets every kind through; any other value is read bit by bit. 0x1010, the filter of folder
// 3, admits kinds 1 and 3. Note that kind 4 has the lower bit 0x100 and kind 3 the higher 0x1000.
bool kindAllowed(int filter, int kind)
{
    if (filter == 0x1111)
        return true;
    switch (kind) {
    case 0: return filter & 0x1;
    case 1: return filter & 0x10;
    case 3: return filter & 0x1000;
    case 4: return filter & 0x100;
    default: return false;
    }
}

// Holds each note twice, as a row in the store and as a Ref in refs_. expected() works out a list
// from refs_ alone, and titles() asks the store for the same list.
class ListMatrixTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so without this check the code
        // below would go on with a half-made store.
        if (HasFatalFailure())
            return;
        addFolder(1, QStringLiteral("Work"));
        addFolder(2, QStringLiteral("Private"), /*lock*/ true);
        addFolder(3, QStringLiteral("Dated"), false, 0, 0, 0, 0, 0x1010);
        // The tag numbers matter: tagids holds them padded to five digits, so 7 appears as 00007
        // and 12 as 00012.
        addTag(7, QStringLiteral("Urgent"));
        addTag(12, QStringLiteral("회의록"));
        t0_ = seoul(2026, 6, 9);
        // Due times on both sides of the tab limits: yesterday, today, tomorrow, the day after,
        // ten days on, some day, and the very last second of today.
        const double todoDue[] = {t0_ - 86400 + 9 * 3600, t0_ + 8 * 3600,  t0_ + 23 * 3600,
                                  t0_ + 86400 + 9 * 3600, t0_ + 172800 + 9 * 3600, t0_ + 10 * 86400,
                                  kSomeDay,               t0_ + 86399};
        // Anniversaries fall exactly on midnight, which tests the lower limit of each window.
        const double annivDue[] = {t0_, t0_ + 86400, t0_ - 86400, t0_ + 5 * 86400};
        // Over 60 notes this cycle gives 30 of kind 1, 12 each of kinds 0 and 3, and 6 of kind 4.
        const int kinds[] = {0, 1, 1, 3, 4, 1, 0, 1, 3, 1};
        const int statuses[] = {0, 0, -5, -15, -20, 0};
        for (int i = 0; i < 60; ++i) {
            Ref r;
            r.kind = kinds[i % 10];
            // Fifteen notes for each folder value; 0 means no folder.
            r.folder = i % 4;
            // The two-digit number keeps every title distinct. Note 0 gets all the endings below:
            // "Item 00 회의 100% it's a_b".
            r.title = QStringLiteral("%1 %2").arg(i % 3 == 0 ? QStringLiteral("Item") : QStringLiteral("item"))
                          .arg(i, 2, 10, QLatin1Char('0'));
            if (i % 6 == 0)
                r.title += QStringLiteral(" 회의");
            if (i % 9 == 0)
                r.title += QStringLiteral(" 100%");
            if (i % 11 == 0)
                r.title += QStringLiteral(" it's");
            if (i % 13 == 0)
                r.title += QStringLiteral(" a_b");
            // The word is in the body only and in capitals, so the search for "hidden" needs both
            // the text column and case folding.
            r.text = i % 8 == 0 ? QStringLiteral("body HIDDEN word") : QStringLiteral("body");
            // 37 and 60 share no factor, so all 60 values differ: note 1 gets 4700 and note 2 gets
            // 2400. The same holds for 23 below. With distinct titles too, each order ends in a
            // key without ties, and the expected list is unambiguous.
            r.reg = 1000 + (i * 37 % 60) * 100.0;
            r.create = seoul(2026, 5, 1) + (i * 23 % 60) * 3600.0;
            if (r.kind == 1) {
                r.due = todoDue[i % 8];
                // An undated to-do keeps its due value, so a rule that looked at due without
                // nodate would list it wrongly.
                r.nodate = i % 7 == 0 ? 1 : 0;
                r.checked = i % 5 == 0 ? 1 : 0;
                r.status = statuses[i % 6];
            } else if (r.kind == 3) {
                r.due = annivDue[(i / 3) % 4];
                r.nodate = 0;
            }
            // Gives 0, 1, 2 and 5 in blocks of four notes; notes 12 to 15 are the first with 5.
            r.priority = (i / 4) % 4 == 3 ? 5 : (i / 4) % 4;
            // Has to come before the other two tests, since multiples of 35 satisfy both. Notes 0
            // and 35 carry both tags.
            if (i % 35 == 0)
                r.tagids = QStringLiteral("00007||00012|");
            else if (i % 5 == 0)
                r.tagids = QStringLiteral("00007|");
            else if (i % 7 == 0)
                r.tagids = QStringLiteral("00012|");
            NoteRow row = ListTest::row(r.title, r.kind, r.folder, r.reg, r.create, r.due, r.nodate, r.checked,
                                        r.status, r.priority, r.text);
            row.tagids = r.tagids;
            addNote(row);
            refs_.append(r);
        }
        gSettings.OPT_CALFILTER = 0x101111;
        gSettings.OPT_TODAYCALFILTER = 0x1011;
    }

    // day: a day picked in the calendar (its window replaces the tab).
    QStringList expected(int view, int tab, int filter, const QString& search, const QString& tag, int order,
                         bool reversed, bool passcode, std::optional<double> day = std::nullopt) const
    {
        // Tag names are found in any letter case.
        const int tagNo = tag.compare(QLatin1String("Urgent"), Qt::CaseInsensitive) == 0
                              ? 7
                              : (tag == QStringLiteral("회의록") ? 12 : 0);
        QList<Ref> rows;
        for (const Ref& r : refs_) {
            // Views 0, -2 and -3 reach across folders and leave out the locked folder 2 when a
            // passcode is set. Opening folder 2 itself still lists its notes, and -1 stands for
            // notes without a folder.
            const bool spans = view == 0 || view == -2 || view == -3;
            if (spans ? (passcode && r.folder == 2) : (r.folder != (view == -1 ? 0 : view)))
                continue;
            if (!kindAllowed(filter, r.kind))
                continue;
            if (day) {
                const double b = *day, e = *day + 86399;
                // Undated notes and kinds 0 and 4 belong to the day they were created; dated
                // to-dos and anniversaries belong to the day they are due.
                const bool byCreation = (r.nodate == 1 || r.kind == 0 || r.kind == 4) && r.create >= b && r.create <= e;
                const bool byDue = (r.kind == 1 || r.kind == 3) && r.nodate == 0 && r.due >= b && r.due <= e;
                if (!byCreation && !byDue)
                    continue;
                if (view == -2 && tab >= 1 && tab <= 4 && r.nodate != 0)
                    continue;   // the Today folder keeps only dated items of the day
            } else if (!inTab(r, tab, t0_)) {
                continue;
            }
            // A literal substring test, so % and _ in the search word have no special meaning.
            if (!search.isEmpty() && !foldAscii(r.title).contains(foldAscii(search)) &&
                !foldAscii(r.text).contains(foldAscii(search)))
                continue;
            // An unknown tag leaves tagNo at 0, and no note carries 00000, so the list comes out
            // empty.
            if (!tag.isEmpty() && !r.tagids.contains(QStringLiteral("%1").arg(tagNo, 5, 10, QLatin1Char('0'))))
                continue;
            rows.append(r);
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Ref& a, const Ref& b) { return orderCmp(a, b, order, reversed) < 0; });
        QStringList out;
        for (const Ref& r : rows)
            out << r.title;
        return out;
    }

    // Writes the order to the list settings, the Today settings and every folder row, so each view
    // gets it wherever it looks. The rows are changed by SQL, hence the reload.
    void setOrder(int order, bool reversed)
    {
        gSettings.OPT_LISTORDER = order;
        gSettings.OPT_LISTORDER2 = reversed ? 1 : 0;
        gSettings.OPT_TODAYLISTORDER = order;
        gSettings.OPT_TODAYLISTORDER2 = reversed ? 1 : 0;
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET listorder=%1, listorder2=%2")
                                  .arg(order)
                                  .arg(reversed ? 1 : 0)));
        db().reloadFolderList();
    }

    QList<Ref> refs_;
    double t0_ = 0;
};

} // namespace

// Compares 9100 lists: 5 orders, 2 directions, 2 passcode states, 7 views, 5 tabs and 13 filters.
TEST_F(ListMatrixTest, EveryViewTabOrderSearchAndTagMatchesTheRules)
{
    const double may2 = seoul(2026, 5, 2), tomorrow = seoul(2026, 6, 10);
    const struct { const char* search; const char* tag; std::optional<double> day; } filters[] = {
        {"", "", {}},       {"회의", "", {}},      {"100%", "", {}},         {"'", "", {}},
        {"_", "", {}},      {"hidden", "", {}},    {"", "Urgent", {}},       {"", "회의록", {}},
        {"ITEM", "urgent", {}}, {"", "no such tag", {}}, {"", "", may2},    {"", "", tomorrow},
        {"item", "", tomorrow},
    };
    int checked = 0, failures = 0;
    for (const int order : {0, 1, 2, 3, 4}) {
        for (const bool reversed : {false, true}) {
            // Set in the outer loops because it rewrites the folder rows and rebuilds the cache;
            // this way it runs ten times.
            setOrder(order, reversed);
            for (const char* passcode : {"", "1234"}) {
                gSettings.OPT_PASSCODELOCK = QString::fromLatin1(passcode);
                for (const int view : {0, -1, -2, -3, 1, 2, 3}) {
                    for (const int tab : {0, 1, 2, 3, 4}) {
                        for (const auto& f : filters) {
                            const QString search = QString::fromUtf8(f.search);
                            const QString tag = QString::fromUtf8(f.tag);
                            // The same value goes to expected() and to the request, so both sides
                            // start from one filter.
                            const int filter = filterOf(view);
                            const QStringList want =
                                expected(view, tab, filter, search, tag, order, reversed, *passcode != 0, f.day);
                            const std::optional<double> end =
                                f.day ? std::optional<double>(*f.day + 86399) : std::nullopt;
                            const QStringList got = titles(view, tab, filter, search, tag, f.day, end);
                            ++checked;
                            // failures goes up on every mismatch, but only the first ten are
                            // printed; the check at the end reports the total.
                            if (got != want && ++failures <= 10) {
                                ADD_FAILURE() << "view " << view << " tab " << tab << " order " << order
                                              << (reversed ? " reversed" : "") << " search '" << f.search
                                              << "' tag '" << f.tag << "' day " << f.day.value_or(0)
                                              << " passcode '" << passcode << "'\n got: "
                                              << got.join(QStringLiteral(", ")).toStdString()
                                              << "\nwant: " << want.join(QStringLiteral(", ")).toStdString();
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << checked << " lists";
}

// Asks expected() alone and sends no list request, so a failure here points to the fixture's data.
TEST_F(ListMatrixTest, FixtureCoversEveryTabAndKind)
{
    // Guards the matrix above against a fixture that would make it vacuous.
    for (const int tab : {1, 2, 3, 4})
        EXPECT_GE(expected(-2, tab, 0x1111, {}, {}, 0, false, false).size(), 3) << "tab " << tab;
    for (const int folder : {0, 1, 2, 3})
        EXPECT_GE(expected(folder == 0 ? -1 : folder, 0, 0x1111, {}, {}, 0, false, false).size(), 10);
    EXPECT_GE(expected(0, 0, 0x1111, QStringLiteral("100%"), {}, 0, false, false).size(), 2);
    EXPECT_GE(expected(0, 0, 0x1111, QStringLiteral("'"), {}, 0, false, false).size(), 2);
    // Five titles contain an underscore. Read as a LIKE wildcard it would match all 60 notes, so
    // the matrix can tell the two apart.
    EXPECT_LT(expected(0, 0, 0x1111, QStringLiteral("_"), {}, 0, false, false).size(), 60);
    EXPECT_GE(expected(0, 0, 0x1111, {}, {}, 0, false, false, seoul(2026, 5, 2)).size(), 5);
    EXPECT_GE(expected(0, 0, 0x1111, {}, {}, 0, false, false, seoul(2026, 6, 10)).size(), 3);
}
