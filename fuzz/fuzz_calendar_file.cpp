// A calendar file as the store reads it: parsed and checked, every event
// built into its series and expanded over the calendar's view, every to-do
// read, the tree written back. Hangs and runaway expansion show as timeouts.

#include "FuzzSupport.h"

#include "platform/calendarstore/EventSeries.h"
#include "platform/calendarstore/IcalItems.h"
#include "platform/calendarstore/IcalSupport.h"

using namespace CalendarStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    QString reason;
    Ical::Tree tree = Ical::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &reason);
    if (!tree)
        return 0;
    QStringList uids;
    for (icalcomponent* c = icalcomponent_get_first_component(tree.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(tree.get(), ICAL_ANY_COMPONENT)) {
        const QString uid = QString::fromUtf8(icalcomponent_get_uid(c));
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT && !uids.contains(uid))
            uids.append(uid);
        else if (icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
            (void)Ical::readReminder(c, QStringLiteral("f"));
    }
    // 2026-12-12 and 360 days either side, as the month calendar asks.
    constexpr double kNow = 1797044400.0, kSpan = 360 * 86400.0;
    ExpansionBudget budget;
    for (const QString& uid : uids) {
        const EventSeries s = EventSeries::fromTree(tree.get(), uid, QStringLiteral("f"));
        QList<EventItem> out;
        s.expand(kNow - kSpan, kNow + kSpan, out, &budget);
        s.expand(kNow, kNow + 31 * 86400.0, out, &budget);
        (void)s.occurrenceAt(s.base.startDate);
    }
    (void)Ical::serialise(tree.get());
    return 0;
}
