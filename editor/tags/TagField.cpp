#include "editor/tags/TagField.h"

#include "editor/tags/TagRowHint.h"
#include "editor/tags/TagRules.h"
#include "platform/ui/KeyboardModel.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/DrawnButton.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>

namespace {
constexpr int kIconWidth = 28;
constexpr int kButtonWidth = 30;
constexpr int kGap = 6;
constexpr int kMinEditWidth = 120;
constexpr int kCrossWidth = 16;
}

// One tag as a rounded chip with a cross that removes it.
class TagChip : public QWidget {
public:
    TagChip(const QString& name, TagField* field)
        : QWidget(field), name_(name), field_(field)
    {
        setFont(FunctionAppearance::defaultFontWithSize(14));
        setCursor(Qt::ArrowCursor);
    }
    int naturalWidth() const { return fontMetrics().horizontalAdvance(name_) + 20 + kCrossWidth; }
    void setColor(const QColor& c) { color_ = c; update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        QColor fill = color_;
        fill.setAlphaF(0.14);
        p.fillPath(path, fill);
        QColor edge = color_;
        edge.setAlphaF(0.35);
        p.setPen(edge);
        p.drawPath(path);
        p.setPen(color_);
        const QRect text = rect().adjusted(10, 0, -(kCrossWidth + 6), 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(name_, Qt::ElideRight, text.width()));
        const QPointF c(width() - 6 - kCrossWidth / 2.0, height() / 2.0);
        QPen pen(edge.darker(120), 1.4);
        p.setPen(pen);
        p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
        p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->position().x() >= width() - kCrossWidth - 8)
            field_->removeToken(field_->tokens().indexOf(name_));
    }

private:
    QString name_;
    TagField* field_;
    QColor color_;
};

TagField::TagField(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setFont(FunctionAppearance::defaultFontWithSize(14));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    edit_->setProperty("tag", 3);
    edit_->installEventFilter(this);
    refusal_ = TagRowHint::make(this);
    listButton_ = new DrawnButton(this);
    listButton_->setFocusPolicy(Qt::NoFocus);
    completer_ = new QCompleter(new QStringListModel(this), this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchStartsWith);
    edit_->setCompleter(completer_);
    connect(listButton_, &QAbstractButton::clicked, this, &TagField::listButtonTapped);
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // A row picked in the suggestions is added by the completer
        // (activated). Otherwise Return ends the typed name, whether the list
        // shows or not: refused or added, it leaves the line, and the list
        // closes after it.
        const QAbstractItemView* popup = completer_->popup();
        if (popup && popup->isVisible() && popup->currentIndex().isValid())
            return;
        addTag(TagRules::cleanName(edit_->text()));
    });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        showRefusal({});
        if (t.contains(QLatin1Char(',')))
            addTag(t);
    });
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        // The line answers a pick too, after this (it ties itself to the
        // completer as it takes the focus), by writing the name into itself,
        // where the next name typed would join it. A picked row is a tag or
        // refused, as a typed name ended by Return, and leaves the line
        // empty: that answer is untied (Qt ties it by name or by pointer,
        // depending on its version); the line's showing of the highlighted
        // row stays.
        QObject::disconnect(completer_, SIGNAL(activated(QString)), edit_, SLOT(setText(QString)));
        QObject::disconnect(completer_, qOverload<const QString&>(&QCompleter::activated), edit_, &QLineEdit::setText);
        addTag(name);
        clearTyped();
    });
    setIconColor(iconColor_);
    resize(300, kMinHeight);
}

void TagField::setTokens(const QStringList& tokens)
{
    refusal_->hide();   // the chips are laid out anew below
    tokens_.clear();
    for (const QString& t : tokens) {
        const QString name = TagRules::tokenSafe(t);
        if (!name.isEmpty())
            tokens_ << name;
    }
    rebuildChips();
}

bool TagField::addTag(const QString& text)
{
    const TagRules::AddResult r = TagRules::addTag(tokens_, text);
    if (r.clearTyped)
        clearTyped();
    if (!r.refused.isEmpty())
        showRefusal(TagRules::refusalHint(r.refused));
    const int before = int(tokens_.size());
    if (r.tokens == tokens_)
        return false;
    tokens_ = r.tokens;
    rebuildChips();
    for (int i = before; i < tokens_.size(); ++i)
        emit cellAdded(i);
    return true;
}

void TagField::removeToken(int index)
{
    if (index < 0 || index >= tokens_.size())
        return;
    tokens_.removeAt(index);
    refusal_->hide();   // the chips are laid out anew below
    rebuildChips();
    emit cellRemoved(index);
}

QString TagField::typedText() const { return edit_->text(); }
void TagField::clearTyped()
{
    // Set, not cleared: clear() is an edit that undo would bring back, which
    // would read as the tag being undone when the tag stays.
    edit_->setText(QString());
}
bool TagField::isEditing() const { return edit_->hasFocus(); }

void TagField::showRefusal(const QString& text)
{
    if (text.isEmpty() && refusal_->isHidden())
        return;
    refusal_->setText(text);
    refusal_->setVisible(!text.isEmpty());
    // The typing line makes room for the hint, on a row of its own if need be.
    sizeToFit();
    layoutChips(width(), true);
    if (!text.isEmpty())
        TagRowHint::show(refusal_, *edit_, text);
}

void TagField::setPlaceholder(const QString& text)
{
    placeholder_ = text;
    refreshPlaceholder();
}

void TagField::refreshPlaceholder()
{
    edit_->setPlaceholderText(tokens_.isEmpty() ? placeholder_ : QString());
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, color_);
    QColor ph = color_;
    ph.setAlphaF(0.4);
    pal.setColor(QPalette::PlaceholderText, ph);
    edit_->setPalette(pal);
}

void TagField::setTextColor(const QColor& color)
{
    color_ = color;
    for (TagChip* c : chips_)
        c->setColor(color_);
    refreshPlaceholder();
}

void TagField::setIconColor(const QColor& color)
{
    iconColor_ = color;
    icon_->setPixmap(QPixmap::fromImage(ImageTools::imageWithOverlayColor(ImageCatalog::image(QStringLiteral("bar_icon_tag.png")), color)));
    listButton_->setImage(ImageTools::imageWithOverlayColor(ImageCatalog::image(QStringLiteral("icon_tag_list.png")), color),
                          DrawnButton::Normal);
}

void TagField::setBackdrop(const QColor& color)
{
    backdrop_ = color;
    update();
}

void TagField::setSuggestions(const QStringList& names)
{
    static_cast<QStringListModel*>(completer_->model())->setStringList(names);
}

void TagField::rebuildChips()
{
    qDeleteAll(chips_);
    chips_.clear();
    for (const QString& t : tokens_) {
        auto* chip = new TagChip(t, this);
        chip->setColor(color_);
        chip->show();
        chips_ << chip;
    }
    refreshPlaceholder();
    sizeToFit();
    layoutChips(width(), true);
}

int TagField::layoutChips(int width, bool apply) const
{
    const int left = kIconWidth;
    const int right = width - kButtonWidth - 4;
    const int row = kChipHeight + 6;
    int x = left;
    int y = (kMinHeight - kChipHeight) / 2;
    for (int i = 0; i < chips_.size(); ++i) {
        const int w = qMin(chips_[i]->naturalWidth(), right - left);
        if (x > left && x + w > right) {
            x = left;
            y += row;
        }
        if (apply)
            chips_[i]->setGeometry(x, y, w, kChipHeight);
        x += w + kGap;
    }
    // While a refusal shows, the typing line is wide enough to hold it.
    const int minEdit = refusal_->isHidden() ? kMinEditWidth
                                             : qMax(kMinEditWidth, refusal_->sizeHint().width() + TagRowHint::kGap);
    if (x > left && right - x < minEdit) {
        x = left;
        y += row;
    }
    if (apply) {
        edit_->setGeometry(x, y, qMax(40, right - x), kChipHeight);
        icon_->setGeometry(0, (kMinHeight - 30) / 2, kIconWidth, 30);
        listButton_->setGeometry(width - kButtonWidth, (kMinHeight - 30) / 2, kButtonWidth, 30);
    }
    return qMax(kMinHeight, y + kChipHeight + (kMinHeight - kChipHeight) / 2);
}

int TagField::heightForWidth(int width) const { return layoutChips(width, false); }

void TagField::sizeToFit()
{
    const int h = heightForWidth(width());
    if (h != height())
        resize(width(), h);
}

void TagField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChips(width(), true);
    if (!refusal_->isHidden())
        TagRowHint::show(refusal_, *edit_, refusal_->text());
    if (height() != lastHeight_) {
        lastHeight_ = height();
        emit resized(height());
    }
}

void TagField::paintEvent(QPaintEvent*)
{
    if (backdrop_.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), backdrop_);
}

bool TagField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        const FocusEditing::Change change = editing_.take(event);
        if (change == FocusEditing::Change::Begins) {
            emit editingBegan();
        } else if (change == FocusEditing::Change::Ends) {
            // Text left in the field becomes a tag when editing ends.
            addTag(TagRules::cleanName(edit_->text()));
            emit editingEnded();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Backspace && edit_->text().isEmpty() && !tokens_.isEmpty()) {
                removeToken(int(tokens_.size()) - 1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TagField::keyPressEvent(QKeyEvent* event)
{
    // Return has made the typed text a tag (returnPressed); the line leaves
    // the key, which must end here: past the field it would reach the body
    // the field lies on and break the body's first line.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TagField::mousePressEvent(QMouseEvent* event)
{
    edit_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}
