/*
 * Builds the settings menu from the note once, in the constructor, and turns each tap into a
 * single int signal. The table's sections must be set before its row rectangle is read, because
 * the theme picture and the delete button are both placed from that rectangle. Afterwards the
 * screen keeps no state of its own beyond the note it was given: the rows, the button and onClose
 * only emit.
 */
#include "editor/popovers/NoteSettingMenuCtrl.h"

#include "editor/popovers/PopoverRules.h"
#include "editor/popovers/ThemeArt.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/GroupedTable.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>

NoteSettingMenuCtrl::NoteSettingMenuCtrl(const Data_Note& note, QWidget* parent)
    : NavScreen(parent)
    , note_(note)
    , listView_(new GroupedTable(this))
    , delete_(new QPushButton(LocalizedString(QStringLiteral("23_14")), this))
{
    setTitle(LocalizedString(QStringLiteral("162_05")));
    // The height is the sum of the parts: rows of 44, 44 and 70 make 158, then a gap of 6 and the
    // 44 high button give 208. A changed row height needs a new total.
    setContentSize(QSize(320, 208));

    // A plain list: the rows start at the top, above the grouped table's first-section space.
    listView_->setGeometry(0, -GroupedTable::kFirstHeaderSpace, 320, 290 + GroupedTable::kFirstHeaderSpace);
    listView_->setBackgroundColor(Qt::transparent);
    // The button is no child of the table, so it lines up with the last row only while the rows
    // can't scroll.
    listView_->setScrollEnabled(false);
    const QColor darkGray(85, 85, 85);
    auto menuRow = [&](const QString& key, const QString& detail, int height) {
        TableRow r;
        r.title = LocalizedString(key);
        r.detail = detail;
        r.titleFont = FunctionAppearance::defaultBoldFontWithSize(14);
        r.titleColor = darkGray;
        r.detailFont = FunctionAppearance::defaultFontWithSize(14);
        r.accessory = TableRow::Accessory::Disclosure;
        r.height = height;
        return r;
    };
    TableSection s;
    // The order of the rows is part of the answer, since the row's index plus one is what goes
    // out.
    s.rows.append(menuRow(QStringLiteral("38_40"), LocalizedString(PopoverRules::noteKindKey(note.notetype())), 44));
    // Without gFunction the font row still shows, with an empty detail.
    s.rows.append(menuRow(QStringLiteral("14_04"), gFunction ? gFunction->getFontTitleWithIdx(note.fontidx()) : QString(), 44));
    s.rows.append(menuRow(QStringLiteral("14_02"), QString(), 70));
    listView_->setSections({s});
    connect(listView_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        // Other indexes are dropped, so the table can't send 4, the delete code.
        if (index.row >= 0 && index.row <= 2)
            emit responseNoteSettingMenuCtrl(index.row + 1);
    });

    // The theme's picture on the right of its row, with a soft light shadow.
    const QRect themeRow = listView_->rowRect({0, 2});
    // The picture is 50 high with 10 above it, which centres it in the 70 high row.
    auto* theme = new QLabel(listView_->viewport());
    theme->setPixmap(QPixmap::fromImage(ThemeArt::themePicture(note.bgidx())));
    theme->setScaledContents(true);
    // Left of the disclosure mark, at the cell's right edge less 46.
    theme->setGeometry(320 - 46 - 34, themeRow.top() + 10, 50, 50);
    // A tap on the picture reaches the table below and counts as a tap on the theme row.
    theme->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(theme);
    shadow->setOffset(0.5, 0.5);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor::fromRgbF(0.8, 0.8, 0.8, 0.5));
    theme->setGraphicsEffect(shadow);

    // The footer follows the last row.
    delete_->setGeometry(0, themeRow.bottom() + 1 + 6 - GroupedTable::kFirstHeaderSpace, 320, 44);
    QFont f = delete_->font();
    f.setPixelSize(18);
    delete_->setFont(f);
    delete_->setStyleSheet(QStringLiteral("QPushButton { background: white; color: rgb(220, 30, 30); border: none; }"));
    connect(delete_, &QPushButton::clicked, this, &NoteSettingMenuCtrl::onDelete);
}

void NoteSettingMenuCtrl::onDelete() { emit responseNoteSettingMenuCtrl(4); }

void NoteSettingMenuCtrl::onClose() { emit responseNoteSettingMenuCtrl(0); }
