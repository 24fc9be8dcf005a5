/*
 * Runs the entry bar around textFieldMode_, which tells whether the note line is being edited:
 * focus changes, keys and buttons move it through editingBegan and editingEnded. Typed text leaves
 * through saveQuickNote, and what the bar has to tell goes to the delegate through report as a
 * number with an optional text. discarding_ marks the bar's own clearing of the line, so that the
 * due-date button does not react and a cancelled line is not saved. While isSearchMode_ is set the
 * search view lies over the bar, and cancelEdit and closeKeyboard act on it instead of the line.
 */
#include "list/quick/QuickNoteView.h"

#include "list/quick/QuickNoteRules.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/DrawnButton.h"
#include "platform/ui/ViewAnimation.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

// The kind button's background while the line is edited, in the tint colour.
QImage kindButtonBackground()
{
    if (ImageCatalog::hasArt(QStringLiteral("bar_notetype_btn.png")))
        return ImageCatalog::image(QStringLiteral("bar_notetype_btn.png"));
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QColor tint = gFunction ? gFunction->defaultTintColor : QColor(0, 122, 255);
    tint.setAlpha(60);
    QPainterPath path;
    // 35 wide with 2.5 on either side fills the 40 of the image, the size layoutBar gives the
    // button.
    path.addRoundedRect(QRectF(2.5, 2.5, 35, 35), 7, 7);
    ImageTools::paintInBands(img, [&path, tint](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, tint);
    });
    return img;
}

} // namespace

QuickNoteView::QuickNoteView(const QRect& frame, std::shared_ptr<Data_Folder> folder, QWidget* parent)
    : QWidget(parent),
      folder_(std::move(folder)),
      field_(new QLineEdit(this)),
      btnNoteType_(new DrawnButton(this)),
      btnCancel_(new DrawnButton(this)),
      btnDate_(new DrawnButton(field_))
{
    setGeometry(frame);
    field_->setFrame(false);
    field_->setFont(FunctionAppearance::defaultFontWithSize(15));
    QPalette fp = field_->palette();
    fp.setColor(QPalette::Text, QColor(10, 10, 10));
    fp.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(fp);
    field_->setPlaceholderText(LocalizedString(QStringLiteral("37_07")));
    // The filter sees the line's focus and key events before the line does, which lets eventFilter
    // keep Return and Escape from it.
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &QuickNoteView::textChanged);

    btnDate_->resize(56, 40);
    QFont df = FunctionAppearance::defaultFontWithSize(10);
    btnDate_->setTitleFont(df);
    btnDate_->setTitleColor(gFunction ? gFunction->blackButtonTextColor : Qt::black, DrawnButton::Normal);
    btnDate_->setTitleInsets(QMarginsF(0, 0, 2, 0));
    btnDate_->hide();
    connect(btnDate_, &QAbstractButton::clicked, this, [this] { saveQuickNote(true); });

    connect(btnNoteType_, &QAbstractButton::clicked, this, [this] { report(5); });
    btnNoteType_->setBackgroundImage(kindButtonBackground(), DrawnButton::Selected);

    btnCancel_->setImage(ImageCatalog::image(QStringLiteral("bar_icon_x.png")), DrawnButton::Normal);
    btnCancel_->setImageInsets(QMarginsF(1, 1, 0, 0));
    btnCancel_->hide();   // alpha 0 until editing
    connect(btnCancel_, &QAbstractButton::clicked, this, &QuickNoteView::cancelEdit);

    layoutBar();
    // Comes after the buttons are set up, since it sets their images and state; in the Today
    // folder it also writes the folder's type and the default-kind setting.
    resetQuickTodoIcon(folder_ ? folder_->type() : 0);
}

void QuickNoteView::report(int code, const QString& text)
{
    if (delegate_)
        delegate_->Response_QuickNoteView(code, text);
}

void QuickNoteView::changeFolder(std::shared_ptr<Data_Folder> folder)
{
    folder_ = std::move(folder);
    todayMenuMode_ = gSettings.OPT_TODAYMODE;
    resetQuickTodoIcon(folder_ ? folder_->type() : 0);
}

// Swaps the folder object without touching the typed line, the kind or the due-date button, unlike
// changeFolder. In the Today folder the new object is given the kind the bar shows, as
// changeQuickNoteType would do.
void QuickNoteView::retarget(std::shared_ptr<Data_Folder> folder)
{
    folder_ = std::move(folder);
    if (folder_ && folder_->idx() == -2)
        folder_->setType(quickNoteType_);
}

void QuickNoteView::resetQuickTodoIcon(int folderType)
{
    const int idx = folder_ ? folder_->idx() : 0;
    const bool fixed = QuickNoteRules::kindIsFixed(folderType);
    btnNoteType_->setEnabled(!fixed);
    btnNoteType_->setAdjustsImageWhenDisabled(!fixed);
    if (fixed)
        btnNoteType_->setBackgroundImage(QImage(), DrawnButton::Normal);
    changeQuickNoteType(QuickNoteRules::kindForFolder(idx, folderType));
}

QString QuickNoteView::kindImageName() const
{
    switch (quickNoteType_) {
    case 1: return QStringLiteral("list_todo_normal.png");
    case 2: return QStringLiteral("list_event.png");
    case 3: return QStringLiteral("list_aniv.png");
    case 4: return QStringLiteral("list_diary.png");
    case 7: return QStringLiteral("list_reminder_normal.png");
    default: return QStringLiteral("list.png");
    }
}

// The due-date button is hidden because its title can depend on the kind; the next typing builds
// it afresh through textChanged. In the Today folder the kind is also kept as the folder's type
// and in the settings.
void QuickNoteView::changeQuickNoteType(int kind)
{
    quickNoteType_ = kind;
    btnNoteType_->setImage(ImageCatalog::image(kindImageName()), DrawnButton::Normal);
    showDuedateButton(false);
    if (folder_ && folder_->idx() == -2) {
        folder_->setType(kind);
        gSettings.OPT_TODAYDEFAULTFOLDERTYPE = kind;
    }
}

// Disabling lays a white sheet of 153/255, or 60 percent, opacity over the bar, which takes the
// mouse input meant for the controls beneath it. The sheet is made once, then reused until the bar
// is enabled again.
void QuickNoteView::setEnable(bool enabled)
{
    if (enabled) {
        delete cover_;
        cover_ = nullptr;
        return;
    }
    if (!cover_) {
        cover_ = new QWidget(this);
        cover_->setObjectName(QStringLiteral("cover17"));
        cover_->setAutoFillBackground(true);
        QPalette pal = cover_->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 255, 153));
        cover_->setPalette(pal);
    }
    cover_->setGeometry(rect());
    cover_->show();
    cover_->raise();
}

void QuickNoteView::performQuickNote()
{
    if (isSearchMode_) {
        HideSearch();
        // HideSearch has its own cancelEdit, but that one runs in search mode and reaches the
        // search view. This second call, with the mode off, clears the note line.
        cancelEdit();
    }
    field_->setFocus(Qt::OtherFocusReason);
    // An inactive window gets no focus event; the line is edited all the same.
    if (textFieldMode_ == 0)
        editingBegan();
}

// In search mode a running search is ended and reported as 21, one merely being edited is ended
// without that report, and the note line is left alone. Otherwise the typed line is thrown away.
void QuickNoteView::cancelEdit()
{
    if (isSearchMode_ && searchView_) {
        if (searchView_->isSearching()) {
            searchView_->resetTagField();
            searchView_->cancelSearch();
            report(21);
        } else if (searchView_->isEditing() || searchView_->fieldHasFocus()) {
            searchView_->cancelSearch();
        }
        return;
    }
    if (textFieldMode_ == 1 || field_->hasFocus()) {
        // Raised before the clearing and held until the editing has ended: textChanged then
        // ignores the emptying, and editingEnded, however it is reached, saves nothing.
        discarding_ = true;
        field_->clear();
        field_->clearFocus();
        // clearFocus sends no focus event when the line had no focus, as in an inactive window, so
        // the ending is run here. After a real focus loss the mode is already 0 and it does not
        // run twice.
        if (textFieldMode_ == 1)
            editingEnded();
        discarding_ = false;
    }
}

void QuickNoteView::closeKeyboard()
{
    if (isSearchMode_ && searchView_) {
        searchView_->closeKeyboard();
        return;
    }
    // Ending editing saves what was typed (editingEnded).
    field_->clearFocus();
    if (textFieldMode_ == 1)
        editingEnded();
}

bool QuickNoteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        // The mode is tested along with the event so that an editing begun or ended by hand is not
        // begun or ended again. Focus events still go on to the line.
        if (event->type() == QEvent::FocusIn && textFieldMode_ == 0)
            editingBegan();
        else if (event->type() == QEvent::FocusOut && textFieldMode_ == 1)
            editingEnded();
        else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                returnPressed();
                return true;
            }
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
                // Escape is the cancel button's: the line is thrown away, nothing saved.
                cancelEdit();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickNoteView::editingBegan()
{
    // A folder that fixes the kind has its kind button disabled, so it does not get the
    // highlighted background either.
    if (!(folder_ && QuickNoteRules::kindIsFixed(folder_->type())))
        btnNoteType_->setSelected(true);
    textFieldMode_ = 1;
    btnCancel_->show();
    report(31);
}

void QuickNoteView::editingEnded()
{
    // Set before anything is reported: a focus loss set off by the delegate then finds the editing
    // already over.
    textFieldMode_ = 0;
    btnNoteType_->setSelected(false);
    showDuedateButton(false);
    btnCancel_->hide();
    if (!discarding_)
        saveQuickNote(false);
    report(32);
}

// Saves the line and ends the editing, except in view mode 2, where the focus stays for typing the
// next item. With the line emptied by this save, the one in editingEnded has nothing to send.
void QuickNoteView::returnPressed()
{
    saveQuickNote(false);
    showDuedateButton(false);
    const bool todoMode = folder_ && folder_->listviewmode() == 2;
    if (!todoMode) {
        field_->clearFocus();
        if (textFieldMode_ == 1)
            editingEnded();
    }
}

// Sends the text as code 2 from the due-date button and as code 1 otherwise. Only an empty line is
// skipped; one of spaces is sent. The line is cleared before the report, so text the delegate puts
// back with restoreText during it is not wiped.
void QuickNoteView::saveQuickNote(bool withOptions)
{
    const QString text = field_->text();
    if (text.isEmpty())
        return;
    discarding_ = true;   // the emptying below is no new typing
    field_->clear();
    discarding_ = false;
    report(withOptions ? 2 : 1, text);
}

void QuickNoteView::restoreText(const QString& text)
{
    const QString typed = field_->text();
    if (typed.isEmpty()) {
        field_->setText(text);
        return;
    }
    // A line typed meanwhile stays, after the one put back, where the
    // cursor was in it: neither is lost.
    const QString back = text + QLatin1Char(' ');
    // Read before setText, which moves the cursor to the end. With "milk" put back before "eggs"
    // and the cursor at 2, the line becomes "milk eggs" and the cursor goes to 2 + 5 = 7.
    const int cursor = field_->cursorPosition();
    field_->setText(back + typed);
    field_->setCursorPosition(cursor + int(back.size()));
}

void QuickNoteView::textChanged(const QString& text)
{
    if (discarding_)
        return;
    // Kind 0 gets no due-date button, nor does any kind while isShowCalendar_ is set.
    if (quickNoteType_ == 0 || isShowCalendar_)
        return;
    // The title is built only when the button is about to appear, not at every key.
    if (!text.isEmpty() && !dueShown_) {
        setDuedateBtn();
        showDuedateButton(true);
    } else if (text.isEmpty()) {
        showDuedateButton(false);
    }
}

void QuickNoteView::setDuedateBtn()
{
    if (!gFunction)
        return;
    const int folderIdx = folder_ ? folder_->idx() : 0;
    const QuickNoteRules::DueButtonLook look = QuickNoteRules::dueButtonLook(
        folderIdx, todayMenuMode_, folder_ ? folder_->type() : 0, Clock::now(), *gFunction);
    btnDate_->setText(look.title);
    btnDate_->setImage(look.title.isEmpty() ? ImageCatalog::image(QStringLiteral("icon_d_quick.png")) : QImage(),
                       DrawnButton::Normal);
}

void QuickNoteView::showDuedateButton(bool show)
{
    const bool was = dueShown_;
    dueShown_ = show;
    // The 58 are the button's 56 and a gap of 2, so text does not run under it. Margin and layout
    // are set again even when the state stays the same; only the fade is skipped.
    field_->setTextMargins(0, 0, show ? 58 : 0, 0);
    layoutBar();
    if (show == was)
        return;
    // The button fades in and out over a quarter second; once faded out it
    // leaves the line.
    if (show) {
        ViewAnimation::setAlpha(btnDate_, 0.0);
        btnDate_->show();
        ViewAnimation::animateAlpha(btnDate_, 1.0, kDueFadeMs);
    } else {
        ViewAnimation::animateAlpha(btnDate_, 0.0, kDueFadeMs, [this] {
            // The button may have been asked for again during the fade, so the current state
            // decides, not the one at its start.
            if (!dueShown_)
                btnDate_->hide();
        });
    }
}

void QuickNoteView::ShowSearch()
{
    isSearchMode_ = true;
    if (!searchView_) {
        searchView_ = new SearchView(rect(), this);
        searchView_->setDelegate(this);
    }
    searchView_->setGeometry(rect());
    searchView_->show();
    searchView_->raise();
    // A disabled bar stays disabled: its cover goes back above the search view just raised.
    if (cover_)
        cover_->raise();
    report(30);
    searchView_->OnSearch();
}

void QuickNoteView::HideSearch()
{
    // Must run while the mode is still on, so that it ends the search and not the note line; a
    // running search thus reports 21 before the 30 below.
    cancelEdit();
    isSearchMode_ = false;
    if (searchView_) {
        // The search bar fades out over a quarter second, taking no input
        // meanwhile, and is then removed.
        SearchView* leaving = searchView_;
        // Forgotten before the fade, so a ShowSearch meanwhile makes a new view, and the old one,
        // without a delegate, can no longer report through this bar.
        searchView_ = nullptr;
        leaving->setIsEditing(false);
        leaving->setDelegate(nullptr);
        leaving->setEnabled(false);
        ViewAnimation::animateAlpha(leaving, 0.0, kSearchFadeMs, [leaving] {
            leaving->hide();
            leaving->deleteLater();
        });
    }
    report(30);
}

void QuickNoteView::setTagStr(const QString& tag)
{
    if (searchView_)
        searchView_->setTag(tag);
}

// Translates the search view's codes into the bar's own and drops unknown ones. On code 7 the
// search view may still be in the middle of this call: HideSearch only starts its fade and leaves
// the deletion to the event loop.
void QuickNoteView::Response_SearchView(int code, const QString& text)
{
    switch (code) {
    case 0: report(10); break;
    case 1: report(11); break;
    case 5: report(13, text); break;
    case 6: report(14); break;
    case 7:
        HideSearch();
        report(15);
        break;
    default: break;
    }
}

// At a width of 400 the line runs from 50 to 356, exactly where the cancel button begins. The
// due-date button is a child of the line, so its position is counted from the line's left edge:
// 306 - 56 = 250.
void QuickNoteView::layoutBar()
{
    field_->setGeometry(50, 1, width() - 94, height() - 2);
    btnDate_->move(field_->width() - 56, (field_->height() - 40) / 2);
    btnNoteType_->setGeometry(6, 2, 40, 40);
    btnCancel_->setGeometry(width() - 44, 0, 44, 44);
    if (cover_)
        cover_->setGeometry(rect());
    if (searchView_)
        searchView_->setGeometry(rect());
}

void QuickNoteView::resizeEvent(QResizeEvent*) { layoutBar(); }

void QuickNoteView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage bg = ImageCatalog::hasArt(QStringLiteral("bar_input.png"))
                          ? ImageCatalog::image(QStringLiteral("bar_input.png"))
                          : QImage();
    if (!bg.isNull()) {
        p.drawImage(rect(), bg);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on pixel centres, so its straight edges stay
    // sharp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(path, QColor(252, 251, 248));
    p.setPen(QColor(205, 200, 190));
    p.drawPath(path);
}
