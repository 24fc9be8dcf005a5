/*
 * Turns the model's tags into table rows and carries a rename or delete from the row's control
 * through an alert to the model and back into a rebuilt table. Between a question and its answer
 * the screen keeps the tag's idx, not its row, because the list can be read again meanwhile;
 * rowOfTag() finds the row afresh. Alert callbacks hold a QPointer to the screen in case it is
 * deleted while the alert is open.
 */
#include "settings/tags/TagListDlg.h"

#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/GroupedTable.h"

#include <QPointer>
#include <QResizeEvent>

namespace {
QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }
}

TagListDlg::TagListDlg(QWidget* parent) : NavScreen(parent), table_(new GroupedTable(this))
{
    setTitle(text("116_01"));
    setContentSize(QSize(540, 576));
    table_->setEditing(true);
    connect(table_, &GroupedTable::accessoryButtonTapped, this, [this](TableIndex i) { inputPopup(i.row); });
    connect(table_, &GroupedTable::deleteRequested, this, [this](TableIndex i) { confirmDelete(i.row); });
    model_.load();
    reload();
}

void TagListDlg::reload()
{
    TableSection section;
    const QColor titleColor = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    const QImage icon = ImageCatalog::image(QStringLiteral("bar_icon_tag.png"));
    for (const Data_Tag& tag : model_.tags()) {
        TableRow row;
        row.picture = icon;
        row.title = tag.name();
        row.titleFont = FunctionAppearance::defaultBoldFontWithSize(14);
        row.titleColor = titleColor;
        row.detail = QString::number(tag.noteCount());
        row.detailFont = FunctionAppearance::defaultFontWithSize(12);
        row.detailColor = QColor(128, 128, 128);
        row.accessory = TableRow::Accessory::Button;
        // The table is put in editing mode in the constructor, so the rename button has to be
        // allowed there.
        row.accessoryWhileEditing = true;
        row.buttonTitle = text("21_12");
        row.height = 60;
        row.deletable = true;
        row.tag = tag.idx();
        section.rows << row;
    }
    table_->setSections({section});
}

void TagListDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}

// Gives -1 when the tag has left the list, which inputPopup() and renameAnswered() take as nothing
// to do. With idx values 7, 3, 9 tag 9 is row 2, and once tag 3 is gone it is row 1.
int TagListDlg::rowOfTag(int tagIdx) const
{
    for (int r = 0; r < model_.count(); ++r)
        if (model_.tags()[r].idx() == tagIdx)
            return r;
    return -1;
}

void TagListDlg::inputPopup(int row, const QString& typed)
{
    if (row < 0 || row >= model_.count())
        return;
    const Data_Tag tag = model_.tags()[row];
    AlertQuestion q;
    q.title = text("116_02");
    q.buttons = {text("31_06"), text("31_05")};
    q.cancelIndex = 0;
    q.textFields = {QString()};
    // Null and empty differ here: a null `typed` puts the current name in the field, while an
    // empty one that is not null is shown as empty.
    q.fieldTexts = {typed.isNull() ? tag.name() : typed};
    QPointer<TagListDlg> self(this);
    const int tagIdx = tag.idx();
    showAlert(this, q, [self, tagIdx](int index, const QStringList& texts) {
        if (self && index == 1)
            self->renameAnswered(tagIdx, texts.value(0));
    });
}

void TagListDlg::renameAnswered(int tagIdx, const QString& newName)
{
    const int row = rowOfTag(tagIdx);
    if (row < 0)
        return;
    // The answer comes while the model (this screen) lives.
    model_.rename(row, newName, [this, tagIdx, newName](TagListModel::Rename outcome) {
        // Unchanged is the one outcome after which the model has not read its list again, so the
        // table needs no rebuild.
        if (outcome == TagListModel::Rename::Unchanged)
            return;
        reload();
        const QString key = TagListModel::refusalKey(outcome);
        if (key.isEmpty())
            return;
        // Says why, then asks again: with the tag's current name when the
        // name was refused, with the typed one when the store failed.
        const QString typed = outcome == TagListModel::Rename::Failed ? newName : QString();
        QPointer<TagListDlg> self(this);
        showMessage(this, {}, LocalizedString(key), text("31_05"), [self, tagIdx, typed] {
            if (self)
                self->inputPopup(self->rowOfTag(tagIdx), typed);
        });
    });
}

void TagListDlg::confirmDelete(int row)
{
    if (row < 0 || row >= model_.count())
        return;
    const Data_Tag tag = model_.tags()[row];
    willDeleteTagIdx_ = tag.idx();
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.title = text("155_04").replace(QStringLiteral("%@"), tag.name());
    q.buttons = {text("155_03"), text("31_06")};
    q.destructiveIndex = 0;
    q.cancelIndex = 1;
    QPointer<TagListDlg> self(this);
    showAlert(this, q, [self](int index, const QStringList&) {
        if (self)
            self->deleteAnswered(index == 0);
    });
}

void TagListDlg::deleteAnswered(bool confirmed)
{
    const int row = rowOfTag(willDeleteTagIdx_);
    willDeleteTagIdx_ = -1;
    // The row stays until the store has the delete.
    if (!confirmed || row < 0 || !model_.deleteTag(row, [this](bool ok) {
            if (!ok)
                showMessage(this, {}, text("tag_delete_failed"), text("31_05"));
            reload();
        }))
        reload();
}
