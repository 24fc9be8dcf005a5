/*
 * Draws an in-window panel over a host widget and keeps its list and status line in step with a
 * PeerPicker. User actions go out through picker_->choose() and picker_->cancel(); the picker's
 * signals come back into refresh(), which rebuilds the rows and picks the status text. The view
 * does not close itself here when the user cancels. place() sets the geometry at construction and
 * when the host is resized, and paintEvent() draws from the same panelRect(), so the two have to
 * agree on the heights.
 */
#include "backup/transport/PeerPickerView.h"

#include "backup/transport/TransferTexts.h"

#include "platform/core/Strings.h"
#include "platform/peer/PeerName.h"
#include "platform/peer/PeerPicker.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int kTitleHeight = 44;
constexpr int kButtonHeight = 44;
constexpr int kRowHeight = 44;
}

// picker must be non-null, as its signals are connected right away. Later uses go through the
// QPointer, which turns null when the picker is destroyed. The host widget becomes the parent and
// so owns the view.
PeerPickerView::PeerPickerView(PeerPicker* picker, QWidget* over) : QWidget(over), picker_(picker)
{
    setObjectName(QStringLiteral("PeerPickerView"));
    title_ = new QLabel(LocalizedString(QStringLiteral("transfer.picker.title")), this);
    title_->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
    title_->setAlignment(Qt::AlignCenter);
    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFont(FunctionAppearance::defaultFontWithSize(17));
    list_->setIconSize(QSize(28, 28));
    list_->setFocusPolicy(Qt::StrongFocus);
    status_ = new QLabel(this);
    status_->setFont(FunctionAppearance::defaultFontWithSize(14));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: rgb(110,110,115);"));
    cancel_ = new QPushButton(LocalizedString(QStringLiteral("transfer.picker.cancel")), this);
    cancel_->setFlat(true);
    cancel_->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
    cancel_->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0,122,255); border: none; }"));
    cancel_->setCursor(Qt::PointingHandCursor);

    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (picker_)
            picker_->cancel();
    });
    // The row number serves as the peer's index, because refresh() adds rows in the order of
    // picker_->peers(). This handler covers keyboard activation such as Enter, the next one mouse
    // clicks.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (picker_)
            picker_->choose(list_->row(item));
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (picker_)
            picker_->choose(list_->row(item));
    });
    connect(picker, &PeerPicker::peersChanged, this, &PeerPickerView::refresh);
    connect(picker, &PeerPicker::stateChanged, this, &PeerPickerView::refresh);
    connect(picker, &PeerPicker::refused, this, [this](const QString& name) {
        refusedBy_ = name;
        refresh();
    });
    // A child is not told of its parent's resizes, so this filter is what lets the panel follow
    // the host.
    over->installEventFilter(this);
    place();
    refresh();
    // A child added to a visible window stays hidden until show(); raise() then puts it above its
    // siblings.
    show();
    raise();
    list_->setFocus();
}

QRect PeerPickerView::panelRect() const
{
    return QRect((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2, kPanelWidth, kPanelHeight);
}

// Counted from the panel's top, the title takes pixel rows 0 to 43, the list 45 to 226, the status
// 227 to 274 and the button 276 to 319. Rows 44 and 275 stay free because paintEvent() draws the
// separators there and a child would cover them.
void PeerPickerView::place()
{
    setGeometry(parentWidget()->rect());
    const QRect p = panelRect();
    title_->setGeometry(p.x(), p.y(), p.width(), kTitleHeight);
    const int statusHeight = 48;
    list_->setGeometry(p.x() + 1, p.y() + kTitleHeight + 1, p.width() - 2,
                       p.height() - kTitleHeight - kButtonHeight - statusHeight - 2);
    status_->setGeometry(p.x() + 12, list_->geometry().bottom() + 1, p.width() - 24, statusHeight);
    cancel_->setGeometry(p.x(), p.bottom() - kButtonHeight + 1, p.width(), kButtonHeight);
}

void PeerPickerView::refresh()
{
    if (!picker_)
        return;
    const bool waiting = picker_->state() == PeerPicker::State::Waiting;
    // Rebuilding from scratch keeps row numbers equal to peer indexes; the current selection is
    // lost with the old rows.
    list_->clear();
    const QImage art = ImageCatalog::image(QStringLiteral("settings_icon_network.png"));
    for (const PeerEntry& p : picker_->peers()) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(art)), PeerName::shown(p.name), list_);
        item->setSizeHint(QSize(kPanelWidth - 2, kRowHeight));
        if (waiting)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // The order sets the priority: a dial under way, then a refusal, then a discovery problem
    // (shown while no peer is listed), then the search text. refusedBy_ is kept, so later
    // refreshes still show the refusal.
    if (waiting)
        status_->setText(LocalizedString(QStringLiteral("transfer.picker.waiting")).arg(PeerName::shown(picker_->waitingFor())));
    else if (!refusedBy_.isEmpty())
        status_->setText(LocalizedString(QStringLiteral("transfer.picker.refused")).arg(PeerName::shown(refusedBy_)));
    else if (picker_->peers().isEmpty() && !picker_->problem().isEmpty()) {
        // refresh() runs on each picker signal; remembering the text keeps an unchanged problem
        // from being logged again.
        if (loggedProblem_ != picker_->problem()) {
            loggedProblem_ = picker_->problem();
            qInfo("Transfer: nearby computers cannot be looked for (%s)", qPrintable(loggedProblem_));
        }
        status_->setText(TransferTexts::discoveryUnavailable());
    }
    else
        status_->setText(LocalizedString(QStringLiteral("transfer.picker.searching")));
}

void PeerPickerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    const QRect panel = panelRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(panel), 12, 12);
    p.fillPath(path, QColor(248, 248, 248));
    p.setPen(QPen(QColor(200, 199, 204), 0.5));
    p.drawLine(panel.left(), panel.top() + kTitleHeight, panel.right(), panel.top() + kTitleHeight);
    p.drawLine(panel.left(), panel.bottom() - kButtonHeight, panel.right(), panel.bottom() - kButtonHeight);
}

void PeerPickerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (picker_)
            picker_->cancel();
        // Returning without the base call leaves the event accepted, so the same Escape does not
        // travel on to the screen underneath.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PeerPickerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
