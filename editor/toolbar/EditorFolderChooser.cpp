/*
 * Lists the store's folders in a popover and reports a click to the caller as a code and a folder
 * index. The list is filled before the popover is sized, because the height depends on the row
 * count.
 */
#include "editor/toolbar/EditorFolderChooser.h"

#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "store/DBAccess.h"

#include <QListWidget>

Popover* PlaceholderFolderChooser::choose(QWidget* editor, const QRect& anchor, int selectedIdx,
                                          std::function<void(int, int)> answer)
{
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    if (gDBAccess) {
        for (const DBAccess::FolderRef& f : gDBAccess->getFolderList()) {
            if (!f || f->idx() <= 0)
                continue;
            auto* item = new QListWidgetItem(f->title(), list);
            item->setData(Qt::UserRole, f->idx());
            if (f->idx() == selectedIdx)
                item->setCheckState(Qt::Checked);
        }
    }
    auto* pop = new Popover(list, editor->window());
    pop->setTitle(LocalizedString(QStringLiteral("toolbar.folders")));
    // 44 a row plus 8, for at least one row and at most 440 high: no folders give 52, three give
    // 140, ten or more 440.
    pop->setContentSize(QSize(300, qMin(440, 44 * qMax(1, list->count()) + 8)));
    // The popover deletes itself once dismissed, so the returned pointer must not be used after
    // that.
    QObject::connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    QObject::connect(list, &QListWidget::itemClicked, pop, [answer, selectedIdx](QListWidgetItem* item) {
        const int idx = item->data(Qt::UserRole).toInt();
        if (answer)
            answer(idx == selectedIdx ? 0 : 1, idx);
    });
    pop->presentFromRect(anchor, Popover::Arrow::Up);
    return pop;
}
