#pragma once
// The two three-row pickers of the option screens: the badge mode
// (Task_BadgeDlg) and the picture size (General_ImageDlg). A tap moves the
// check mark and sets idx; nothing is stored until the parent screen is
// shown again and reads idx.

#include "platform/popover/NavScreen.h"

#include <QStringList>

class GroupedTable;

class CheckPickerDlg : public NavScreen {
    Q_OBJECT
public:
    CheckPickerDlg(const QString& titleKey, const QStringList& rowKeys, const QString& footerKey, int idx,
                   QWidget* parent = nullptr);

    int idx() const { return idx_; }
    void setIdx(int idx);
    GroupedTable* table() const { return table_; }
    void tapRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();

    QStringList rowKeys_;
    QString footerKey_;
    int idx_;
    GroupedTable* table_;
};

class Task_BadgeDlg : public CheckPickerDlg {
    Q_OBJECT
public:
    // mode: the current badge mode, 0..2.
    explicit Task_BadgeDlg(int mode, QWidget* parent = nullptr);
};

class General_ImageDlg : public CheckPickerDlg {
    Q_OBJECT
public:
    // imgMode: the current picture quality (its row is qualityToRow).
    explicit General_ImageDlg(int imgMode, QWidget* parent = nullptr);
};
