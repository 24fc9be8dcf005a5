/*
 * Sets folder fields from text by name and passes saving to a function installed from outside.
 * setSaver() has to run before updateFolderData() can succeed. The pointer is shared by all
 * folders and atomic, so it may be installed on one thread and read on another.
 */
#include "model/Data_Folder.h"

#include "model/FieldText.h"

#include <atomic>

bool Data_Folder::setValueForName(const QString& name, const QString& text)
{
    static const FieldText::TextField<Data_Folder> texts[] = {
        {"title", &Data_Folder::title_}, {"defaultCalendar", &Data_Folder::defaultCalendar_},
        {"defaultReminderList", &Data_Folder::defaultReminderList_},
        {"notebookguid", &Data_Folder::notebookguid_}, {"desc", &Data_Folder::desc_},
    };
    // sync, lock, showcalendar and regdate stand in neither table, so their names give false.
    static const FieldText::IntField<Data_Folder> ints[] = {
        {"idx", &Data_Folder::idx_}, {"iconidx", &Data_Folder::iconidx_},
        {"orderidx", &Data_Folder::orderidx_}, {"fontidx", &Data_Folder::fontidx_},
        {"fontsize", &Data_Folder::fontsize_}, {"listviewmode", &Data_Folder::listviewmode_},
        {"listorder", &Data_Folder::listorder_}, {"listorder2", &Data_Folder::listorder2_},
        {"type", &Data_Folder::type_}, {"themetype", &Data_Folder::themetype_},
        {"themeidx", &Data_Folder::themeidx_}, {"bgidx", &Data_Folder::bgidx_},
        {"filter", &Data_Folder::filter_}, {"calendarmode", &Data_Folder::calendarmode_},
    };
    // The two counts are atomic, outside the tables' plain int fields.
    if (name == QLatin1String("itemcount")) {
        itemcount_ = FieldText::leadingInt(text);
        return true;
    }
    if (name == QLatin1String("overdueCount")) {
        overdueCount_ = FieldText::leadingInt(text);
        return true;
    }
    return FieldText::setByName(*this, name, text, texts, ints);
}

namespace {
std::atomic<Data_Folder::Saver> g_saver{nullptr};
}

void Data_Folder::setSaver(Saver saver)
{
    g_saver.store(saver);
}

bool Data_Folder::updateFolderData()
{
    // Read once, so that a change between the test and the call cannot turn it null.
    const Saver saver = g_saver.load();
    return saver && saver(*this);
}
