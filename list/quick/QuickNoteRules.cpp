/*
 * Works out what a typed line becomes: the kind comes from the folder, the title from the text,
 * and paper, font and dates from the folder and the day shown. The functions keep no state, but
 * checkFilterAndSet and makeNote change the folder they are given, and checkFilterAndSet also
 * writes settings; storing the folder is left to the caller.
 */
#include "list/quick/QuickNoteRules.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/dates/FunctionDates.h"
#include "store/NewNoteFolder.h"

#include <random>

namespace QuickNoteRules {

int kindForFolder(int folderIdx, int folderType)
{
    if (folderType == -3)
        return 2;
    if (folderType == -4)
        return 7;
    int kind = folderType < 0 ? 0 : folderType;
    if (folderIdx == -1 && (kind == 2 || kind == 7))
        kind = 1;
    return kind;
}

bool kindIsFixed(int folderType) { return folderType == -3 || folderType == -4; }

int filterBit(int kind)
{
    switch (kind) {
    case 0: return 0x1;
    case 1: return 0x10;
    case 2: return 0x10000;
    case 3: return 0x1000;
    case 4: return 0x100;
    case 7: return 0x1000000;
    default: return 0;
    }
}

bool checkFilterAndSet(Data_Folder& folder, int kind)
{
    const int bit = filterBit(kind);
    bool changed = false;
    if (bit != 0 && (folder.filter() & bit) == 0) {
        folder.setFilter(folder.filter() | bit);
        changed = true;
    }
    // The setting is written even when the bit was already there, so it follows the folder's
    // filter whatever this function returns.
    if (folder.idx() <= 0) {
        if (folder.idx() == -2)
            gSettings.OPT_TODAYCALFILTER = folder.filter();
        else
            gSettings.OPT_CALFILTER = folder.filter();
    }
    return changed;
}

QString makeTitle(const QString& text)
{
    int n = std::min<int>(60, int(text.size()));
    // When units 60 and 61 form one pair, the cut would leave its first half last, so n drops to
    // 59.
    if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    QString title = text.left(n);
    const int lf = int(title.indexOf(QLatin1Char('\n')));
    if (lf >= 0)
        title.truncate(lf);
    return title;
}

bool titleOnly(int kind) { return kind == 1 || kind == 7 || kind == 3; }

Data_Note makeNote(const QString& text, int kind, Data_Folder& folder, const MakeNoteInput& in)
{
    Data_Note note;
    note.setSettitle(0);
    // The store is not asked here (the UI thread never waits on it): the
    // write checks the folder (NewNoteFolder::checkedOnStore).
    note.setFolderidx(NewNoteFolder::folderOf(in.folderIdx, {}));
    note.setTitle(makeTitle(text));

    int paper = 0;
    if (folder.themetype() != 0) {
        // A background of -1 stays in the folder, so each new note draws its own paper from 0 to
        // 14; the same seed draws the same paper. Other negative values are corrected to 0.
        if (folder.bgidx() != -1) {
            if (folder.bgidx() < 0)
                folder.setBgidx(0);
            paper = folder.bgidx();
        } else {
            std::minstd_rand gen(in.seed);
            paper = int(gen() % 15);
        }
        if (folder.fontidx() < 0)
            folder.setFontidx(0);
        if (folder.fontsize() <= 9)
            folder.setFontsize(16);
    } else {
        if (folder.bgidx() == -1)
            folder.setBgidx(0);
        if (folder.fontidx() == -1)
            folder.setFontidx(0);
        if (folder.fontsize() <= 9)
            folder.setFontsize(16);
        paper = folder.bgidx();
    }
    note.setBgidx(paper);
    note.setFontidx(folder.fontidx());
    note.setFontsize(folder.fontsize());

    if (kind != 0)
        note.setNoteType(kind);
    // A chosen day wins over the tab's due date. Kinds 1 and 3 take it as their due date, while
    // the other kinds take it as their creation date below.
    if (in.selectedDay && (kind == 3 || kind == 1)) {
        note.setDuedate(*in.selectedDay);
        note.setNodate(0);
    } else if (in.todayTabDue && kind == 1) {
        note.setDuedate(*in.todayTabDue);
        note.setNodate(0);
    }
    if (in.selectedDay && kind != 1 && kind != 3)
        note.setCreatedate(*in.selectedDay);
    else
        note.setCreatedate(in.now);
    note.setRegdate(in.now);
    return note;
}

DueButtonLook dueButtonLook(int folderIdx, int todayMenuMode, int folderType, double now,
                            const FunctionDates& dates)
{
    DueButtonLook look;
    if (folderIdx != -2 || todayMenuMode < 1 || todayMenuMode > 3)
        return look;
    look.withBackground = true;
    if (todayMenuMode == 3) {
        look.title = LocalizedString(QStringLiteral("37_19"));
        return look;
    }
    const std::optional<double> due = dates.getDuedateForTodayMode(todayMenuMode, folderType);
    // 36 hours after the day's start is about noon tomorrow, even when a clock change makes today
    // 23 or 25 hours long; the begin of that day is then tomorrow's start.
    const double tomorrow = dates.getDayBegin(dates.getDayBegin(now) + 36 * 3600);
    // Tab 2 has the second label whatever its date; tab 1 gets it only once its due date has
    // reached tomorrow.
    const bool later = todayMenuMode == 2 || (due && *due >= tomorrow);
    look.title = LocalizedString(later ? QStringLiteral("22_09") : QStringLiteral("22_08")) + QLatin1Char('\n') +
                 dates.getHourStrFromDate(due);
    return look;
}

} // namespace QuickNoteRules
