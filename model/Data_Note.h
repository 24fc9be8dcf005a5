#pragma once
// A note row of the store, or an item built in memory (calendar event kind 2,
// reminder kind 7, holiday kind 8; never stored). Plain value class: fields
// named as the note table's columns. The body text and the attachment columns
// travel beside the object, not in it.
//
// Dates are seconds since 1970; std::nullopt is "no date" (distinct from the
// date 0 s, which setNoteType(0) gives a plain note).

#include "model/ModelConstants.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

using NoteDate = std::optional<double>;

// Where getColor finds folder theme colours (installed by the toolkit and the
// folder cache once they exist; the default answers dark grey for everything).
class NoteColorSource {
public:
    virtual ~NoteColorSource() = default;
    // Theme colour of the folder numbered folderidx, through the folder cache.
    virtual QColor themeColorOfFolder(int folderidx) const = 0;
    // The toolkit's folder theme colour of theme number themeidx.
    virtual QColor themeColor(int themeidx) const = 0;
    // The toolkit's dark grey.
    virtual QColor darkGrey() const = 0;

    // The source in use; never null. set(nullptr) restores the default.
    static const NoteColorSource& current();
    static void set(const NoteColorSource* source);
};

class Data_Note {
public:
    // A new note: idx -1, folder 0, font size 16, nodate 1, alarm off,
    // alarmvalcount 14, no dates, title or tags; everything else 0 or off.
    Data_Note() = default;

    int idx() const { return idx_; }
    void setIdx(int v) { idx_ = v; }
    int folderidx() const { return folderidx_; }
    void setFolderidx(int v) { folderidx_ = v; }
    NoteDate regdate() const { return regdate_; }
    void setRegdate(NoteDate v) { regdate_ = v; }
    int fontidx() const { return fontidx_; }
    void setFontidx(int v) { fontidx_ = v; }
    int fontsize() const { return fontsize_; }
    void setFontsize(int v) { fontsize_ = v; }
    int bgidx() const { return bgidx_; }
    void setBgidx(int v) { bgidx_ = v; }
    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    QString summary() const { return summary_; }
    void setSummary(const QString& v) { summary_ = v; }
    // Stored tag-number form when read from the store; tag-info form from the editor.
    QString tags() const { return tags_; }
    void setTags(const QString& v) { tags_ = v; }
    NoteDate createdate() const { return createdate_; }
    void setCreatedate(NoteDate v) { createdate_ = v; }
    NoteDate duedate() const { return duedate_; }
    void setDuedate(NoteDate v) { duedate_ = v; }

    int settitle() const { return settitle_; }
    void setSettitle(int v) { settitle_ = v; }
    int checked() const { return checked_; }
    void setChecked(int v) { checked_ = v; }
    int notetype() const { return notetype_; }
    // The kind alone, without setNoteType's defaults (a row read back, a
    // parsed footer, a test's note).
    void setNotetypeOnly(int v) { notetype_ = v; }
    int priority() const { return priority_; }
    void setPriority(int v) { priority_ = v; }
    int status() const { return status_; }
    void setStatus(int v) { status_ = v; }
    int nodate() const { return nodate_; }
    void setNodate(int v) { nodate_ = v; }
    int editlock() const { return editlock_; }
    void setEditlock(int v) { editlock_ = v; }
    int html() const { return html_; }
    void setHtml(int v) { html_ = v; }
    int repeatmode() const { return repeatmode_; }
    void setRepeatmode(int v) { repeatmode_ = v; }

    // Weekday repeat flags, day 0 = Monday ... 6 = Sunday.
    bool repeatdayofweek(int day) const { return day >= 0 && day < 7 && repeatdayofweek_[day]; }
    void setRepeatdayofweek(int day, bool on) { if (day >= 0 && day < 7) repeatdayofweek_[day] = on; }

    int repeatunit() const { return repeatunit_; }
    void setRepeatunit(int v) { repeatunit_ = v; }
    int repeatcount() const { return repeatcount_; }
    void setRepeatcount(int v) { repeatcount_ = v; }
    bool alarm() const { return alarm_; }
    void setAlarm(bool v) { alarm_ = v; }
    int alarmvalunit() const { return alarmvalunit_; }
    void setAlarmvalunit(int v) { alarmvalunit_ = v; }
    int alarmvalcount() const { return alarmvalcount_; }
    void setAlarmvalcount(int v) { alarmvalcount_ = v; }
    int alarmeveryday() const { return alarmeveryday_; }
    void setAlarmeveryday(int v) { alarmeveryday_ = v; }
    int extraint1() const { return extraint1_; }
    void setExtraint1(int v) { extraint1_ = v; }
    int extraint2() const { return extraint2_; }
    void setExtraint2(int v) { extraint2_ = v; }
    int extraint3() const { return extraint3_; }
    void setExtraint3(int v) { extraint3_ = v; }
    // Null ("none") unless set.
    QString extratext3() const { return extratext3_; }
    void setExtratext3(const QString& v) { extratext3_ = v; }

    // Event items only: the device event's own start.
    NoteDate duedate2() const { return duedate2_; }
    void setDuedate2(NoteDate v) { duedate2_ = v; }
    // Items built in memory: colour of the device calendar or list.
    QColor calColor() const { return calColor_; }
    void setCalColor(const QColor& v) { calColor_ = v; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool v) { isSelected_ = v; }
    bool isShowDate() const { return isShowDate_; }
    void setIsShowDate(bool v) { isShowDate_ = v; }
    QImage thumbImage() const { return thumbImage_; }
    void setThumbImage(const QImage& v) { thumbImage_ = v; }
    bool isMakingThumb() const { return isMakingThumb_; }
    void setIsMakingThumb(bool v) { isMakingThumb_ = v; }

    // Puts the note into kind `kind` with that kind's defaults. Kind 0 resets
    // the note completely; other kinds keep repeatmode and the weekday flags
    // (callers changing an existing note's kind call setNoteType(0) first).
    // Reads gSettings.OPT_DEFALARMSOUND1/2 and OPT_NOAUTOALARM.
    void setNoteType(int kind);
    // checked becomes 1 or 0; a set flag also clears status.
    void setCheck(bool on);

    // The item's mark colour, and the same at opacity 0.2 (black at 0.05 for holidays).
    QColor getColor() const;
    QColor getBGColor() const;

    // Sets a text or 32-bit number field by its name (restore, transfer):
    // a text field takes text unchanged, a number field its leading integer.
    // False, with nothing changed, for a name that is not such a field.
    bool setValueForName(const QString& name, const QString& text);

    // Every field equal (the view-only ones too).
    bool operator==(const Data_Note&) const = default;

private:
    int idx_ = -1;
    int folderidx_ = 0;
    NoteDate regdate_;
    int fontidx_ = 0;
    int fontsize_ = 16;
    int bgidx_ = 0;
    QString title_;
    QString summary_;
    QString tags_;
    NoteDate createdate_;
    NoteDate duedate_;
    int settitle_ = 0;
    int checked_ = 0;
    int notetype_ = 0;
    int priority_ = 0;
    int status_ = 0;
    int nodate_ = 1;
    int editlock_ = 0;
    int html_ = 0;
    int repeatmode_ = 0;
    bool repeatdayofweek_[7] = {false, false, false, false, false, false, false};
    int repeatunit_ = 0;
    int repeatcount_ = 0;
    bool alarm_ = false;
    int alarmvalunit_ = 0;
    int alarmvalcount_ = 14;
    int alarmeveryday_ = 0;
    int extraint1_ = 0;
    int extraint2_ = 0;
    int extraint3_ = 0;
    QString extratext3_;
    NoteDate duedate2_;
    QColor calColor_;
    bool isSelected_ = false;
    bool isShowDate_ = false;
    QImage thumbImage_;
    bool isMakingThumb_ = false;
};

// Every member moves by its bytes (Qt's shared classes, numbers, optionals), so
// long lists of notes grow by reallocation instead of element-wise moves.
Q_DECLARE_TYPEINFO(Data_Note, Q_RELOCATABLE_TYPE);
