/*
 * Assembles the SELECT texts for the note list and the month page from small clause builders, each
 * giving one condition or an empty string. listStatement and monthStatement collect the conditions
 * that are not empty, and whereOf joins them with AND, so a clause holding a top-level OR must
 * bring its own parentheses. The column order is a contract with NoteListRows::readList, which
 * reads by position.
 */
#include "store/NoteListQuery.h"

namespace NoteListQuery {

namespace {

// Fixed notation keeps whole seconds: the default format has six significant digits and would
// write 86399999 as 8.64e+07.
QString num(double v) { return QString::number(v, 'f', 6); }
QString num(int v) { return QString::number(v); }

// These eight columns take positions 0 to 7; the optional summary and extraint2 go between head
// and tail as 8 and 9. A column added or moved here must be followed in readList.
const char* const kListColumnsHead = "SELECT idx,folderidx,regdate,title,fontidx,fontsize,bgidx,settitle,";
const char* const kListColumnsTail =
    "createdate,duedate,notetype,priority,checked,status,nodate,html,repeatmode,alarm,extraint1 FROM note";

// Notes, diary entries and undated items fall in a window by creation date,
// dated to-dos and anniversaries by due date; both bounds included.
QString windowClause(double begin, double end)
{
    return QStringLiteral("(((nodate=1 OR notetype=0 OR notetype=4) AND createdate>=%1 AND createdate<=%2) OR "
                          "((notetype=%3 OR notetype=%4) AND nodate=0 AND duedate>=%5 AND duedate<=%6))")
        .arg(num(begin), num(end), num(1), num(3), num(begin), num(end));
}

// 0 (all notes), -2 (Today) and -3 (calendar view) span every folder; -1
// takes the notes without a folder; any other idx its own notes.
QString folderCondition(int folderIdx)
{
    if (folderIdx == 0 || folderIdx == -2 || folderIdx == -3)
        return {};
    // As a request 0 means all notes, but in the table folderidx 0 marks a note without a folder,
    // hence the change from -1 to 0.
    return QStringLiteral("folderidx=%1").arg(folderIdx == -1 ? 0 : folderIdx);
}

QString whereOf(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

bool hasStoredKinds(int filter)
{
    return (filter & (kFilterNotes | kFilterTodos | kFilterAnniversaries | kFilterDiary)) != 0;
}

QString kindClause(int filter, const QString& column)
{
    // Without a condition, rows of any notetype pass.
    if (filter == kFilterAllStored)
        return {};
    static const struct { int bit; int kind; } kKinds[] = {
        {kFilterNotes, 0}, {kFilterTodos, 1}, {kFilterAnniversaries, 3}, {kFilterDiary, 4},
    };
    QStringList parts;
    for (const auto& k : kKinds) {
        if (filter & k.bit)
            parts << QStringLiteral("%1=%2").arg(column).arg(k.kind);
    }
    // Empty here means that no stored kind was asked for, yet in a WHERE it would act like no
    // restriction at all. Callers therefore test hasStoredKinds first.
    if (parts.isEmpty())
        return {};
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString orderClause(int listorder, int listorder2)
{
    const bool reversed = listorder2 != 0;
    switch (listorder) {
    case 1:
        return reversed ? QStringLiteral("title COLLATE NOCASE DESC") : QStringLiteral("title COLLATE NOCASE ASC");
    case 2:
        return reversed ? QStringLiteral("createdate ASC") : QStringLiteral("createdate DESC");
    // Reversing turns only duedate and createdate around. Kind comes first either way, and within
    // a kind unchecked items stay ahead of checked ones.
    case 3:
        return reversed ? QStringLiteral("notetype DESC, checked ASC, nodate ASC, duedate DESC, priority DESC, "
                                         "status DESC, createdate ASC")
                        : QStringLiteral("notetype DESC, checked ASC, nodate ASC, duedate ASC, priority DESC, "
                                         "status DESC, createdate DESC");
    // Here priority turns around together with the two dates, while checked, nodate and status
    // keep their direction.
    case 4:
        return reversed ? QStringLiteral("checked ASC, priority ASC, nodate ASC, duedate DESC , status DESC, "
                                         "createdate ASC")
                        : QStringLiteral("checked ASC, priority DESC, nodate ASC, duedate ASC, status DESC, "
                                         "createdate DESC");
    default:
        return reversed ? QStringLiteral("regdate ASC") : QStringLiteral("regdate DESC");
    }
}

int orderType(int listorder, int listorder2)
{
    // List orders run from 0 to 4, so adding 5 keeps the two ranges apart: order 2 gives 2,
    // reversed 7.
    return listorder + (listorder2 != 0 ? 5 : 0);
}

QString tabClause(int tab, double t0)
{
    // t0 + 86399 is the last second of today, tomorrow runs from t0 + 86400 to t0 + 172799, and
    // tab 3 starts at t0 + 172800. In tab 1 to-dos have no lower bound, which brings in the
    // overdue ones; anniversaries count only on the day itself.
    switch (tab) {
    case 1:
        // "+duedate": the overdue range covers much of the table, where a scan
        // beats the duedate index (same rows either way).
        return QStringLiteral("(checked=0 AND nodate=0 AND duedate!=%1 AND status!=%2 AND status!=%3 AND "
                              "((+duedate<=%4 AND notetype=%5) OR (duedate>=%6 AND duedate<=%7 AND notetype=%8)))")
            .arg(num(kSomeDayDue), num(kStatusCancelled), num(kStatusOnHold), num(t0 + 86399), num(1), num(t0),
                 num(t0 + 86399), num(3));
    case 2:
        return QStringLiteral("checked=0 AND nodate=0 AND duedate!=%1 AND status!=%2 AND status!=%3 AND "
                              "(duedate>=%4 AND duedate<=%5 AND (notetype=%6 OR notetype=%7))")
            .arg(num(kSomeDayDue), num(kStatusCancelled), num(kStatusOnHold), num(t0 + 86400),
                 num(t0 + 86400 + 86399), num(1), num(3));
    // Waiting items belong here whatever their due date, and an undated item gets in only by
    // waiting.
    case 3:
        return QStringLiteral("checked=0 AND (notetype=%1 OR notetype=%2) AND (nodate=0 OR (nodate=1 AND status=%3)) "
                              "AND (duedate>=%4 OR duedate=%5 OR status=%6)")
            .arg(num(1), num(3), num(kStatusWaiting), num(t0 + 172800), num(kSomeDayDue), num(kStatusWaiting));
    case 4:
        return QStringLiteral("notetype=%1 AND nodate==0 AND (checked=1 OR status=%2 OR status=%3)")
            .arg(num(1), num(kStatusCancelled), num(kStatusOnHold));
    default:
        return {};
    }
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The backslash is the escape character itself, so it needs escaping too: 50%_a becomes
        // 50\%\_a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

std::optional<Statement> listStatement(const ListRequest& r)
{
    if (!hasStoredKinds(r.filter))
        return std::nullopt;

    Statement st;
    QStringList where;

    const QString folder = folderCondition(r.folderIdx);
    if (!folder.isEmpty())
        where << folder;

    // A picked day wins over the tab; the Today folder then keeps only dated items.
    const bool window = r.begin.has_value();
    // A begin without an end makes a window of that single instant. Tab 0 of Today adds no nodate
    // condition, so undated items created in the window stay.
    if (window) {
        where << windowClause(*r.begin, r.end.value_or(*r.begin));
        if (r.folderIdx == -2 && r.tab >= 1 && r.tab <= 4)
            where << QStringLiteral("nodate=0");
    } else {
        const QString tab = tabClause(r.tab, r.todayBegin);
        if (!tab.isEmpty())
            where << tab;
    }

    const QString kinds = kindClause(r.filter);
    if (!kinds.isEmpty())
        where << kinds;

    // Binds are matched to the "?" by order: the word's two patterns, for title and text, must be
    // pushed before the tag's one.
    QStringList search;
    if (!r.searchWord.isEmpty()) {
        search << QStringLiteral("(title LIKE ? ESCAPE '\\' OR text LIKE ? ESCAPE '\\')");
        const QString pattern = QLatin1Char('%') + escapeLike(r.searchWord) + QLatin1Char('%');
        st.binds << pattern << pattern;
    }
    if (r.tagId) {
        // Whole ids only: every stored id is "%05d|" after a '|' or the start,
        // so tag 12 never matches 100012 (a bound value, never spliced text).
        search << QStringLiteral("(('|' || tagids) LIKE ? ESCAPE '\\')");
        // Tag 12 gives the pattern %|00012|%. A stored "00003|00012|" is compared as
        // "|00003|00012|" and matches.
        st.binds << QStringLiteral("%|%1|%").arg(*r.tagId, 5, 10, QLatin1Char('0'));
    }
    where << search;

    // View mode 1 leaves the pair out, which moves every later column two places down; the
    // reader's withSummary must agree.
    const QString prefix = r.listviewmode == 1 ? QString() : QStringLiteral("summary,extraint2,");
    st.sql = QLatin1String(kListColumnsHead) + prefix + QLatin1String(kListColumnsTail) + whereOf(where) +
             QStringLiteral(" ORDER BY ") + orderClause(r.listorder, r.listorder2);
    return st;
}

std::optional<Statement> monthStatement(int folderIdx, int filter, double begin, double end)
{
    if (!hasStoredKinds(filter))
        return std::nullopt;
    QStringList where;
    const QString folder = folderCondition(folderIdx);
    if (!folder.isEmpty())
        where << folder;
    where << windowClause(begin, end);
    const QString kinds = kindClause(filter);
    if (!kinds.isEmpty())
        where << kinds;
    Statement st;
    // No summary pair, no binds and no ORDER BY: rows are read with withSummary false and come in
    // no promised order.
    st.sql = QLatin1String(kListColumnsHead) + QLatin1String(kListColumnsTail) + whereOf(where);
    return st;
}

std::optional<QString> listSummary(const QString& stored, const QString& title, int listviewmode)
{
    if (stored.isEmpty() || stored == QLatin1String("\n"))
        return std::nullopt;
    // Only view modes 2 to 4 adapt the text; the others get it with its line breaks.
    if (listviewmode < 2 || listviewmode > 4)
        return stored;
    if (stored == title)
        return std::nullopt;
    QString text = stored;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Very short texts lose their spaces: "a\nb" becomes "a b" and then "ab". Two line breaks end
    // as an empty string, which is still returned as a summary.
    if (text.size() <= 3)
        text.remove(QLatin1Char(' '));
    return text;
}

} // namespace NoteListQuery
