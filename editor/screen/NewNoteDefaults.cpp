/*
 * Works out what a new note starts with. theme picks a source for the look, corrects its values
 * and writes most corrections back into that source. The date functions turn a day and the current
 * time into one moment, which timeOnDay chooses by kind; setNoteWithInitDate and beginEditDates
 * then store it as the due date for kinds 1 and 3, or as the create date for the others. Times are
 * seconds since 1970, read as local days.
 */
#include "editor/screen/NewNoteDefaults.h"

#include "editor/content/NoteEditSession.h"
#include "store/NewNoteFolder.h"

#include <QDateTime>

namespace NewNoteDefaults {

namespace {

QDateTime local(double t) { return QDateTime::fromMSecsSinceEpoch(qint64(t * 1000.0)); }

template <class Source>
Theme fixed(Source& s, bool writeBackground)
{
    // The background is written back only on request, so that a themed folder's -1 survives and
    // asks for a random one again next time.
    Theme t;
    t.bgidx = s.bgidx() < 0 ? 0 : s.bgidx();
    t.fontidx = s.fontidx() < 0 ? 0 : s.fontidx();
    t.fontsize = s.fontsize() <= 9 ? 16 : s.fontsize();
    if (writeBackground)
        s.setBgidx(t.bgidx);
    s.setFontidx(t.fontidx);
    s.setFontsize(t.fontsize);
    return t;
}

} // namespace

Theme theme(Data_Folder& folder, Data_Note* previous, const std::function<int()>& random)
{
    Theme t;
    if (folder.themetype() != 0) {
        // The raw value is needed because fixed returns 0 for -1. A random answer of 40 gives
        // background 40 % 18 = 4; without a random source it is 0.
        const int stored = folder.bgidx();
        t = fixed(folder, false);
        if (stored == -1)
            t.bgidx = (random ? random() : 0) % 18;
    } else if (previous) {
        t = fixed(*previous, true);
    } else {
        t = fixed(folder, true);
    }
    // Corrects only the returned theme: a stored 25 comes back as 0 while the source keeps 25.
    if (t.bgidx < 0 || t.bgidx >= 18)
        t.bgidx = 0;
    return t;
}

int folderOfNewNote(int folderIdx) { return NewNoteFolder::folderOf(folderIdx); }

bool isSameDay(double a, double b) { return local(a).date() == local(b).date(); }

double nineOClock(double day)
{
    const QDateTime d(local(day).date(), QTime(9, 0));
    return double(d.toSecsSinceEpoch());
}

double noteTimeOn(double day, double now) { return isSameDay(day, now) ? now : nineOClock(day); }

double timeOnDay(int kind, double day, double now)
{
    if (kind == 1)
        return isSameDay(day, now) ? nextWholeHour(now) : nineOClock(day);
    if (kind == 3)
        return nineOClock(day);
    return noteTimeOn(day, now);
}

double nextWholeHour(double now)
{
    const QDateTime n = local(now);
    // Minutes are cut before the hour is added: 14:20 and 14:00 both give 15:00, and 23:30 gives
    // midnight of the next day.
    const QDateTime hour(n.date(), QTime(n.time().hour(), 0));
    return double(hour.addSecs(3600).toSecsSinceEpoch());
}

void setNoteWithInitDate(Data_Note& note, std::optional<double> createDate, double now)
{
    const int kind = note.notetype();
    const bool dated = kind == 1 || kind == 3;
    const double computed = createDate ? timeOnDay(kind, *createDate, now) : now;
    note.setTitle(dated ? QStringLiteral("") : NoteEditSession::placeholderTitle());
    note.setCreatedate(!createDate || dated ? now : computed);
    if (dated && createDate) {
        note.setNodate(0);
        note.setDuedate(computed);
    }
}

void beginEditDates(Data_Note& note, int kind, std::optional<double> createDate, double now)
{
    // Set before the dates, since they are chosen by the kind read back from the note.
    note.setNoteType(kind == 6 ? 0 : kind);
    const bool dated = note.notetype() == 1 || note.notetype() == 3;
    // The create date stands for its day (a calendar's day starts at 00:00):
    // the note gets the time of that day it is made at, and a to-do or an
    // anniversary is due then, not at the midnight that makes it overdue at once.
    const std::optional<double> onDay =
        createDate ? std::optional<double>(timeOnDay(note.notetype(), *createDate, now)) : std::nullopt;
    note.setCreatedate(!onDay || dated ? now : *onDay);
    if (dated && onDay) {
        note.setNodate(0);
        note.setDuedate(*onDay);
    }
}

} // namespace NewNoteDefaults
