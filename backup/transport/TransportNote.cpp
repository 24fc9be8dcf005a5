/*
 * Lays out two faces of one screen, an explanation with a Connect button and a note list with a
 * bottom bar, and switches between them as the controller reports connections. Signals drive the
 * display: the protocol's feed the progress overlay and alerts, and the note list's lead to
 * fillList(), which rebuilds the rows. User actions go the other way, to the controller, the
 * protocol or the note list. The connected widgets are built on the first connection and then only
 * hidden, so code that can run earlier checks their pointers first.
 */
#include "backup/transport/TransportNote.h"

#include "backup/transport/PeerPickerView.h"
#include "backup/transport/TransferTexts.h"
#include "backup/transport/TransportNoteList.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/AlertGate.h"
#include "platform/ui/Alerts.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/ProgressView.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 576;
constexpr int kRowHeight = 54;
const QColor kDarkText(63, 63, 63);

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

// The picture stretched to size with caps of `cap` points kept whole.
QImage stretched(const QString& name, const QSize& size, int cap)
{
    const QImage art = ImageCatalog::image(name);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = art.width(), h = art.height(), W = size.width(), H = size.height();
    // Half the picture's shorter side is the limit, so opposite caps never overlap in the source:
    // a 20 by 40 picture with cap 15 gets caps of 10.
    const int c = qMin(cap, qMin(w, h) / 2);
    const int xs[4] = {0, c, w - c, w}, ys[4] = {0, c, h - c, h};
    // Nine cells, cut at the same cap in source and target. For a 370 by 46 target and c = 15, Xs
    // is 0, 15, 355, 370 and Ys is 0, 15, 31, 46: the corners stay 15 by 15, the edges stretch
    // along one axis and the centre along both. The target must be at least 2c each way.
    const int Xs[4] = {0, c, W - c, W}, Ys[4] = {0, c, H - c, H};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            p.drawImage(QRect(Xs[col], Ys[r], Xs[col + 1] - Xs[col], Ys[r + 1] - Ys[r]), art,
                        QRect(xs[col], ys[r], xs[col + 1] - xs[col], ys[r + 1] - ys[r]));
    return out;
}

QLabel* label(QWidget* parent, const QRect& frame, const QFont& font, Qt::Alignment align)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setFont(font);
    l->setAlignment(align);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// The list's rows: the note picture, the title over the summary, a check
// mark on the marked row, a separator below.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // fillList() stores these two per row and paint() reads them back; the title travels in
    // DisplayRole.
    static constexpr int kChecked = Qt::UserRole + 1;
    static constexpr int kSummary = Qt::UserRole + 2;

    // As wide as the list leaves room for: a row never reaches under the
    // scroll bar, and the list never scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {1, kRowHeight}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // The view hands the same painter to the other rows, so pen, font and hints are put back
        // at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(r, (option.state & QStyle::State_MouseOver) ? QColor(244, 244, 246) : Qt::white);
        // Loaded at the first paint and shared by the rows after that.
        static const QImage icon = ImageCatalog::image(QStringLiteral("list.png"));
        const QSize is = icon.size().scaled(30, 30, Qt::KeepAspectRatio);
        p->drawImage(QRect(r.x() + 15, r.y() + (r.height() - is.height()) / 2, is.width(), is.height()), icon);
        const bool checked = index.data(kChecked).toBool();
        // The picture's column counts as 30 wide even when the scaled picture is narrower, so the
        // titles line up.
        const int textLeft = r.x() + 15 + 30 + 15;
        // QRect::right() is the last pixel inside. In a row 540 wide starting at 0 it is 539, so
        // the text runs from 60 to 524, or to 495 when marked; the check mark, centred on 515,
        // spans 508 to 522 and stays clear of it.
        const int textRight = r.right() - (checked ? 44 : 15);
        p->setPen(Qt::black);
        p->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
        // Measured after setFont, since fontMetrics() answers for the painter's current font.
        const QString title = p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                          textRight - textLeft);
        p->drawText(QRect(textLeft, r.y() + 7, textRight - textLeft, 22), Qt::AlignLeft | Qt::AlignVCenter, title);
        p->setPen(QColor(128, 128, 128));
        p->setFont(FunctionAppearance::defaultFontWithSize(12));
        // simplified() turns line breaks and runs of spaces into single spaces, so a summary of
        // several lines fits the one line there is.
        const QString summary = p->fontMetrics().elidedText(
            index.data(kSummary).toString().simplified(), Qt::ElideRight, textRight - textLeft);
        p->drawText(QRect(textLeft, r.y() + 30, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter, summary);
        if (checked) {
            QPen pen(QColor(0, 122, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p->setPen(pen);
            const QPointF c(r.right() - 24, r.center().y());
            p->drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(7, -6)}));
        }
        p->setPen(QPen(QColor(200, 199, 204), 0.5));
        p->drawLine(QPointF(textLeft, r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
        p->restore();
    }
};

} // namespace

TransportNote::TransportNote(Deps deps, QWidget* parent) : NavScreen(parent)
{
    setTitle(L("35_01"));
    setContentSize(QSize(kWidth, kHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 244));
    setPalette(pal);

    // The store and the dates are dereferenced here, so deps must carry both. The directory may be
    // left out; the controller then runs without announcing or browsing.
    controller_ = std::make_unique<TransportController>(*deps.store, *deps.dates,
                                                        deps.directory ? deps.directory() : nullptr, deps.options);
    list_ = new TransportNoteList(*deps.store, this);

    buildUnconnected();
    progress_ = new ProgressView(QRect(0, 0, kWidth, kHeight), 0.86, this);
    progress_->showProgressInd(false);
    progress_->show(false);

    TransferProtocol& protocol = controller_->protocol();
    connect(&protocol, &TransferProtocol::overlayShown, this, [this](const QString& text) {
        progress_->setInfo(text);
        progress_->showProgressInd(true);
        // The list and bar are created after the overlay and would otherwise lie above it.
        progress_->raise();
    });
    connect(&protocol, &TransferProtocol::progress, this,
            [this](double f) { progress_->setProgressBar(true, f, true); });
    connect(&protocol, &TransferProtocol::overlayHidden, this, [this] {
        progress_->setProgressBar(false, 0, true);
        progress_->show(false);
    });
    connect(&protocol, &TransferProtocol::alert, this, &TransportNote::showAlertText);
    connect(&protocol, &TransferProtocol::noteReceived, this, [this](int, const QString& info) {
        list_->reload();
        // The label exists only once buildConnected() has run.
        if (infoLabel_)
            infoLabel_->setText(info);
    });
    connect(controller_.get(), &TransportController::connectedChanged, this,
            [this](bool connected) { setTransportUI(connected); });
    connect(controller_.get(), &TransportController::pickerClosed, this, &TransportNote::closePicker);
    connect(list_, &TransportNoteList::loaded, this, &TransportNote::fillList);
    connect(list_, &TransportNoteList::selectionChanged, this, &TransportNote::fillList);

    // The asker is kept by the controller's host, so it watches the screen through a QPointer;
    // with the screen gone the caller is declined.
    QPointer<TransportNote> self(this);
    controller_->setAsker([self](const QString& peer, const QString& address, QObject* asking,
                                 std::function<void(bool)> answer) {
        if (!self) {
            answer(false);
            return;
        }
        AlertQuestion q;
        // The name is the caller's own word; the address says where it really is.
        q.title = TransferTexts::question(peer, address);
        q.buttons = {L("transfer.ask.decline"), L("transfer.ask.accept")};
        q.cancelIndex = 0;
        // Asked until the caller leaves, up or waiting behind the keypad.
        q.setSubject(asking);
        // Only index 1, the accept button, lets the caller in; an answer with any other index,
        // such as the cancel index 0, declines.
        showAlert(self, q, [answer](int index, const QStringList&) { answer(index == 1); });
    });
    // While the app is locked no note comes in: the sender is told the transfer failed.
    protocol.setRefusing([] { return appLocked(); });
    // Without a port others cannot dial us; dialing them still works.
    controller_->open();
    // Needs the widgets of buildUnconnected() and the overlay, so it comes after them.
    setTransportUI(false);
}

TransportNote::~TransportNote()
{
    // The session ends with the screen; nothing of that reaches the half-gone screen.
    controller_->protocol().disconnect(this);
    // Ending the session in the controller's destructor can emit connectedChanged(false), which
    // would run setTransportUI() here.
    controller_->disconnect(this);
    // The view was given a picker that the controller owns, so it is put away before the
    // controller goes.
    closePicker();
    controller_.reset();
}

void TransportNote::buildUnconnected()
{
    picture_ = new QLabel(this);
    picture_->setGeometry(110, 30, 320, 109);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setPixmap(QPixmap::fromImage(
        ImageCatalog::image(QStringLiteral("setting_transfer.png")).scaled(320, 109, Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation)));
    titleLabel_ = label(this, QRect(0, 128, kWidth, 80), FunctionAppearance::defaultBoldFontWithSize(22),
                        Qt::AlignCenter);
    titleLabel_->setText(L("35_01"));
    textLabel_ = label(this, QRect(70, 215, 400, 300), FunctionAppearance::defaultFontWithSize(16),
                       Qt::AlignLeft | Qt::AlignTop);
    textLabel_->setText(L("35_03"));
    // Top-aligned: the label is as high as its text.
    textLabel_->setFixedHeight(qMin(300, textLabel_->heightForWidth(400)));
    connectButton_ = new DrawnButton(this);
    connectButton_->setGeometry(85, 435, 370, 46);
    // Drawn at the button's exact size; a new geometry needs a new picture here too.
    connectButton_->setBackgroundImage(stretched(QStringLiteral("btn_long.png"), QSize(370, 46), 15),
                                       DrawnButton::Normal);
    connectButton_->setText(L("35_04"));
    connectButton_->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(16));
    connectButton_->setAdjustsFontSizeToFitWidth(true);
    connectButton_->setTitleColor(Qt::black, DrawnButton::Normal);
    connectButton_->setTitleColor(Qt::gray, DrawnButton::Disabled);
    connect(connectButton_, &QAbstractButton::clicked, this, &TransportNote::OnConnect);
}

// Runs once, from the first setTransportUI(true); a later connection finds listView_ set and
// reuses these widgets.
void TransportNote::buildConnected()
{
    listView_ = new QListWidget(this);
    listView_->setGeometry(0, 0, kWidth, 478);
    listView_->setFrameShape(QFrame::NoFrame);
    listView_->setItemDelegate(new RowDelegate(listView_));
    listView_->setMouseTracking(true);
    // The marked row is TransportNoteList's selectedRow(), drawn by the delegate. Qt's own
    // selection would be a second mark beside it.
    listView_->setSelectionMode(QAbstractItemView::NoSelection);
    listView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(listView_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectRow(listView_->row(item)); });
    // Activation also covers the Enter key.
    connect(listView_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { selectRow(listView_->row(item)); });

    bottomBar_ = new LineView(QRect(0, 478, kWidth, 100), 1, QColor::fromRgbF(0.97, 0.97, 0.97), 0.5, false, this);
    infoLabel_ = label(bottomBar_, QRect(20, 10, 500, 40), FunctionAppearance::defaultFontWithSize(16),
                       Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = infoLabel_->palette();
    pal.setColor(QPalette::WindowText, kDarkText);
    infoLabel_->setPalette(pal);
    infoLabel_->setText(L("35_05"));

    // Positions are relative to the bar, which starts where the list ends: top 50 here is 478 + 50
    // = 528 on the screen.
    sendButton_ = new DrawnButton(bottomBar_);
    sendButton_->setGeometry(20, 50, 170, 44);
    sendButton_->setText(L("35_06"));
    sendButton_->setContentLeftAligned(true);
    sendButton_->setTitleFont(FunctionAppearance::defaultFontWithSize(18));
    sendButton_->setAdjustsFontSizeToFitWidth(true);
    sendButton_->setTitleColor(QColor(0, 122, 255), DrawnButton::Normal);
    sendButton_->setTitleColor(QColor(170, 170, 170), DrawnButton::Disabled);
    connect(sendButton_, &QAbstractButton::clicked, this, &TransportNote::OnSend);

    sortButton_ = new DrawnButton(bottomBar_);
    sortButton_->setGeometry(469, 58, 56, 27);
    sortButton_->setImageInsets(QMarginsF(0, 0, 3, 0));
    connect(sortButton_, &QAbstractButton::clicked, this, &TransportNote::OnSort);
    // setSortBtn() does nothing without a button, so the first icon is set as soon as there is
    // one.
    setSortBtn(list_->listOrder());
}

void TransportNote::setTransportUI(bool connected)
{
    if (connected && !listView_)
        buildConnected();
    // The list and the bar are built together, so one check stands for both.
    if (listView_) {
        listView_->setVisible(connected);
        bottomBar_->setVisible(connected);
    }
    picture_->setVisible(!connected);
    titleLabel_->setVisible(!connected);
    textLabel_->setVisible(!connected);
    connectButton_->setVisible(!connected);
    // Stays disabled while the picker is open, even if the unconnected state is reported again.
    connectButton_->setEnabled(!connected && !pickerView_);
    if (connected) {
        // When the picker brings the session, connectedChanged(true) comes before pickerClosed, so
        // its view is taken down here; the later call finds nothing left to hide.
        closePicker();
        // Off until fillList() finds a marked row; the text also replaces what the last session
        // left there.
        sendButton_->setEnabled(false);
        infoLabel_->setText(L("35_05"));
        list_->reload();
    } else {
        // A session can end in the middle of a transfer, and the overlay must not stay over the
        // Connect button.
        progress_->show(false);
    }
    progress_->raise();
}

// Rebuilds every row, for a reload and for a moved mark alike, and then settles the scroll
// position and the Send button.
void TransportNote::fillList()
{
    // The note list can report before the first connection, when there is no view to fill.
    if (!listView_)
        return;
    // Read before clear(), which loses the position.
    const int scroll = listView_->verticalScrollBar() ? listView_->verticalScrollBar()->value() : 0;
    // An equal count is taken to mean the same list: with 20 rows before and after and row 12
    // marked, the place is kept. With no row marked the list goes to the top even if the counts
    // match.
    const bool sameRows = listView_->count() == list_->notes().size();
    listView_->clear();
    const QList<Data_Note>& notes = list_->notes();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // Passing the view as parent appends the item and makes the view its owner.
        auto* item = new QListWidgetItem(notes[i].title(), listView_);
        item->setData(RowDelegate::kSummary, notes[i].summary());
        item->setData(RowDelegate::kChecked, i == list_->selectedRow());
    }
    // A new list starts at the top; a moved mark keeps the place.
    if (sameRows && list_->selectedRow() >= 0)
        listView_->verticalScrollBar()->setValue(scroll);
    else
        listView_->scrollToTop();
    // The view outlives the session, so a marked row alone is not enough to allow sending.
    sendButton_->setEnabled(list_->selectedRow() >= 0 && controller_->isConnected());
}

void TransportNote::selectRow(int row)
{
    // The mark stays where it is while the protocol is busy.
    if (controller_->protocol().busy())
        return;
    list_->select(row);
}

void TransportNote::OnConnect()
{
    if (controller_->isConnected() || pickerView_)
        return;
    // Null when the controller already has a session or a picker; the button is then left as it
    // was.
    PeerPicker* picker = controller_->startConnection();
    if (!picker)
        return;
    connectButton_->setEnabled(false);
    pickerView_ = new PeerPickerView(picker, this);
}

// Takes down only the view; the picker itself is the controller's to cancel or delete. Calling it
// again with no view open just refreshes the button.
void TransportNote::closePicker()
{
    if (pickerView_) {
        pickerView_->hide();
        // Deferred, because this can run inside a signal of the picker that the view is showing.
        pickerView_->deleteLater();
        // The QPointer would stay set until the deferred deletion, and both OnConnect() and
        // setTransportUI() read it as an open picker.
        pickerView_ = nullptr;
    }
    if (connectButton_)
        connectButton_->setEnabled(!controller_ || !controller_->isConnected());
}

void TransportNote::OnSend()
{
    const int idx = list_->selectedNoteIdx();
    // A negative index means that no note is marked.
    if (idx < 0)
        return;
    // Only a send that was taken up resets the bar, so a fraction from an earlier transfer does
    // not linger; the next progress signal shows it again.
    if (controller_->protocol().sendNote(idx, list_->selectedTitle()))
        progress_->setProgressBar(false, 0, true);
}

void TransportNote::OnSort()
{
    if (sortPopover_)
        return;
    // The 5 comes back as the type in answered, where Response_PopupMenuCtrl() checks for it;
    // change both together.
    auto* menu = new PopupMenuCtrl(5, TransportNoteList::sortRowOfOrder(list_->listOrder()), list_->listOrder2());
    auto* pop = new Popover(menu, window());
    pop->setTitle(menu->title());
    pop->setContentSize(menu->contentSize());
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { Response_PopupMenuCtrl(type, row); });
    // Deletion clears the QPointer sortPopover_, and only then does OnSort() open another menu.
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    sortPopover_ = pop;
    // The popover's parent is the window, so the button's place is converted to window
    // coordinates.
    pop->presentFromRect(QRect(sortButton_->mapTo(window(), QPoint()), sortButton_->size()), Popover::Arrow::Down);
}

void TransportNote::Response_PopupMenuCtrl(int menuType, int row)
{
    // Dismissed before the answer is judged, so the menu closes even when the chosen row changes
    // nothing.
    if (sortPopover_)
        sortPopover_->dismiss();
    // A row that chooseSortRow() turns down leaves both icon and list as they are.
    if (menuType != 5 || !list_->chooseSortRow(row))
        return;
    // The icon follows the order the list now reports, not the row number, which is counted
    // differently.
    setSortBtn(list_->listOrder());
    list_->reload();
}

void TransportNote::setSortBtn(int listOrder)
{
    if (sortButton_)
        sortButton_->setImage(ImageCatalog::image(TransportNoteList::sortIcon(listOrder)), DrawnButton::Normal);
}

void TransportNote::showAlertText(const QString& text)
{
    AlertQuestion q;
    q.title = text;
    q.buttons = {L("transfer.ok")};
    // The only button doubles as the cancel answer, and no callback is given: nothing depends on
    // how the alert closes.
    q.cancelIndex = 0;
    showAlert(this, q);
}
