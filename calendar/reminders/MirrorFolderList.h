#pragma once
// The rules of the show/hide list of the folders that mirror the device's
// calendars (type -3) and reminder lists (type -4): switches, the all-button
// and the move to the end of the folder panel when a folder is shown again.

#include <QList>
#include <QString>
#include <memory>

namespace Reminders {

struct MirrorFolder {
    int idx = 0;
    QString title;
    QString color;   // "#RRGGBB" of its calendar
    int filter = 0;  // 0 hidden, non-zero shown
    bool shown() const { return filter != 0; }
};

// Where the mirror folders live (the store; a fake in tests).
class MirrorFolderSource {
public:
    virtual ~MirrorFolderSource() = default;
    virtual QList<MirrorFolder> loadMirrorFolders(int type) = 0;   // -3 or -4, store order
    // Sets the shown flag; a shown folder goes to the end of the folder order.
    virtual bool setShown(int idx, bool shown) = 0;
};

class MirrorFolderListState {
public:
    explicit MirrorFolderListState(MirrorFolderSource* source, bool withReminderLists = true);

    void reload();
    const QList<MirrorFolder>& calendarArray() const { return calendars_; }
    const QList<MirrorFolder>& reminderArray() const { return reminders_; }
    int sectionCount() const { return hasReminderSection() ? 3 : 2; }
    bool hasReminderSection() const { return withReminders_ && !reminders_.isEmpty(); }
    // YES when at least one mirror folder is hidden: the first row shows all.
    bool isBtnStateAllShow() const;
    QString allButtonKey() const { return isBtnStateAllShow() ? QStringLiteral("108_30") : QStringLiteral("108_31"); }

    static int switchTag(int section, int row) { return section == 1 ? 100 + row : 2100 + row; }
    // A switch turned: its tag names the folder. False for an unknown tag.
    bool switchChanged(int tag, bool on);
    void setShowFolder(int idx, bool show);
    // The all-button; true when anything changed (the screen reloads then).
    bool allButtonTapped();
    // Answer to the owner whenever the screen is about to disappear.
    static int leaveAnswer() { return 1; }

private:
    MirrorFolderSource* source_;
    bool withReminders_;
    QList<MirrorFolder> calendars_;
    QList<MirrorFolder> reminders_;
};

// The store's mirror folders (gDBAccess).
std::unique_ptr<MirrorFolderSource> makeStoreMirrorFolderSource();

} // namespace Reminders
