#pragma once
// A folder row of notefolder, or a virtual folder (0 all notes, -1 no folder,
// -2 Today, -3 calendar view). Plain value class; fields named as the columns
// (themeidx is column `theme`, filter is column `calfilter`).

#include "platform/core/AtomicValue.h"

#include <QColor>
#include <QString>
#include <optional>

class Data_Folder {
public:
    // A new folder: idx -1, empty title, sync on, lock off, showcalendar off,
    // font size 16, filter 0x1111 (notes, to-dos, diary, anniversaries), other numbers 0.
    Data_Folder() = default;

    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    QString defaultCalendar() const { return defaultCalendar_; }
    void setDefaultCalendar(const QString& v) { defaultCalendar_ = v; }
    QString defaultReminderList() const { return defaultReminderList_; }
    void setDefaultReminderList(const QString& v) { defaultReminderList_ = v; }
    std::optional<double> regdate() const { return regdate_; }
    void setRegdate(std::optional<double> v) { regdate_ = v; }
    // The counts may be set by a worker while a screen reads the cached
    // folder: both are atomic.
    int itemcount() const { return itemcount_; }
    void setItemcount(int v) { itemcount_ = v; }
    // Counted in memory; not stored.
    int overdueCount() const { return overdueCount_; }
    void setOverdueCount(int v) { overdueCount_ = v; }
    void addOverdueCount(int d) { overdueCount_.add(d); }
    bool sync() const { return sync_; }
    void setSync(bool v) { sync_ = v; }
    // From the sync settings note; not stored.
    QString notebookguid() const { return notebookguid_; }
    void setNotebookguid(const QString& v) { notebookguid_ = v; }
    int iconidx() const { return iconidx_; }
    void setIconidx(int v) { iconidx_ = v; }
    int orderidx() const { return orderidx_; }
    void setOrderidx(int v) { orderidx_ = v; }
    int fontidx() const { return fontidx_; }
    void setFontidx(int v) { fontidx_ = v; }
    int fontsize() const { return fontsize_; }
    void setFontsize(int v) { fontsize_ = v; }
    int listviewmode() const { return listviewmode_; }
    void setListviewmode(int v) { listviewmode_ = v; }
    int listorder() const { return listorder_; }
    void setListorder(int v) { listorder_ = v; }
    int listorder2() const { return listorder2_; }
    void setListorder2(int v) { listorder2_ = v; }
    bool lock() const { return lock_; }
    void setLock(bool v) { lock_ = v; }
    int type() const { return type_; }
    void setType(int v) { type_ = v; }
    int themetype() const { return themetype_; }
    void setThemetype(int v) { themetype_ = v; }
    int themeidx() const { return themeidx_; }
    void setThemeidx(int v) { themeidx_ = v; }
    int bgidx() const { return bgidx_; }
    void setBgidx(int v) { bgidx_ = v; }
    int filter() const { return filter_; }
    void setFilter(int v) { filter_ = v; }
    int calendarmode() const { return calendarmode_; }
    void setCalendarmode(int v) { calendarmode_ = v; }
    bool showcalendar() const { return showcalendar_; }
    void setShowcalendar(bool v) { showcalendar_ = v; }
    // Mirror folders: colour of the device calendar or list; not stored.
    QColor calColor() const { return calColor_; }
    void setCalColor(const QColor& v) { calColor_ = v; }
    QString desc() const { return desc_; }
    void setDesc(const QString& v) { desc_ = v; }

    // Sets a text or 32-bit number field by its name (restore, transfer).
    // False, with nothing changed, for a name that is not such a field.
    bool setValueForName(const QString& name, const QString& text);

    // Saves the folder through the installed saver (the store installs
    // gDBAccess->updateFolderWithFolderData when it is created): the virtual
    // folders into the settings variables, others as their row. False without
    // a saver or when the save failed.
    bool updateFolderData();
    using Saver = bool (*)(Data_Folder&);
    static void setSaver(Saver saver);

private:
    int idx_ = -1;
    QString title_ = QStringLiteral("");
    QString defaultCalendar_;
    QString defaultReminderList_;
    std::optional<double> regdate_;
    AtomicValue<int> itemcount_ = 0;
    AtomicValue<int> overdueCount_ = 0;
    bool sync_ = true;
    QString notebookguid_;
    int iconidx_ = 0;
    int orderidx_ = 0;
    int fontidx_ = 0;
    int fontsize_ = 16;
    int listviewmode_ = 0;
    int listorder_ = 0;
    int listorder2_ = 0;
    bool lock_ = false;
    int type_ = 0;
    int themetype_ = 0;
    int themeidx_ = 0;
    int bgidx_ = 0;
    int filter_ = 4369;
    int calendarmode_ = 0;
    bool showcalendar_ = false;
    QColor calColor_;
    QString desc_;
};
