#pragma once
// The SQL of the note list and of the month calendar page, built from the
// request's folder, Today tab, kind filter, order and search. Pure text
// building: no database, so every clause can be tested on its own.
//
// Numbers of our own (folder idx, dates, kinds) are written into the text;
// the search word, the only outside text, is always a bound parameter whose
// LIKE wildcards are escaped, so "%", "_" and quotes match themselves.

#include "model/Data_Note.h"
#include "model/ModelConstants.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace NoteListQuery {

// The model's kind filter bits, statuses and "some day" date, also by their
// qualified names here.
using ::kFilterNotes, ::kFilterTodos, ::kFilterDiary, ::kFilterAnniversaries, ::kFilterEvents,
    ::kFilterHolidays, ::kFilterReminders, ::kFilterAllStored, ::kSomeDayDue, ::kStatusCancelled,
    ::kStatusOnHold, ::kStatusWaiting;

// True when the filter lists any stored kind (notes, to-dos, diary, anniversaries).
bool hasStoredKinds(int filter);

// "(notetype=0 OR notetype=1 ...)" for the stored kinds of the filter, in the
// order notes (0), to-dos (1), anniversaries (3), diary (4); empty for a
// filter of exactly 0x1111 or without stored kinds. `column` names the kind
// column ("a.notetype" inside a join).
QString kindClause(int filter, const QString& column = QStringLiteral("notetype"));

// The ORDER BY text of a folder's list order (0-4; other values act as 0),
// reversed when listorder2 is not 0.
QString orderClause(int listorder, int listorder2);

// The comparator's order type: listorder plus 5 when reversed.
int orderType(int listorder, int listorder2);

// The condition of a Today tab (1 today and overdue, 2 tomorrow, 3 later,
// 4 done/cancelled/on hold) relative to the start of today; empty for any
// other tab.
QString tabClause(int tab, double todayBegin);

// The text with "\", "%" and "_" escaped for LIKE ... ESCAPE '\'.
QString escapeLike(const QString& text);

// A statement text and the texts bound to its "?" in order.
struct Statement {
    QString sql;
    QStringList binds;
};

// Everything the list statement depends on.
struct ListRequest {
    int folderIdx = 0;      // 0 all, -1 no folder, -2 Today, -3 calendar view, > 0 a folder
    int tab = 0;            // Today tab (0 all)
    int filter = kFilterAllStored;
    int listviewmode = 0;   // 1: no summary column
    int listorder = 0;
    int listorder2 = 0;
    QString searchWord;     // empty: no search
    std::optional<int> tagId;   // a selected tag's number (0 for an unknown name)
    NoteDate begin;         // a picked day's window, both or neither
    NoteDate end;
    double todayBegin = 0;  // start of today, for the tab clause
};

// The list statement of the request's stored notes, or nullopt when the
// filter lists no stored kind. Columns: idx, folderidx, regdate, title,
// fontidx, fontsize, bgidx, settitle, [summary, extraint2,] createdate,
// duedate, notetype, priority, checked, status, nodate, html, repeatmode,
// alarm, extraint1.
std::optional<Statement> listStatement(const ListRequest& request);

// The month page statement of a folder for the window [begin, end]: notes,
// diary entries and undated items by creation date, dated to-dos and
// anniversaries by due date. Views 0 (all notes), -2 (Today) and -3
// (calendar view) span every folder; -1 takes the notes without a folder.
// nullopt when the filter lists no stored kind.
std::optional<Statement> monthStatement(int folderIdx, int filter, double begin, double end);

// The summary a list item shows, from the stored summary (null when NULL),
// the title and the folder's view mode; nullopt: the item shows none.
std::optional<QString> listSummary(const QString& stored, const QString& title, int listviewmode);

} // namespace NoteListQuery
