/*
 * Lists the cached folders as a one-choice table and reports the choice when the screen is left,
 * not on each tap. A tap only moves selIdx_ and rebuilds the table, while preSelIdx_ keeps the
 * folder ticked at opening for the comparison in leave(). Both the hide event and the destructor
 * lead to leave(), which runs its report at most once.
 */
#include "settings/folders/SelectFolderDlg.h"

#include "platform/core/Strings.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderBasicModel.h"
#include "settings/folders/ScreenStyle.h"
#include "store/DBAccess.h"

#include <QResizeEvent>

namespace {

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

QList<DBAccess::FolderRef> folders() { return gDBAccess ? gDBAccess->getFolderList() : QList<DBAccess::FolderRef>(); }

} // namespace

SelectFolderDlg::SelectFolderDlg(int selIdx, QWidget* parent)
    : NavScreen(parent), selIdx_(selIdx), preSelIdx_(selIdx), table_(new DecoratedTable(this))
{
    setTitle(L("21_11"));
    setContentSize(QSize(320, 460));
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) { selectRow(index.row); });
    rebuild();
}

// Covers a screen destroyed without a hide that counted as leaving; after an earlier leave() this
// does nothing.
SelectFolderDlg::~SelectFolderDlg() { leave(); }

void SelectFolderDlg::setDelegate(QObject* context, std::function<void(int)> onChosen)
{
    // The context is held in a QPointer, which turns null when the object is destroyed, and
    // leave() then skips the callback.
    context_ = context;
    onChosen_ = std::move(onChosen);
}

SelectFolderDlg::RowLook SelectFolderDlg::lookOf(const Data_Folder& f, int position)
{
    RowLook look;
    // Position decides before type: the first entry is the root whatever its own type, title or
    // count.
    if (position == 0) {
        look.root = true;
        look.title = FolderSettings::FolderBasicModel::noFolderName();
        return look;
    }
    switch (f.type()) {
    case -2:
        look.separator = true;
        look.selectable = false;
        look.title = QStringLiteral("<  %1  >").arg(L("21_20"));
        return look;
    case -3:
    case -4:
        look.selectable = false;
        look.dimmed = true;
        look.kindKey = f.type() == -3 ? QStringLiteral("103_03") : QStringLiteral("108_01");
        break;
    default: break;
    }
    // An item count of -1 means that no count is shown. A folder "Work" with 12 items reads "Work
    // (12)", and with 0 items "Work (0)".
    look.title = f.itemcount() == -1 ? f.title() : QStringLiteral("%1 (%2)").arg(f.title()).arg(f.itemcount());
    return look;
}

void SelectFolderDlg::rebuild()
{
    const QList<DBAccess::FolderRef> list = folders();
    TableSection section;
    QList<QList<RowDecoration>> decos;
    for (int r = 0; r < list.size(); ++r) {
        const Data_Folder& f = *list[r];
        const RowLook look = lookOf(f, r);
        TableRow row;
        row.height = 66;
        row.selectable = look.selectable;
        // The root is matched as 0 and not by its stored index, in step with selectRow(), so
        // opening with selIdx 0 ticks the first row.
        const int idx = r == 0 ? 0 : f.idx();
        row.accessory = idx == selIdx_ && !look.separator ? TableRow::Accessory::Check : TableRow::Accessory::None;
        section.rows << row;

        QList<RowDecoration> d;
        const double alpha = look.dimmed ? 0.5 : 1.0;
        if (!look.separator) {
            RowDecoration pic;
            pic.image = FolderStyle::folderPicture(f);
            pic.frame = QRect(10, 4, 220, 55);
            pic.opacity = alpha;
            d << pic;
            if (f.iconidx() > 0) {
                RowDecoration icon;
                icon.image = FolderStyle::iconPicture(f.iconidx());
                icon.frame = QRect(26, 12, 38, 38);
                icon.opacity = alpha;
                d << icon;
            }
        }
        RowDecoration title;
        title.text = look.title;
        title.font = FolderStyle::bold(14);
        title.color = look.separator ? QColor(170, 170, 170) : QColor(Qt::white);
        title.opacity = alpha;
        title.elide = Qt::ElideMiddle;
        if (look.root) {
            title.frame = QRect(10, 18, 186, 30);
            title.alignment = Qt::AlignCenter;
        } else if (look.separator) {
            title.frame = QRect(10, 18, 220, 30);
            title.alignment = Qt::AlignCenter;
        } else {
            // With a kind line below it, the title moves up from y 20 to 16, leaving room for the
            // small text at y 37.
            title.frame = look.kindKey.isEmpty() ? QRect(70, 20, 140, 30) : QRect(70, 16, 140, 30);
        }
        d << title;
        if (!look.kindKey.isEmpty()) {
            RowDecoration kind;
            kind.text = LocalizedString(look.kindKey);
            kind.font = FolderStyle::plain(8);
            QColor c(Qt::white);
            c.setAlphaF(0.6);
            kind.color = c;
            kind.frame = QRect(71, 37, 140, 14);
            d << kind;
        }
        decos << d;
    }
    table_->setSections({section});
    // Decorations are kept by row index apart from the rows, so the old ones are cleared before
    // the new set is attached; otherwise a shorter list could keep leftovers.
    table_->clearDecorations();
    for (int r = 0; r < decos.size(); ++r)
        table_->setDecorations({0, r}, decos[r]);
}

void SelectFolderDlg::selectRow(int row)
{
    const QList<DBAccess::FolderRef> list = folders();
    // The bounds are tested before list[row] is read. The list is fetched anew here, so its
    // current size counts.
    if (row < 0 || row >= list.size() || !lookOf(*list[row], row).selectable)
        return;
    selIdx_ = row == 0 ? 0 : list[row]->idx();
    rebuild();
}

void SelectFolderDlg::leave()
{
    if (left_)
        return;
    // Set before the callback runs, so a hide or destruction caused by the callback cannot report
    // again.
    left_ = true;
    // Opened on 5, then tapping 8 and 5 again sends nothing; ending on 8 sends 8 once.
    if (selIdx_ != preSelIdx_ && context_ && onChosen_)
        onChosen_(selIdx_);
}

void SelectFolderDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}

void SelectFolderDlg::hideEvent(QHideEvent* event)
{
    // A hide while the screen still has its navigation controller and a visible window is not a
    // departure, so the choice stays open.
    NavScreen::hideEvent(event);
    // Hidden because it was popped (no longer in a stack) or its popover closed.
    if (!navController() || !window()->isVisible())
        leave();
}
