#pragma once
// The tag list screen: every tag with its note count, always in editing mode,
// each row with its rename button and delete control. Rename and delete are
// asked through alerts and written at once (TagListModel).

#include "platform/popover/NavScreen.h"
#include "settings/tags/TagListModel.h"

class GroupedTable;

class TagListDlg : public NavScreen {
    Q_OBJECT
public:
    explicit TagListDlg(QWidget* parent = nullptr);

    TagListModel& model() { return model_; }
    GroupedTable* table() const { return table_; }
    int willDeleteTagIdx() const { return willDeleteTagIdx_; }

    // The rename alert for a row: its current name in the field, or the
    // text typed before when given.
    void inputPopup(int row, const QString& typed = QString());
    // A row's delete control was confirmed: asks with the sheet.
    void confirmDelete(int row);
    void reload();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renameAnswered(int tagIdx, const QString& text);
    void deleteAnswered(bool confirmed);
    int rowOfTag(int tagIdx) const;

    TagListModel model_;
    GroupedTable* table_;
    int willDeleteTagIdx_ = -1;
};
