/*
 * A list in which one row carries the check mark. idx_ holds the choice: a tap goes through
 * setIdx, which stores the row and rebuilds the table. No one is notified of a choice, so the
 * opener reads the index when it needs it. The two dialogs at the end supply just their texts and
 * starting row.
 */
#include "settings/options/OptionPickers.h"

#include "platform/core/Strings.h"
#include "settings/options/OptionRules.h"
#include "toolkit/Function.h"
#include "toolkit/controls/GroupedTable.h"

#include <QResizeEvent>

CheckPickerDlg::CheckPickerDlg(const QString& titleKey, const QStringList& rowKeys, const QString& footerKey, int idx,
                               QWidget* parent)
    : NavScreen(parent), rowKeys_(rowKeys), footerKey_(footerKey), idx_(idx), table_(new GroupedTable(this))
{
    setTitle(LocalizedString(titleKey));
    setContentSize(QSize(320, 460));
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { tapRow(i.row); });
    reload();
}

void CheckPickerDlg::setIdx(int idx)
{
    // The index is not checked here; one outside the rows leaves no row marked.
    idx_ = idx;
    reload();
}

void CheckPickerDlg::tapRow(int row)
{
    // With three rows, 0 to 2 are accepted and other taps keep the current choice.
    if (row < 0 || row >= rowKeys_.size())
        return;
    setIdx(row);
}

void CheckPickerDlg::reload()
{
    TableSection s;
    if (!footerKey_.isEmpty())
        s.footer = LocalizedString(footerKey_);
    const QColor color = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    for (int r = 0; r < rowKeys_.size(); ++r) {
        TableRow row;
        row.title = LocalizedString(rowKeys_[r]);
        row.titleFont = FunctionAppearance::defaultBoldFontWithSize(15);
        row.titleColor = color;
        row.shrinkTitleToFit = true;
        row.accessory = r == idx_ ? TableRow::Accessory::Check : TableRow::Accessory::None;
        s.rows << row;
    }
    table_->setSections({s});
}

void CheckPickerDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}

// The mode is used directly as the row number, so 0 marks the first row.
Task_BadgeDlg::Task_BadgeDlg(int mode, QWidget* parent)
    : CheckPickerDlg(QStringLiteral("13_02"), {QStringLiteral("13_03"), QStringLiteral("13_04"), QStringLiteral("13_05")},
                     {}, mode, parent)
{
}

// Unlike the badge picker, the mode is converted to a row here, so whoever reads the index has to
// turn it back with rowToQuality.
General_ImageDlg::General_ImageDlg(int imgMode, QWidget* parent)
    : CheckPickerDlg(QStringLiteral("39_24"), {QStringLiteral("39_25"), QStringLiteral("39_26"), QStringLiteral("39_27")},
                     QStringLiteral("39_29"), OptionRules::qualityToRow(imgMode), parent)
{
}
