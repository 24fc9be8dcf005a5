/*
 * A tinted bar with a single text line that remembers a kind taken from the folder and judges
 * editing by keyboard focus.
 */
#include "list/view/QuickEntry.h"

#include "platform/core/Strings.h"

QuickEntryStandIn::QuickEntryStandIn(QWidget* parent) : QWidget(parent), line_(new QLineEdit(this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(248, 246, 241));
    setPalette(pal);
    line_->setFrame(false);
    line_->setPlaceholderText(LocalizedString(QStringLiteral("list_quick_placeholder")));
}

void QuickEntryStandIn::changeFolder(const std::shared_ptr<Data_Folder>& folder)
{
    // A null folder or a negative type leaves the previous kind in force.
    if (folder && folder->type() >= 0)
        kind_ = folder->type();
}

void QuickEntryStandIn::setEnable(bool enabled)
{
    setEnabled(enabled);
}

void QuickEntryStandIn::cancelEdit()
{
    line_->clearFocus();
}

bool QuickEntryStandIn::isEditing() const { return line_->hasFocus(); }

void QuickEntryStandIn::resizeEvent(QResizeEvent*)
{
    // A 320 by 44 bar gives a 296 by 30 line.
    line_->setGeometry(12, 7, width() - 24, height() - 14);
}
