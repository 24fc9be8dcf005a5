#pragma once
// The column between the folder panel and the note list: the notes, events
// and reminders opened or edited last, newest first, with a clear button and
// an edited-only filter ("OPT_RECENTLISTMODE"). A tap goes to the main screen.

#include "shell/main/MainChildren.h"
#include "model/Data_Note.h"

#include <QList>
#include <QWidget>

class DrawnButton;
class QLabel;
class QScrollArea;
class RecentTable;

class RecentView : public QWidget, public RecentPanel {
    Q_OBJECT
public:
    explicit RecentView(QWidget* parent = nullptr);

    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate_ = d; }
    void OnReload() override;

    void OnShowType();
    // Clears the list in the store (on the store's writer), then reloads;
    // a refused clear keeps the rows and alerts.
    void OnClear();
    // Clears asked for and not finished yet.
    int writesPending() const { return writesPending_; }
    // A tap on row `row`, as the table reports it.
    void didSelectRow(int row);

    const QList<Data_Note>& recentNoteList() const { return recentNoteList_; }
    // Row heights as the table lays them out.
    QList<int> rowHeights() const;
    DrawnButton* filterButton() const { return filterBtn_; }
    DrawnButton* clearButton() const { return clearBtn_; }
    QWidget* table() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    MainViewDelegate* delegate_ = nullptr;
    QList<Data_Note> recentNoteList_;
    QLabel* background_ = nullptr;
    QLabel* title_ = nullptr;
    DrawnButton* clearBtn_ = nullptr;
    DrawnButton* filterBtn_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    RecentTable* table_ = nullptr;
    int writesPending_ = 0;
};
