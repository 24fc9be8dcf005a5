#pragma once
// The quick-entry bar above the table, as the list controller uses it. The
// full bar (typing, kinds, submitting) is its own screen; QuickEntryStandIn
// keeps the list usable until it replaces it.

#include "model/Data_Folder.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>

class QuickEntry {
public:
    virtual ~QuickEntry() = default;
    virtual QWidget* widget() = 0;
    // The kind a line typed here becomes (0 note, 1 to-do, 2 event, 3 anniversary, 4 diary, 7 reminder).
    virtual int quickNoteType() const = 0;
    virtual void changeQuickNoteType(int kind) = 0;
    virtual void changeFolder(const std::shared_ptr<Data_Folder>& folder) = 0;
    virtual void setEnable(bool enabled) = 0;
    virtual void cancelEdit() = 0;
    virtual bool isEditing() const = 0;
    virtual void setTodayMenuMode(int tab) = 0;
    // The Today folder's add button submits the typed line.
    virtual void addQuickNote() = 0;
};

class QuickEntryStandIn : public QWidget, public QuickEntry {
    Q_OBJECT
public:
    explicit QuickEntryStandIn(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    int quickNoteType() const override { return kind_; }
    void changeQuickNoteType(int kind) override { kind_ = kind; }
    void changeFolder(const std::shared_ptr<Data_Folder>& folder) override;
    void setEnable(bool enabled) override;
    void cancelEdit() override;
    bool isEditing() const override;
    void setTodayMenuMode(int tab) override { todayTab_ = tab; }
    void addQuickNote() override { line_->clear(); }
    int todayMenuMode() const { return todayTab_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* line_;
    int kind_ = 0;
    int todayTab_ = 0;
};
