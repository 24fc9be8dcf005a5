#include "store/Data_Folder.h"

#include "store/FieldText.h"

bool Data_Folder::setValueForName(const QString& name, const QString& text)
{
    struct TextField { const char* name; QString Data_Folder::*field; };
    struct IntField { const char* name; int Data_Folder::*field; };
    static const TextField texts[] = {
        {"title", &Data_Folder::title_}, {"defaultCalendar", &Data_Folder::defaultCalendar_},
        {"defaultReminderList", &Data_Folder::defaultReminderList_},
        {"notebookguid", &Data_Folder::notebookguid_}, {"desc", &Data_Folder::desc_},
    };
    static const IntField ints[] = {
        {"idx", &Data_Folder::idx_}, {"itemcount", &Data_Folder::itemcount_},
        {"overdueCount", &Data_Folder::overdueCount_}, {"iconidx", &Data_Folder::iconidx_},
        {"orderidx", &Data_Folder::orderidx_}, {"fontidx", &Data_Folder::fontidx_},
        {"fontsize", &Data_Folder::fontsize_}, {"listviewmode", &Data_Folder::listviewmode_},
        {"listorder", &Data_Folder::listorder_}, {"listorder2", &Data_Folder::listorder2_},
        {"type", &Data_Folder::type_}, {"themetype", &Data_Folder::themetype_},
        {"themeidx", &Data_Folder::themeidx_}, {"bgidx", &Data_Folder::bgidx_},
        {"filter", &Data_Folder::filter_}, {"calendarmode", &Data_Folder::calendarmode_},
    };
    for (const auto& f : texts) {
        if (name == QLatin1String(f.name)) {
            this->*(f.field) = text;
            return true;
        }
    }
    for (const auto& f : ints) {
        if (name == QLatin1String(f.name)) {
            this->*(f.field) = FieldText::leadingInt(text);
            return true;
        }
    }
    return false;
}
