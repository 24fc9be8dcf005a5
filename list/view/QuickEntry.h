#pragma once
// The quick-entry bar above the table, as the list controller uses it. The
// bar itself is QuickNoteView (list/quick); QuickNoteEntry adapts it.

#include "model/Data_Folder.h"

#include <QWidget>

#include <memory>

class QuickNoteView;

class QuickEntry {
public:
    virtual ~QuickEntry() = default;
    virtual QWidget* widget() = 0;
    // The kind a line typed here becomes (0 note, 1 to-do, 2 event, 3 anniversary, 4 diary, 7 reminder).
    virtual int quickNoteType() const = 0;
    virtual void changeQuickNoteType(int kind) = 0;
    virtual void changeFolder(const std::shared_ptr<Data_Folder>& folder) = 0;
    // The same folder read again (a reload): the bar keeps the kind it has.
    virtual void retarget(const std::shared_ptr<Data_Folder>& folder) = 0;
    virtual void setEnable(bool enabled) = 0;
    // Discards a line being typed (or clears a search in force).
    virtual void cancelEdit() = 0;
    // Takes the keyboard away: a typed line is saved, never thrown away.
    virtual void closeKeyboard() = 0;
    virtual bool isEditing() const = 0;
    virtual void setTodayMenuMode(int tab) = 0;
    // The Today folder's add button submits the typed line.
    virtual void addQuickNote() = 0;
    // The real bar, or null.
    virtual QuickNoteView* bar() { return nullptr; }
};

// QuickNoteView behind the list's interface.
class QuickNoteEntry : public QuickEntry {
public:
    explicit QuickNoteEntry(QuickNoteView* view) : view_(view) {}
    QWidget* widget() override;
    int quickNoteType() const override;
    void changeQuickNoteType(int kind) override;
    void changeFolder(const std::shared_ptr<Data_Folder>& folder) override;
    void retarget(const std::shared_ptr<Data_Folder>& folder) override;
    void setEnable(bool enabled) override;
    void cancelEdit() override;
    void closeKeyboard() override;
    bool isEditing() const override;
    void setTodayMenuMode(int tab) override;
    void addQuickNote() override;
    QuickNoteView* bar() override { return view_; }

private:
    QuickNoteView* view_;
};
