#pragma once
// The rows of the six view modes, as the note table draws them: heights,
// section headers (the to-do mode's today header with its big day number),
// the drawn row kinds and their buttons.

#include "list/rows/RowStateCache.h"
#include "list/view/ListRowPainter.h"

#include <QHash>

#include <functional>

class DrawnRowPainter : public ListRowPainter {
public:
    // What the rows need of the list beyond their items.
    struct Context {
        bool editing = false;
        int folderIdx = 1;
        int listorder = 0;
        double theDate = 0;              // the chosen day, or now
        bool calendarDayChosen = false;  // the month calendar is open with a day chosen
        QList<int> sectionTypes;         // the to-do mode's kind of each section (2: today)
        QList<int> sectionInts;          // the number the list and detail headers of all notes show
        // Folder titles of the to-do rows (Today and all notes) by folder idx, and
        // calendar or list titles of events and reminders by identifier.
        QHash<int, QString> folderTitles;
        QHash<QString, QString> calendarTitles;
        QHash<QString, QString> locations;       // reminder identifier -> location title
        QHash<QString, int> locationProximity;   // reminder identifier -> 2 on leaving
    };
    // A new context also forgets the rows' worked-out states.
    void setContext(Context c)
    {
        ctx_ = std::move(c);
        states_.clear();
    }
    const Context& context() const { return ctx_; }

    int rowHeight(const QList<const Data_Note*>& items, int viewMode) const override;
    int estimatedRowHeight(int viewMode) const override;
    int sectionHeaderHeight(int viewMode) const override;
    int sectionHeaderHeight(int viewMode, int section) const override;
    void paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count,
                            int viewMode) const override;
    void paintSectionHeader(QPainter& p, const QRect& r, int section, const QString& title, int count,
                            int viewMode) const override;
    void paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                  const RowPaintState& state) const override;
    RowHit hitTest(const QList<const Data_Note*>& items, QPointF local, QSize rowSize,
                   const RowPaintState& state) const override;
    void forgetRowStates() override { states_.clear(); }

    // The folder title a to-do row shows (null outside Today and all notes).
    QString folderTitleFor(const Data_Note& n) const;
    bool isTodayHeader(int viewMode, int section) const;

private:
    Context ctx_;
    mutable RowStateCache states_;
};
