/*
 * Fills an open SQLite database with generated folders, tags and notes through fill, which runs in
 * one transaction on the caller's connection. The notefolder, taglist and note tables must already
 * exist with the columns named in the inserts. Folders and tags come first, then notes whose
 * folder numbers and tag ids are drawn from those ranges. All random choices come from one
 * generator with a fixed seed, so the order of the draws is part of the data.
 */
#pragma once
// The note store the list benchmarks read, written straight into the file:
// 200 folders, 1,000 tags and 100,000 notes of mixed kinds (a third notes,
// a third to-dos, anniversaries and diary entries), three in ten tagged, with
// Korean words and the search-hostile "100%", "it's" and "a_b" in the text.
// Deterministic: the same seed gives the same store in every benchmark.

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>

namespace BenchNotes {

constexpr int kNotes = 100000;
constexpr int kFolders = 200;
constexpr int kTags = 1000;

// fill draws with pick(20), so the list must keep at least twenty entries; further words need a
// larger number there to be used.
inline const char* const kWords[] = {"meeting", "garden", "invoice", "harbor",   "lesson", "travel", "budget",
                                     "recipe",  "project", "doctor", "birthday", "review", "plan",   "한글",
                                     "메모",    "회의",    "장보기", "100%",     "it's",   "a_b"};

inline void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Replaces every folder and note; `todayBegin` anchors the due dates.
inline void fill(sqlite3* db, double todayBegin)
{
    std::mt19937 rng(20260609);
    // Gives 0 to n - 1; n must be above zero. Adding, removing or moving a call shifts every later
    // draw and so changes the rest of the store.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    exec(db, "BEGIN");
    exec(db, "DELETE FROM note");
    exec(db, "DELETE FROM notefolder");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO notefolder (idx, title, regdate, orderidx, iconidx, theme, themetype, fontidx, "
                       "fontsize, bgidx, listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc, "
                       "calfilter) VALUES (?, ?, 0, ?, 0, 0, 0, 0, 16, 0, 0, ?, 0, ?, 1, ?, 0, '', 1052945)",
                       -1, &st, nullptr);
    for (int f = 1; f <= kFolders; ++f) {
        const std::string title = "Folder " + std::to_string(f);
        sqlite3_bind_int(st, 1, f);
        sqlite3_bind_text(st, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, f);
        sqlite3_bind_int(st, 4, f % 5);
        // Locks folders 40, 80, 120, 160 and 200.
        sqlite3_bind_int(st, 5, f % 40 == 0 ? 1 : 0);
        sqlite3_bind_int(st, 6, f % 4);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    // Unlike notes and folders, existing tags are not deleted first; ids 1 to 1,000 are added to
    // what is there.
    sqlite3_prepare_v2(db, "INSERT INTO taglist (idx, tag, notecount) VALUES (?, ?, 0)", -1, &st, nullptr);
    for (int t = 1; t <= kTags; ++t) {
        const std::string name = "tag" + std::to_string(t);
        sqlite3_bind_int(st, 1, t);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    sqlite3_prepare_v2(db,
                       "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, "
                       "settitle, createdate, duedate, notetype, priority, checked, nodate, editlock, html, "
                       "repeatmode, alarm, alarmvalunit, alarmvalcount, status, extraint1, extraint2, tagids) "
                       "VALUES (?, ?, ?, ?, ?, 0, 16, 0, 0, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, 1, 0, ?, 0, 0, ?)",
                       -1, &st, nullptr);
    const double t0 = todayBegin;
    // One draw from fifteen entries: five each of kinds 0 and 1, two of kind 3 and three of kind
    // 4.
    const int kinds[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 3, 3, 4, 4, 4};   // 1/3 notes, 1/3 to-dos ...
    for (int i = 0; i < kNotes; ++i) {
        const int kind = kinds[pick(15)];
        std::string title = std::string(kWords[pick(20)]) + " " + kWords[pick(20)] + " " + std::to_string(i);
        std::string text = title;
        // The bound is drawn again before each pass, so a text gets at least 30 and at most 59
        // extra words, more often near 30.
        for (int w = 0; w < 30 + pick(30); ++w)
            text += std::string(" ") + kWords[pick(20)];
        // Creation falls within the 1,000 days before todayBegin; regdate follows by less than 30
        // days and so may lie after todayBegin.
        const double created = t0 - 86400.0 * 1000 + pick(86400 * 1000);
        const double reg = created + pick(86400 * 30);
        double due = 0;
        int nodate = 1;
        if (kind == 1 || kind == 3) {
            nodate = pick(10) == 0 ? 1 : 0;
            // One in twenty gets the fixed far value, the others an hour between 365 days before
            // and 364 days after. Draws of 400 and 9 give 35 days and 9 hours past todayBegin.
            // Kind 3 then replaces this with a whole number of days.
            due = pick(20) == 0 ? 10000000000.0 : t0 + 86400.0 * (pick(730) - 365) + 3600.0 * pick(24);
            if (kind == 3)
                due = t0 + 86400.0 * (pick(730) - 365);
        }
        std::string tags;
        if (pick(10) < 3) {
            const int n = 1 + pick(3);
            for (int k = 0; k < n; ++k) {
                char buf[16];
                // Ids are padded to five digits, with two bars between them and one at the end: 7
                // and 42 become "00007||00042|". An untagged note keeps an empty string.
                snprintf(buf, sizeof buf, k + 1 < n ? "%05d||" : "%05d|", 1 + pick(kTags));
                tags += buf;
            }
        }
        const int statuses[] = {0, 0, 0, 0, -5, -15, -20};
        sqlite3_bind_text(st, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, pick(kFolders + 1));   // 0: no folder
        sqlite3_bind_double(st, 3, reg);
        sqlite3_bind_text(st, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        // Cuts at 90 bytes, not characters. Thirty words of at least three bytes plus a space make
        // 120, so the text is always long enough.
        sqlite3_bind_text(st, 5, text.c_str(), 90, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 6, created);
        sqlite3_bind_double(st, 7, due);
        sqlite3_bind_int(st, 8, kind);
        sqlite3_bind_int(st, 9, pick(3) * 2 + 1);
        // The draw happens for kind 1 alone, as does the one for the status below; other kinds use
        // up no random number here.
        sqlite3_bind_int(st, 10, kind == 1 && pick(3) == 0 ? 1 : 0);
        sqlite3_bind_int(st, 11, nodate);
        sqlite3_bind_int(st, 12, kind == 1 || kind == 3 ? 1 : 0);
        sqlite3_bind_int(st, 13, kind == 1 ? statuses[pick(7)] : 0);
        sqlite3_bind_text(st, 14, tags.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
}

} // namespace BenchNotes
