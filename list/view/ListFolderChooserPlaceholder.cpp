/*
 * Builds a plain folder list: a first row for no folder, which holds 0, then the store's folders,
 * each row holding its idx for the click handler to answer with.
 */
#include "list/view/ListFolderChooser.h"

#include "platform/core/Strings.h"
#include "store/DBAccess.h"

#include <QListWidget>

QWidget* ListFolderChooserPlaceholder::makeChooser(Answer answer)
{
    auto* list = new QListWidget;
    list->resize(320, 360);
    auto* none = new QListWidgetItem(LocalizedString(QStringLiteral("list_move_none")), list);
    none->setData(Qt::UserRole, 0);
    if (gDBAccess) {
        for (const auto& f : gDBAccess->getFolderList()) {
            // Entries with an idx below 1 or of type -3 or -4 are no targets for a move; leaving
            // them out also keeps 0 for the first row alone.
            if (!f || f->idx() < 1 || f->type() == -3 || f->type() == -4)
                continue;
            auto* item = new QListWidgetItem(f->title(), list);
            item->setData(Qt::UserRole, f->idx());
        }
    }
    QObject::connect(list, &QListWidget::itemClicked, list, [answer](QListWidgetItem* item) {
        answer(1, item->data(Qt::UserRole).toInt());
    });
    return list;
}
