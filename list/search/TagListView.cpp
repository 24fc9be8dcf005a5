/*
 * Shows a folder's tags as clickable pills in a scroll area and passes the user's choice to the
 * delegate. reloadData rebuilds the pills and stores the height of their layout; setViewPos then
 * uses that height to place the scroll area, the empty-list label and the footer strip, so it has
 * to run after a reload for the frame to follow. A click on a pill travels through OnClickTag, and
 * a press outside the scroll area reports a dismissal. Without a delegate these reports are
 * dropped.
 */
#include "list/search/TagListView.h"

#include "list/search/SearchRules.h"
#include "platform/core/Strings.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

// A token cell: the tag's name on a rounded pill, sized to fit its label.
class TokenCell : public QAbstractButton {
public:
    TokenCell(const QString& name, QWidget* parent) : QAbstractButton(parent)
    {
        setText(name);
        setFont(FunctionAppearance::defaultFontWithSize(16));
        setCursor(Qt::PointingHandCursor);
    }
    // paintEvent centres the text, so the extra 22 leaves 11 on either side; a label 40 wide gives
    // a cell 62 wide.
    int fittedWidth() const { return fontMetrics().horizontalAdvance(text()) + 22; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and
        // inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        p.fillPath(path, isDown() ? QColor(90, 130, 200) : QColor(222, 231, 248));
        p.setPen(QColor(140, 165, 215));
        p.drawPath(path);
        p.setPen(isDown() ? Qt::white : QColor(30, 40, 60));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

TagListView::TagListView(int folderIdx, int viewMode, QWidget* parent)
    : QWidget(parent),
      folderIdx_(folderIdx),
      viewMode_(viewMode),
      tagView_(new QScrollArea(this)),
      content_(new QWidget),
      noResult_(new QLabel(this)),
      bottomImg_(new QLabel(this))
{
    setGeometry(0, 0, 10, 10);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TagListView { background: transparent; }"));
    tagView_->setFrameShape(QFrame::NoFrame);
    tagView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // content_ is created without a parent; setWidget hands its ownership to the scroll area.
    tagView_->setWidget(content_);
    // Keeps the size reloadData gives the content; a resizable widget would be stretched to the
    // viewport instead.
    tagView_->setWidgetResizable(false);
    QPalette pal = tagView_->palette();
    pal.setColor(QPalette::Window, QColor(231, 239, 252));
    tagView_->setPalette(pal);
    tagView_->setAutoFillBackground(true);
    content_->setAutoFillBackground(true);
    content_->setPalette(pal);
    QFont bold = FunctionAppearance::defaultFontWithSize(16);
    bold.setBold(true);
    noResult_->setFont(bold);
    noResult_->setAlignment(Qt::AlignCenter);
    noResult_->setText(LocalizedString(QStringLiteral("38_05")));
    QPalette np = noResult_->palette();
    np.setColor(QPalette::WindowText, QColor(128, 128, 128));
    noResult_->setPalette(np);
    noResult_->hide();
    QImage footer = ImageCatalog::hasArt(QStringLiteral("list_footer.png"))
                        ? ImageCatalog::image(QStringLiteral("list_footer.png"))
                        : QImage();
    // Fallback strip when the art is absent or fails to load: a black fade whose alpha drops from
    // 60 in the top row to 12 in the ninth.
    if (footer.isNull()) {
        footer = QImage(8, 9, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 8; ++x)
                footer.setPixelColor(x, y, QColor(0, 0, 0, 60 - y * 6));
    }
    bottomImg_->setPixmap(QPixmap::fromImage(footer));
    bottomImg_->setScaledContents(true);
}

void TagListView::reloadData(const QList<std::pair<QString, int>>& tags)
{
    qDeleteAll(tokens_);
    tokens_.clear();
    tagArray_ = tags;
    noResult_->setVisible(tags.isEmpty());
    QList<int> widths;
    QList<int> numbers;
    for (int i = 0; i < tags.size(); ++i) {
        // A skipped empty name makes pill and tag positions differ, hence the handler captures the
        // tag's index: for a, empty, b the second pill reports 2, not 1.
        if (tags[i].first.isEmpty())
            continue;
        auto* cell = new TokenCell(tags[i].first, content_);
        widths << cell->fittedWidth();
        numbers << i;
        connect(cell, &QAbstractButton::clicked, this, [this, i] { OnClickTag(i); });
        tokens_ << cell;
    }
    const int width = SearchRules::rowLimit(viewMode_);
    const SearchRules::ChooserLayout l = SearchRules::chooserLayout(widths, viewMode_);
    for (int i = 0; i < tokens_.size(); ++i) {
        tokens_[i]->setGeometry(l.tokens[i]);
        // Widgets added to a parent that is already visible stay hidden until shown.
        tokens_[i]->show();
    }
    contentHeight_ = l.contentHeight;
    content_->resize(width, contentHeight_);
}

QStringList TagListView::tagNames() const
{
    QStringList out;
    for (const auto& t : tagArray_)
        out << t.first;
    return out;
}

QList<QRect> TagListView::tokenFrames() const
{
    QList<QRect> out;
    for (QWidget* w : tokens_)
        out << w->geometry();
    return out;
}

QRect TagListView::tagAreaFrame() const { return tagView_->geometry(); }

// Asks isHidden rather than isVisible, because the latter is also false while a parent is not
// shown.
bool TagListView::showsNoResult() const { return !noResult_->isHidden(); }

void TagListView::setBGFrame(const QRect& r) { setGeometry(r); }

void TagListView::setViewPos(const QPoint& p)
{
    const int w = SearchRules::rowLimit(viewMode_);
    const int h = SearchRules::visibleHeight(contentHeight_);
    tagView_->setGeometry(p.x(), p.y(), w, h);
    noResult_->setGeometry(p.x(), p.y() + h / 2 - 24, w, h - 9);
    noResult_->raise();
    bottomImg_->setGeometry(p.x(), p.y() + h, w, 9);
}

void TagListView::clearSelectTag()
{
    if (delegate_)
        delegate_->Response_TagListView(1, QString());
}

void TagListView::OnClickTag(int number)
{
    // The method is public, so an index outside the current tags is ignored.
    if (number >= 0 && number < tagArray_.size() && delegate_)
        delegate_->Response_TagListView(1, tagArray_[number].first);
}

void TagListView::mousePressEvent(QMouseEvent* e)
{
    if (!tagView_->geometry().contains(e->position().toPoint()) && delegate_)
        delegate_->Response_TagListView(0, QString());
}
