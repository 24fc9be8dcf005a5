#pragma once
// The rules of the show/hide list of the folders that mirror the device's
// calendars (type -3) and reminder lists (type -4): switches, the all-button
// and the move to the end of the folder panel when a folder is shown again.
//
// A change shows at once and goes to the source as one write; the rows are
// read again once the last write came back (a refused one leaves what is
// stored, so its switch goes back, and the screen alerts).

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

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
    // Sets the shown flag of these folders, all or none; shown folders go to
    // the end of the folder order, in this order. done(ok) comes on the
    // thread of context while it lives (later for the store; a fake may
    // answer at once). The store's: stored after context went, the main
    // screen is asked to read the store again.
    virtual void setShown(QObject* context, const QList<int>& idxs, bool shown, std::function<void(bool ok)> done) = 0;
};

class MirrorFolderListState {
public:
    // What the screen hears when a write came back.
    struct Listener {
        std::function<void()> rowsChanged;                        // the rows were read again
        std::function<void(const QString& textKey)> writeFailed;  // after rowsChanged
    };
    explicit MirrorFolderListState(MirrorFolderSource* source, bool withReminderLists = true);
    ~MirrorFolderListState();
    void setListener(Listener listener) { listener_ = std::move(listener); }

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
    // Runs then at once when no write is on its way, otherwise once the last
    // came back stored (so the owner reads a store that has them); a refused
    // write drops it (the user sees why, and stays).
    void whenWritten(std::function<void()> then);
    // Writes asked for and not come back yet.
    int writesPending() const { return writesPending_; }

private:
    void write(const QList<int>& idxs, bool show);
    void settled(bool ok);

    MirrorFolderSource* source_;
    std::unique_ptr<QObject> context_;   // answers come back while it lives
    Listener listener_;
    std::function<void()> afterWrites_;
    int writesPending_ = 0;
    bool withReminders_;
    QList<MirrorFolder> calendars_;
    QList<MirrorFolder> reminders_;
};

// The store's mirror folders (gDBAccess).
std::unique_ptr<MirrorFolderSource> makeStoreMirrorFolderSource();

} // namespace Reminders
