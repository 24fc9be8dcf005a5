#pragma once
// The note's settings menu: kind, font and theme rows and a delete button.
// Answers 1 kind, 2 font, 3 theme, 4 delete, 0 closed; writes nothing.
#include "platform/popover/NavScreen.h"
#include "model/Data_Note.h"

class GroupedTable;
class QPushButton;
struct TableIndex;

class NoteSettingMenuCtrl : public NavScreen {
    Q_OBJECT
public:
    explicit NoteSettingMenuCtrl(const Data_Note& note, QWidget* parent = nullptr);

    GroupedTable* listView() const { return listView_; }
    QPushButton* deleteButton() const { return delete_; }
    const Data_Note& note() const { return note_; }

    void onDelete();
    void onClose();

signals:
    void responseNoteSettingMenuCtrl(int code);

private:
    Data_Note note_;
    GroupedTable* listView_;
    QPushButton* delete_;
};
