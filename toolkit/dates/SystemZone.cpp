// The system's zone rules as an ICU rule-based zone: one rule per offset,
// holding the instants at which the zone changes to it.

#include "toolkit/dates/SystemZone.h"

#include "toolkit/dates/IcuBridge.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <unicode/rbtz.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>

using namespace icubridge;

namespace {

// The span whose changes are copied; past its end the last offset holds.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2200;
// What QTimeZone's offset data holds for an offset it does not know.
constexpr int kUnknown = std::numeric_limits<int>::min();

struct Offsets {
    int32_t rawMs = 0;
    int32_t dstMs = 0;
    bool operator<(const Offsets& o) const { return std::pair(rawMs, dstMs) < std::pair(o.rawMs, o.dstMs); }
};

Offsets offsetsOf(const QTimeZone::OffsetData& d)
{
    const int dst = d.daylightTimeOffset == kUnknown ? 0 : d.daylightTimeOffset;
    return {int32_t(d.offsetFromUtc - dst) * 1000, int32_t(dst) * 1000};
}

std::unique_ptr<icu::TimeZone> fromSystem(const QTimeZone& zone, const QString& id)
{
    const QDateTime from(QDate(kFirstYear, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(kLastYear, 1, 1), QTime(0, 0), Qt::UTC);
    const QTimeZone::OffsetData initial = zone.offsetData(from);
    if (initial.offsetFromUtc == kUnknown)
        return nullptr;
    const Offsets first = offsetsOf(initial);

    // One change at a time: Qt's list of them ends where the file's own table
    // does (2037 in most), while its next change goes on with the file's rule
    // for later years. Right at the table's last change it finds none; a
    // second later it finds the rule's first.
    std::map<Offsets, std::vector<UDate>> starts;
    Offsets inForce = first;
    QDateTime at = from;
    for (;;) {
        QTimeZone::OffsetData t = zone.nextTransition(at);
        if (!t.atUtc.isValid())
            t = zone.nextTransition(at.addSecs(1));
        if (!t.atUtc.isValid() || t.atUtc >= to)
            break;
        at = t.atUtc;
        if (t.offsetFromUtc == kUnknown)
            continue;
        const Offsets offsets = offsetsOf(t);
        // Some files' tables end in 2038 with an entry that changes nothing.
        if (!(offsets < inForce) && !(inForce < offsets))
            continue;
        inForce = offsets;
        starts[offsets].push_back(UDate(t.atUtc.toMSecsSinceEpoch()));
    }

    const icu::UnicodeString name = toIcu(id);
    auto made = std::make_unique<icu::RuleBasedTimeZone>(
        name, new icu::InitialTimeZoneRule(name, first.rawMs, first.dstMs));
    UErrorCode status = U_ZERO_ERROR;
    int n = 0;
    for (const auto& [offsets, times] : starts) {
        const icu::UnicodeString ruleName = name + icu::UnicodeString(u"/") + icu::UnicodeString(int32_t(n++));
        made->addTransitionRule(new icu::TimeArrayTimeZoneRule(ruleName, offsets.rawMs, offsets.dstMs,
                                                               times.data(), int32_t(times.size()),
                                                               icu::DateTimeRule::UTC_TIME),
                                status);
        if (U_FAILURE(status))
            return nullptr;
    }
    made->complete(status);
    if (U_FAILURE(status))
        return nullptr;
    return made;
}

} // namespace

std::unique_ptr<icu::TimeZone> SystemZone::make(const QString& id)
{
    // Built once per id and process: a zone's changes over three centuries
    // take a while to collect, and the system's files are read once anyway.
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const icu::TimeZone>> made;
    {
        std::lock_guard lock(mutex);
        if (const auto found = made.constFind(id); found != made.constEnd())
            return std::unique_ptr<icu::TimeZone>((*found)->clone());
    }
    const QByteArray ianaId = id.toUtf8();
    std::unique_ptr<icu::TimeZone> zone;
    if (!id.isEmpty()) {
        const QTimeZone system(ianaId);
        if (system.isValid())
            zone = fromSystem(system, id);
    }
    if (!zone)
        zone.reset(icu::TimeZone::createTimeZone(toIcu(id)));
    std::lock_guard lock(mutex);
    made.insert(id, std::shared_ptr<const icu::TimeZone>(zone->clone()));
    return zone;
}
