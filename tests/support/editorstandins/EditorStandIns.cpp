/*
 * Supplies the editor with a painted, empty info panel and a popover listing the folders of
 * gDBAccess. StandInCompanions hands out both. A folder picked in the list travels back through
 * the answer callback, after the call that opened the popover has returned.
 */
#include "tests/support/editorstandins/EditorStandIns.h"

#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "store/DBAccess.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>

StandInInfoPanel::StandInInfoPanel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

int StandInInfoPanel::getHeight() const { return infoPanelHeight(note_, false); }

void StandInInfoPanel::resetUI(const Data_Note& note)
{
    note_ = note;
    update();
}

void StandInInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel insets put the one-pixel outline on whole pixels. The larger bottom inset
    // leaves a clear strip: at height 100 the box ends at 89.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -10.5), 8, 8);
    p.fillPath(path, QColor(255, 255, 255, 90));
    p.setPen(QColor(0, 0, 0, 60));
    p.drawPath(path);
}

Popover* StandInFolderChooser::choose(QWidget* editor, const QRect& anchor, int selectedIdx,
                                          std::function<void(int, int)> answer)
{
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    if (gDBAccess) {
        for (const DBAccess::FolderRef& f : gDBAccess->getFolderList()) {
            // Null entries and those with an index of 0 or less are not offered.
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
    // Rows count 44 each plus 8: three folders give 140, ten would give 448 and are held to 440.
    // An empty list keeps the height of one row, 52.
    pop->setContentSize(QSize(300, qMin(440, 44 * qMax(1, list->count()) + 8)));
    QObject::connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    // Both captures are copies, since the click comes after choose() has returned. Code 0 means
    // the selected folder was picked again, 1 means another one.
    QObject::connect(list, &QListWidget::itemClicked, pop, [answer, selectedIdx](QListWidgetItem* item) {
        const int idx = item->data(Qt::UserRole).toInt();
        if (answer)
            answer(idx == selectedIdx ? 0 : 1, idx);
    });
    pop->presentFromRect(anchor, Popover::Arrow::Up);
    return pop;
}

std::unique_ptr<InfoPanel> StandInCompanions::makeInfoPanel(QWidget* parent, const Data_Note& note)
{
    auto panel = std::make_unique<StandInInfoPanel>(parent);
    // Set before the panel is handed out, so getHeight() already answers for this note.
    panel->resetUI(note);
    return panel;
}

std::unique_ptr<InfoPanel> StandInCompanions::makeInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)>)
{
    // The answer callback is dropped: this panel has nothing to press.
    return makeInfoPanel(parent, static_cast<const Data_Note&>(note));
}

Popover* StandInCompanions::chooseFolder(QWidget* editor, const QRect& anchor, int selectedIdx,
                                         std::function<void(int, int)> answer)
{
    // A local chooser is enough, because the popover keeps no reference to it.
    StandInFolderChooser chooser;
    return chooser.choose(editor, anchor, selectedIdx, std::move(answer));
}
