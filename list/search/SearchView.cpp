/*
 * Runs the search bar as a small state machine and tells its owner about each change by a numeric
 * code. Typing goes through SearchDelay, and only when that fires does the bar count as searching
 * and report the text. currMode_ selects the frames: focus in the field sets it to 0, the tag
 * button to 1, and it must be set before layoutBar or animateLayout, which read it. Both move the
 * children through place under one animation name. The cancelling methods first bring the bar to
 * its final state and report last, so the delegate finds it settled.
 */
#include "list/search/SearchView.h"

#include "platform/core/Strings.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintBarBackground(QPainter& p, const QRect& r)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-point inset keeps the one-pixel outline inside the widget.
    path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.fillPath(path, QColor(250, 250, 250));
    p.setPen(QColor(200, 200, 200));
    p.drawPath(path);
}

} // namespace

SearchView::SearchView(const QRect& frame, QWidget* parent)
    : QWidget(parent),
      btnTag_(new DrawnButton(this)),
      tagLabel_(new QLabel(this)),
      imgLine_(new QWidget(this)),
      field_(new QLineEdit(this)),
      btnCancel_(new DrawnButton(this)),
      delay_(new SearchDelay(this))
{
    setGeometry(frame);
    btnTag_->setImage(ImageCatalog::image(QStringLiteral("bar_icon_tag.png")), DrawnButton::Normal);
    connect(btnTag_, &QAbstractButton::clicked, this, &SearchView::OnTag);
    tagLabel_->setFont(FunctionAppearance::defaultFontWithSize(15));
    imgLine_->setAutoFillBackground(true);
    QPalette lp = imgLine_->palette();
    lp.setColor(QPalette::Window, QColor(215, 215, 215));
    imgLine_->setPalette(lp);
    field_->setPlaceholderText(LocalizedString(QStringLiteral("32_03")));
    field_->setFrame(false);
    field_->setFont(FunctionAppearance::defaultFontWithSize(15));
    field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Focus changes of the field arrive in eventFilter, which keeps isEditing_ and the mode in
    // step.
    field_->installEventFilter(this);
    // QLineEdit emits textChanged for setText too. The flag keeps text set by the bar itself from
    // starting a delayed search.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!settingText_)
            delay_->textChanged(t);
    });
    connect(field_, &QLineEdit::returnPressed, this, &SearchView::closeKeyboard);
    connect(delay_, &SearchDelay::fired, this, [this](const QString& t) {
        isSearching_ = true;
        searchText_ = t;
        report(5, t);
    });
    btnCancel_->setImage(ImageCatalog::image(QStringLiteral("bar_icon_x.png")), DrawnButton::Normal);
    btnCancel_->setImageInsets(QMarginsF(1, 1, 0, 0));
    connect(btnCancel_, &QAbstractButton::clicked, this, &SearchView::OnCancel);
    resetTagField();
    setFieldText(QString());
    layoutBar();
}

bool SearchView::fieldHasFocus() const { return field_->hasFocus(); }

void SearchView::report(int code, const QString& text)
{
    if (delegate_)
        delegate_->Response_SearchView(code, text);
}

void SearchView::setFieldText(const QString& text)
{
    settingText_ = true;
    field_->setText(text);
    settingText_ = false;
}

void SearchView::OnSearch() { field_->setFocus(Qt::OtherFocusReason); }

// Code 0 is reported only when isEditing_ was still false, so an owner that has set it through
// setIsEditing gets no report. The event is passed on, as the field needs it to show its cursor.
bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::FocusIn && !isEditing_) {
        isEditing_ = true;
        currMode_ = 0;
        layoutBar();
        report(0);
    } else if (watched == field_ && event->type() == QEvent::FocusOut) {
        isEditing_ = false;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchView::endEditing()
{
    field_->clearFocus();
    // Set here as well because clearFocus sends no FocusOut when the field had no focus.
    isEditing_ = false;
}

// A delayed search still pending is left alone, so pressing return does not drop it.
void SearchView::closeKeyboard()
{
    endEditing();
    closeTagView();
}

// Unlike OnCancel, this leaves the chosen tag in the label. The delay is stopped because a pending
// search would otherwise report 5 after the 6 and set isSearching_ again.
void SearchView::cancelSearch()
{
    isSearching_ = false;
    delay_->cancel();
    setFieldText(QString());
    endEditing();
    report(6);
}

void SearchView::resetTagField()
{
    tagLabel_->setFont(FunctionAppearance::defaultFontWithSize(15));
    tagLabel_->setText(LocalizedString(QStringLiteral("38_04")));
    QPalette pal = tagLabel_->palette();
    pal.setColor(QPalette::WindowText, QColor(170, 170, 170));
    tagLabel_->setPalette(pal);
    isSelecting_ = false;
}

void SearchView::setTag(const QString& name)
{
    if (name.isEmpty()) {
        resetTagField();
    } else {
        tagLabel_->setFont(FunctionAppearance::defaultFontWithSize(14));
        tagLabel_->setText(name);
        QPalette pal = tagLabel_->palette();
        pal.setColor(QPalette::WindowText, QColor(40, 40, 40));
        tagLabel_->setPalette(pal);
        isSelecting_ = true;
    }
    closeTagView();
    // Holds for an empty name too: going back to no tag also leaves the bar searching.
    isSearching_ = true;
}

void SearchView::OnTag()
{
    isSelecting_ = true;
    currMode_ = 1;
    endEditing();
    animateLayout();
    report(1);
}

void SearchView::closeTagView()
{
    // Outside the tag mode nothing moves, so callers need not check the mode first.
    if (currMode_ == 1) {
        currMode_ = 0;
        animateLayout();
    }
}

void SearchView::OnCancel()
{
    isSearching_ = false;
    delay_->cancel();
    setFieldText(QString());
    resetTagField();
    endEditing();
    report(7);
}

void SearchView::place(const SearchRules::BarLayout& l)
{
    btnTag_->setGeometry(l.tagButton);
    tagLabel_->setGeometry(l.tagLabel);
    imgLine_->setGeometry(l.divider.adjusted(0, 6, -1, -6));
    field_->setGeometry(l.searchField);
    btnCancel_->setGeometry(l.cancelButton);
}

SearchRules::BarLayout SearchView::placed() const
{
    // Undoes the divider's inset from place. Without that each slide would start from a smaller
    // frame than the layout's.
    return {btnTag_->geometry(), tagLabel_->geometry(), imgLine_->geometry().adjusted(0, -6, 1, 6),
            field_->geometry(), btnCancel_->geometry()};
}

void SearchView::layoutBar()
{
    // At once: a slide still running is replaced and ends here.
    const SearchRules::BarLayout to = SearchRules::barLayout(width(), currMode_);
    ViewAnimation::animateValue(this, "layout", 1.0, 1.0, 0, [this, to](double) { place(to); });
}

void SearchView::animateLayout()
{
    // The tag mode slides open and shut over 0.3 seconds, easing out.
    const SearchRules::BarLayout from = placed();
    // The slide starts from where the children are now, so reversing it halfway causes no jump.
    const SearchRules::BarLayout to = SearchRules::barLayout(width(), currMode_);
    ViewAnimation::animateValue(
        this, "layout", 0.0, 1.0, kSlideMs,
        [this, from, to](double t) {
            using ViewAnimation::interpolate;
            place({interpolate(from.tagButton, to.tagButton, t), interpolate(from.tagLabel, to.tagLabel, t),
                   interpolate(from.divider, to.divider, t), interpolate(from.searchField, to.searchField, t),
                   interpolate(from.cancelButton, to.cancelButton, t)});
        },
        {}, QEasingCurve::OutQuad);
}

void SearchView::resizeEvent(QResizeEvent*) { layoutBar(); }

void SearchView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without artwork for the bar the background is drawn by hand.
    const QImage bg = ImageCatalog::hasArt(QStringLiteral("bar_input.png"))
                          ? ImageCatalog::image(QStringLiteral("bar_input.png"))
                          : QImage();
    if (bg.isNull())
        paintBarBackground(p, rect());
    else
        p.drawImage(rect(), bg);
}

void SearchView::mousePressEvent(QMouseEvent* e)
{
    // A tap left of the divider chooses a tag.
    const SearchRules::BarLayout l = SearchRules::barLayout(width(), currMode_);
    // The buttons take their own clicks, so this mainly serves the tag label, which lets presses
    // through to the bar. The border is x 102 while typing and 182 in the tag mode.
    if (e->position().x() < l.divider.x())
        OnTag();
    QWidget::mousePressEvent(e);
}
