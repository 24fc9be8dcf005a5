/*
 * Sets a folder's fields from text by field name and saves the folder through gDBAccess. A setter
 * call changes only the object in memory; updateFolderData() is the separate step that hands it to
 * the store, and it gives false when there is no store.
 */
#include "store/Data_Folder.h"

#include "store/DBAccess.h"
#include "store/FieldText.h"

bool Data_Folder::setValueForName(const QString& name, const QString& text)
{
    // Pointers to members name a field without naming an object, so one static table, built on the
    // first call, serves every folder.
    static const FieldText::TextField<Data_Folder> texts[] = {
        {"title", &Data_Folder::title_}, {"defaultCalendar", &Data_Folder::defaultCalendar_},
        {"defaultReminderList", &Data_Folder::defaultReminderList_},
        {"notebookguid", &Data_Folder::notebookguid_}, {"desc", &Data_Folder::desc_},
    };
    // Kept apart from the texts because a member pointer's type includes the type of the field.
    static const FieldText::IntField<Data_Folder> ints[] = {
        {"idx", &Data_Folder::idx_}, {"itemcount", &Data_Folder::itemcount_},
        {"overdueCount", &Data_Folder::overdueCount_}, {"iconidx", &Data_Folder::iconidx_},
        {"orderidx", &Data_Folder::orderidx_}, {"fontidx", &Data_Folder::fontidx_},
        {"fontsize", &Data_Folder::fontsize_}, {"listviewmode", &Data_Folder::listviewmode_},
        {"listorder", &Data_Folder::listorder_}, {"listorder2", &Data_Folder::listorder2_},
        {"type", &Data_Folder::type_}, {"themetype", &Data_Folder::themetype_},
        {"themeidx", &Data_Folder::themeidx_}, {"bgidx", &Data_Folder::bgidx_},
        {"filter", &Data_Folder::filter_}, {"calendarmode", &Data_Folder::calendarmode_},
    };
    return FieldText::setByName(*this, name, text, texts, ints);
}

bool Data_Folder::updateFolderData()
{
    return gDBAccess && gDBAccess->updateFolderWithFolderData(*this);
}
