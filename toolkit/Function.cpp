#include "toolkit/Function.h"

Function* gFunction = nullptr;

// Construction order. The bases are built in their declaration order:
//  - FunctionDates: the time zone and calendars, the weekday symbols and the
//    day-name formatter, the today state;
//  - FunctionText: the text family's tables;
//  - FunctionAppearance: the font table, the shared colours, the locale flags
//    and the selected-button image.
// No family reads another's state while it is built, so this order gives the
// same object as building the font table first.
//  - FunctionAlarms: reads the dates family (built before it) and observes
//    the store's badge notices from here on.
Function::Function()
    : FunctionAlarms(static_cast<const FunctionDates&>(*this))
{
    // The footer's date texts follow this object's zone, which resetTimeZone moves.
    NoteInfoServices services = noteInfoServices();
    services.dateToUSString = [this](std::optional<double> d) { return getDateStrUSFromDate(d); };
    services.dateFromUSString = [this](const QString& t) { return getDateFromDateStrUS(t); };
    services.solarDateFromLunarText = [this](const QString& t) { return getDuedateFromLunarDuedateStr(t); };
    setNoteInfoServices(services);
}
Function::~Function() = default;

const FunctionDates& functionDates()
{
    if (gFunction)
        return *gFunction;
    static const FunctionDates fallback;
    return fallback;
}
