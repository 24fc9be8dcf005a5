// The note-info footer: written as HTML for the note service and as
// WordprocessingML for documents, parsed back into a Data_Note.

#include "toolkit/text/FunctionText.h"

#include "model/ModelConstants.h"

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FooterScan.h"
#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/TextRegex.h"

#include <algorithm>
#include <limits>

using namespace vqtext;

namespace {

// Shared by the writer, which repeats it once per priority step, and by getNoteInfo, which
// compares against the same repeats.
const QString kStar = QString(QChar(0x2605));

// The dates family in the device's zone, for callers that set no services.
const FunctionDates& fallbackDates()
{
    // Built on the first call and then shared, so the fallback lambdas need no date object of
    // their own and stay valid after the FunctionText that made them.
    static const FunctionDates dates;
    return dates;
}

// Leading blanks, a sign and digits, as a C-style integer reading: 0 when the
// text does not start with a number.
int intValue(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        neg = t[i++] == QLatin1Char('-');
    // Wider than int, so one more digit can be added before the range check. "2147483648" gives
    // the int maximum, and "-2147483648" gives the int minimum.
    qint64 v = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give wrong
    // values, so only ASCII digits count. Reading stops at the first other character: "12pt" gives
    // 12.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 0x80) {
        v = v * 10 + (t[i].unicode() - u'0');
        if (v > std::numeric_limits<int>::max())
            return neg ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        ++i;
    }
    return int(neg ? -v : v);
}

// The nine field texts of a note; values escaped for XML and HTML.
struct FooterFields {
    // An empty text means the part is left out. P and X bring their own leading bar, A and U their
    // closing bar, so that footer can set them side by side without doubled or missing separators.
    QString C, P, S, X, T, U, D, R, A;
    // True only when D holds a formatted date. It stays false for "Someday", and then neither
    // repeat nor alarm is written.
    bool dueIsDate = false;
};

// Turns the note into texts that footer places without further checks. The service members are
// called directly, so svc must come from noteInfoServices, which fills the empty ones.
FooterFields footerFields(const Data_Note& n, const NoteInfoServices& svc)
{
    FooterFields f;
    f.C = escapeXml(svc.dateToUSString(n.createdate()));
    // A priority outside 1 to 5 leaves P empty. Priority 3 gives "| Priority : ★★★ ", with the
    // trailing space before the next bar.
    if (n.priority() >= 1 && n.priority() <= 5)
        f.P = QStringLiteral("| Priority : ") + kStar.repeated(n.priority()) + QLatin1Char(' ');

    f.S = QStringLiteral("Background%1, Font%2, Size%3").arg(n.bgidx()).arg(n.fontidx()).arg(n.fontsize());
    QStringList names;
    for (const QString& name : svc.tagNamesFromTags(n.tags())) {
        if (!name.isEmpty())
            names << escapeXml(name);
    }
    if (!names.isEmpty())
        f.S += QStringLiteral(" | Tags : ") + names.join(QStringLiteral(", "));

    // Zero and empty extras are skipped. Each one written starts with a bar and ends with a space,
    // so several can follow one another and the shape's own bar closes the last.
    if (n.extraint1() != 0)
        f.X += QStringLiteral("| Extraint1 : %1 ").arg(n.extraint1());
    if (n.extraint2() != 0)
        f.X += QStringLiteral("| Extraint2 : %1 ").arg(n.extraint2());
    if (n.extraint3() != 0)
        f.X += QStringLiteral("| Extraint3 : %1 ").arg(n.extraint3());
    if (!n.extratext3().isEmpty())
        f.X += QStringLiteral("| Extratext3 : %1 ").arg(escapeXml(n.extratext3()));

    if (n.notetype() == 3)
        f.T = QStringLiteral("Anniversary");
    else if (n.notetype() == 4)
        f.T = QStringLiteral("Diary");
    else if (n.notetype() != 0)
        f.T = n.checked() ? QStringLiteral("Completed") : QStringLiteral("Incomplete");

    // The status word goes only with kinds that are written as Completed or Incomplete. A status
    // without a word here leaves U empty, and it then reads back as the default.
    if (n.notetype() != 0 && n.notetype() != 3 && n.notetype() != 4) {
        QString word;
        switch (n.status()) {
        case 5: word = QStringLiteral("InProgress"); break;
        case -20: word = QStringLiteral("Canceled"); break;
        case -15: word = QStringLiteral("Pending"); break;
        case -5: word = QStringLiteral("Waiting"); break;
        default: break;
        }
        if (!word.isEmpty())
            f.U = QStringLiteral(" Status : %1 |").arg(word);
    }

    // Only kinds 1 and 3 carry a due date, and only while nodate is 0. This must run before the
    // repeat and alarm block, which depends on dueIsDate.
    if ((n.notetype() == 1 || n.notetype() == 3) && n.nodate() == 0) {
        if (n.duedate() && *n.duedate() == kSomeDayDue) {
            f.D = QStringLiteral("Someday");
        } else {
            f.D = escapeXml(svc.dateToUSString(n.duedate()));
            f.dueIsDate = !f.D.isEmpty();
        }
    }

    if (f.dueIsDate) {
        // Mode 1 writes unit and count, so unit 1 with count 2 gives "Weekly,2". Mode 2 writes the
        // chosen days, such as "Mon,Wed". The reader tells them apart by the first word.
        if (n.repeatmode() == 1) {
            static const char* const units[] = {"Daily", "Weekly", "Monthly", "Yearly"};
            if (n.repeatunit() >= 0 && n.repeatunit() <= 3)
                f.R = QStringLiteral("%1,%2").arg(QLatin1String(units[n.repeatunit()])).arg(n.repeatcount());
        } else if (n.repeatmode() == 2) {
            static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
            QStringList on;
            for (int d = 0; d < 7; ++d) {
                if (n.repeatdayofweek(d))
                    on << QLatin1String(days[d]);
            }
            f.R = on.join(QLatin1Char(','));
        }
        if (n.alarm()) {
            QString unit;
            // With extraint1 set, the unit is written as its plain number, which getNoteInfo
            // accepts when it matches none of the words. Otherwise units 1 to 4 become words, and
            // a unit outside that range writes no alarm.
            if (n.extraint1() != 0) {
                unit = QString::number(n.alarmvalunit());
            } else {
                static const char* const words[] = {"On-Time", "Min", "Hour", "Day"};
                if (n.alarmvalunit() >= 1 && n.alarmvalunit() <= 4)
                    unit = QLatin1String(words[n.alarmvalunit() - 1]);
            }
            // The stored count is one less than the count shown: 14 is written as 15, and
            // getNoteInfo subtracts the one again. Both sides must change together.
            if (!unit.isEmpty())
                f.A = QStringLiteral(" Alarm : %1,%2 |").arg(unit).arg(n.alarmvalcount() + 1);
        }
    }
    return f;
}

// Fills %@ placeholders in order (the values may contain "%").
QString fill(const QString& shape, const QStringList& values)
{
    QString out;
    qsizetype from = 0;
    int k = 0;
    for (;;) {
        const qsizetype at = shape.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        // Only the shape is searched, never the output, so a "%@" inside a tag or extra text is
        // kept as it is and cannot shift the later values.
        out += QStringView(shape).mid(from, at - from);
        // value() gives an empty string past the end of the list, so a list that is too short
        // leaves blanks instead of reading out of range.
        out += values.value(k++);
        from = at + 2;
    }
    out += QStringView(shape).mid(from);
    return out;
}

// Chooses one of four line shapes and fills it. The values must be listed in the order of the
// placeholders, since they are matched by position alone.
QString footer(const FooterFields& f, const Data_Note& n, bool docx)
{
    const QString head = docx
        ? QStringLiteral("<w:p><w:r><w:cr/></w:r></w:p><w:p><w:r><w:rPr><w:color w:val=\"aaaaaa\"/><w:sz w:val=\"9\"/></w:rPr><w:t xml:space=\"preserve\">| Created : %@ ")
        : QStringLiteral("<br/><br/><font size=\"1\"><span style=\"font-size: 9px;\"><font color=\"#AAAAAA\"> ");
    const QString lineEnd = docx ? QStringLiteral("</w:t></w:r></w:p>") : QStringLiteral("</font></span></font>");
    const QString second = docx
        ? QStringLiteral("<w:cr/><w:p><w:r><w:rPr><w:color w:val=\"aaaaaa\"/><w:sz w:val=\"9\"/></w:rPr><w:t xml:space=\"preserve\">")
        : QStringLiteral("<br/><font size=\"1\"><span style=\"font-size: 9px;\"><font color=\"#AAAAAA\">");
    // Only the document head has a placeholder for the creation date, so C is listed only for
    // docx. Listing it for HTML would move every later value one place on.
    QStringList first;
    if (docx)
        first << f.C;
    first << f.P << f.S;

    // Kind 0 has no to-do line, so the extras go at the end of the style line. The other kinds
    // carry them on the second line.
    if (n.notetype() == 0)
        return fill(head + QStringLiteral("%@| Style : %@ %@|") + lineEnd, first << f.X);
    const QString line1 = head + QStringLiteral("%@| Style : %@ |") + lineEnd;
    const bool dated = (n.notetype() == 1 || n.notetype() == 3) && !f.D.isEmpty();
    // With X "| Extraint1 : 1 ", A " Alarm : Min,15 |" and no status, the end reads "| Repeat :
    // Weekly,2 | Extraint1 : 1 | Alarm : Min,15 |".
    if (dated && !f.R.isEmpty())
        return fill(line1 + second + QStringLiteral("| To-do : %@ | Due date : %@ | Repeat : %@ %@|%@%@") + lineEnd,
                    first << f.T << f.D << f.R << f.X << f.A << f.U);
    if (dated)
        return fill(line1 + second + QStringLiteral("| To-do : %@ | Due date : %@ %@|%@%@") + lineEnd,
                    first << f.T << f.D << f.X << f.A << f.U);
    // Used for diaries and for notes without a due text. The alarm is not listed, as A can only be
    // set together with a date.
    return fill(line1 + second + QStringLiteral("| To-do : %@ %@|%@") + lineEnd, first << f.T << f.X << f.U);
}

using Field = FooterField;

// The first "| Key : value |" of text: the value without "|" and the key part.
Field findField(const QString& text, const QString& key)
{
    // Most keys are absent from a footer: without the key's fixed letters
    // there is no match.
    if (!text.contains(QStringView(key).mid(1)))
        return Field{};
    return footerField(text, key);
}

QString withoutSpace(const QString& s)
{
    return withoutWhiteSpace(s);
}

bool same(const QString& a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns a copy of the configured services with the empty members replaced by fallbacks, so the
// writers and the parser can call each member without testing it.
NoteInfoServices FunctionText::noteInfoServices() const
{
    NoteInfoServices s = services_;
    if (!s.tagNamesFromTags) {
        s.tagNamesFromTags = [](const QString& tags) {
            // Tag-info pairs "%05d|name" joined by "|"; stored-form numbers have no name.
            QStringList names;
            const QStringList parts = tags.split(QLatin1Char('|'));
            // The names stand at the odd places: "00001|home|00002|work" splits into four parts,
            // and parts 1 and 3 are taken.
            for (qsizetype i = 1; i < parts.size(); i += 2) {
                if (!parts[i].isEmpty())
                    names << parts[i];
            }
            return names;
        };
    }
    if (!s.tagInfoFromTagNames) {
        // Captures this for cleanupString, so the returned services must not be used after this
        // FunctionText is gone.
        s.tagInfoFromTagNames = [this](const QString& list) {
            QStringList pairs;
            for (const QString& name : list.split(QLatin1Char(','))) {
                // Names that are empty after cleaning are dropped, so a doubled or trailing comma
                // adds no pair. The names "a" and "b" give "00000|a|00000|b".
                const QString clean = cleanupString(name);
                if (!clean.isEmpty())
                    pairs << QStringLiteral("00000|") + clean;
            }
            return pairs.isEmpty() ? QString() : pairs.join(QLatin1Char('|'));
        };
    }
    if (!s.solarDateFromLunarText)
        s.solarDateFromLunarText = [](const QString& t) { return fallbackDates().getDuedateFromLunarDuedateStr(t); };
    if (!s.dateToUSString)
        s.dateToUSString = [](std::optional<double> d) { return fallbackDates().getDateStrUSFromDate(d); };
    if (!s.dateFromUSString)
        s.dateFromUSString = [](const QString& t) { return fallbackDates().getDateFromDateStrUS(t); };
    return s;
}

// The type argument has no effect here, unlike in the docx variant, where a value other than 0
// gives an empty string.
QString FunctionText::getNoteInfoStr(const Data_Note& note, int /*type*/) const
{
    return footer(footerFields(note, noteInfoServices()), note, false);
}

QString FunctionText::getNoteInfoStrForDocx(const Data_Note& note, int type) const
{
    if (type != 0)
        return QString();
    return footer(footerFields(note, noteInfoServices()), note, true);
}

// Looks up each key separately, so a partial footer still fills what it has and the rest keeps the
// model's defaults. The order matters in places: extras are read before the lunar date, and the
// kind before due date and status.
std::optional<Data_Note> FunctionText::getNoteInfo(const QString& text) const
{
    // Every field is delimited by bars, so text without one is turned away before the services are
    // set up.
    if (!text.contains(QLatin1Char('|')))
        return std::nullopt;
    const NoteInfoServices svc = noteInfoServices();
    Data_Note n;
    bool any = false;

    const Field created = findField(text, QStringLiteral("Created"));
    if (created.found) {
        any = true;
        n.setCreatedate(svc.dateFromUSString(cleanupString(created.value)));
    }
    // Only remembered here. It is applied further down, once the To-do field has settled the kind.
    const Field status = findField(text, QStringLiteral("Status"));
    QString statusText;
    if (status.found) {
        any = true;
        statusText = cleanupString(status.value);
    }
    // Read ahead of the To-do part because the lunar conversion at its end needs extraint2 and
    // extratext3.
    const Field e1 = findField(text, QStringLiteral("Extraint1"));
    const Field e2 = findField(text, QStringLiteral("Extraint2"));
    const Field e3 = findField(text, QStringLiteral("Extraint3"));
    const Field et3 = findField(text, QStringLiteral("Extratext3"));
    if (e1.found)
        n.setExtraint1(intValue(e1.value));
    if (e2.found)
        n.setExtraint2(intValue(e2.value));
    if (e3.found)
        n.setExtraint3(intValue(e3.value));
    if (et3.found) // the writer pads the value with a space; the text itself has none
        n.setExtratext3(et3.value.trimmed());
    any = any || e1.found || e2.found || e3.found || et3.found;

    const Field tags = findField(text, QStringLiteral("Tags"));
    if (tags.found) {
        any = true;
        // A blank Tags value still counts as a footer field but leaves the note's tags at their
        // default.
        if (!tags.value.trimmed().isEmpty())
            n.setTags(svc.tagInfoFromTagNames(tags.value));
    }
    const Field prio = findField(text, QStringLiteral("Priority"));
    if (prio.found) {
        any = true;
        const QString stars = withoutSpace(prio.value);
        // Starts from 0, so anything but exactly one to five stars leaves the note without a
        // priority.
        n.setPriority(0);
        for (int k = 1; k <= 5; ++k) {
            if (stars.compare(kStar.repeated(k), Qt::CaseInsensitive) == 0)
                n.setPriority(k);
        }
    }
    const Field style = findField(text, QStringLiteral("Style"));
    if (style.found) {
        any = true;
        // "Background3, Font12, Size16" comes down to "3,12,16". With another number of parts, all
        // three values keep their defaults. No range is checked here; applyNoteFooterFields does
        // that for stored notes.
        const QString digits = digitsCommasAndCarets(withoutSpace(style.value));
        const QStringList parts = digits.split(QLatin1Char(','));
        if (parts.size() == 3) {
            n.setBgidx(intValue(parts[0]));
            n.setFontidx(intValue(parts[1]));
            n.setFontsize(intValue(parts[2]));
        }
    }

    const Field todo = findField(text, QStringLiteral("To-do"));
    if (todo.found) {
        any = true;
        const QString kind = withoutSpace(todo.value);
        if (same(kind, QLatin1String("Anniversary"))) {
            n.setNotetypeOnly(3);
        } else if (same(kind, QLatin1String("Diary"))) {
            n.setNotetypeOnly(4);
        } else {
            // Any text other than the two named kinds reads as kind 1, so a note of another to-do
            // kind does not get its own number back.
            n.setNotetypeOnly(1);
            n.setChecked(same(kind, QLatin1String("Completed")) ? 1 : 0);
        }
        const Field due = findField(text, QStringLiteral("Due date"));
        if (n.notetype() == 1 || n.notetype() == 3) {
            if (due.found) {
                n.setNodate(0);
                // The comparison ignores case, so it matches the writer's "Someday", with or
                // without the space before the closing bar. The kind becomes 1 even if the field
                // said Anniversary, and repeat and alarm are not read.
                if (same(due.value, QLatin1String("SomeDay")) || same(due.value, QLatin1String("SomeDay "))) {
                    n.setNotetypeOnly(1);
                    n.setDuedate(kSomeDayDue);
                } else {
                    n.setDuedate(svc.dateFromUSString(cleanupString(due.value)));
                    const Field repeat = findField(text, QStringLiteral("Repeat"));
                    if (repeat.found) {
                        // split returns at least one part even for an empty value, so parts[0]
                        // below exists.
                        const QStringList parts = withoutSpace(repeat.value).split(QLatin1Char(','));
                        static const char* const units[] = {"Daily", "Weekly", "Monthly", "Yearly"};
                        static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
                        int unit = -1;
                        for (int u = 0; u < 4; ++u) {
                            if (same(parts[0], QLatin1String(units[u])))
                                unit = u;
                        }
                        // "Weekly,2" gives mode 1, unit 1 and count 2. A missing count, or one
                        // outside 0 to 1000, is stored as 0.
                        if (unit >= 0) {
                            n.setRepeatmode(1);
                            n.setRepeatunit(unit);
                            // Counts up to 1,000 are allowed in a note; larger ones are not read.
                            const int count = parts.size() > 1 ? intValue(parts[1]) : 0;
                            n.setRepeatcount((count >= 0 && count <= 1000) ? count : 0);
                        } else {
                            // Without a unit word, the parts are tried as day names. Mode 2 is set
                            // only when one matches, so an unknown text leaves the repeat off.
                            for (const QString& p : parts) {
                                for (int d = 0; d < 7; ++d) {
                                    if (same(p, QLatin1String(days[d]))) {
                                        n.setRepeatmode(2);
                                        n.setRepeatdayofweek(d, true);
                                    }
                                }
                            }
                        }
                    }
                    const Field alarm = findField(text, QStringLiteral("Alarm"));
                    if (alarm.found) {
                        const QStringList parts = withoutSpace(alarm.value).split(QLatin1Char(','));
                        // The writer puts exactly a unit and a count here; any other number of
                        // parts leaves the alarm off.
                        if (parts.size() == 2) {
                            static const char* const words[] = {"On-Time", "Min", "Hour", "Day"};
                            bool named = false;
                            for (int u = 0; u < 4; ++u) {
                                if (same(parts[0], QLatin1String(words[u]))) {
                                    n.setAlarmvalunit(u + 1);
                                    named = true;
                                }
                            }
                            // This branch takes the numeric unit that the writer uses when
                            // extraint1 is set, up to 7.
                            if (!named && intValue(parts[0]) <= 7)
                                n.setAlarmvalunit(intValue(parts[0]));
                            // Undoes the writer's added one: "Min,15" gives unit 2 and stored
                            // count 14. A count below 1 keeps the model's default.
                            const int count = intValue(parts[1]);
                            if (count >= 1)
                                n.setAlarmvalcount(count - 1);
                            n.setAlarm(true);
                        }
                    }
                }
            } else {
                n.setNodate(1);
            }
        } else if (n.notetype() == 4) {
            n.setNodate(1);
        }
        // Tests the kind as it stands after the due date was read, so an Anniversary that turned
        // into kind 1 through "Someday" gets its status too. An unknown word gives 0.
        if (n.notetype() == 1 && !statusText.isEmpty()) {
            if (same(statusText, QLatin1String("InProgress")))
                n.setStatus(5);
            else if (same(statusText, QLatin1String("Canceled")))
                n.setStatus(-20);
            else if (same(statusText, QLatin1String("Pending")))
                n.setStatus(-15);
            else if (same(statusText, QLatin1String("Waiting")))
                n.setStatus(-5);
            else
                n.setStatus(0);
        }
        // Must come after the due date was read, since it replaces that date for anniversaries
        // that have extraint2 set and a lunar text.
        if (n.notetype() == 3 && n.extraint2() != 0 && !n.extratext3().isEmpty()) {
            // The lunar text decides; a text that does not convert keeps the parsed date.
            if (const auto solar = svc.solarDateFromLunarText(n.extratext3()))
                n.setDuedate(solar);
        }
    }
    // Lets the caller tell text without a footer from a footer full of defaults;
    // getPlainTextFromHTMLforEvernote removes the footer only when a note comes back.
    if (!any)
        return std::nullopt;
    return n;
}

// Takes the footer fields out, then finds the text after them by comparing the ends of both
// strings, so that it can be set on its own line.
QString FunctionText::removeNoteInfo(const QString& text) const
{
    const QString stripped = withoutFooterFields(text);
    // An equal length means that nothing was taken out, so there is no tail to look for.
    if (stripped.size() == text.size())
        return stripped;
    // What follows the last field taken out, as it stood: the footer is the
    // note's last line as written here, and another device may type lines
    // after it (the note service's markup joins the first of them to the
    // footer's line). They stay lines of their own after the text before the
    // footer (the blank line written before the footer goes with it), not
    // joined to its last line.
    qsizetype kept = 0;
    // Only stripped bounds the loop, which relies on text being the longer of the two.
    while (kept < stripped.size() && stripped[stripped.size() - 1 - kept] == text[text.size() - 1 - kept])
        ++kept;
    QString tail = text.right(kept);
    // Also true for an empty tail, so a footer at the very end, or one followed only by blanks,
    // needs no rejoining.
    if (std::all_of(tail.cbegin(), tail.cend(), [](QChar c) { return c.isSpace(); }))
        return stripped;
    if (tail.startsWith(QLatin1Char('\n')))
        tail.remove(0, 1);   // the line break that ended the footer's line
    QString head = stripped.left(stripped.size() - kept);
    qsizetype keep = head.size();
    // With "Body", a blank line, the footer and then "more", the tail becomes "more", the head
    // shrinks to "Body", and the result is the two words on consecutive lines.
    while (keep > 0 && head[keep - 1].isSpace())
        --keep;
    head.truncate(keep);
    return head.isEmpty() ? tail : head + QLatin1Char('\n') + tail;
}
