#include "editor/info/TodoInfo.h"

#include "calendar/options/DiarySetting.h"
#include "calendar/options/OptionScreen.h"
#include "calendar/options/TodoSetting.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "model/Data_Note.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

QFont pfont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPixelSize(int(size));
    f.setWeight(weight);
    return f;
}

// The stretched card behind to-dos and diary entries; a drawn card when the picture is missing.
void drawCard(QPainter& p, const QRectF& r)
{
    const QImage bg = ImageCatalog::hasArt(QStringLiteral("type_bg.png"))
                          ? ImageCatalog::image(QStringLiteral("type_bg.png")) : QImage();
    p.save();
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    // A shadow of the same shape, half a point lower and 20% black (51 of 255), painted first so
    // that the card covers all but its lower edge.
    p.fillPath(path.translated(0, 0.5), QColor(0, 0, 0, 51));
    if (!bg.isNull()) {
        // The picture is drawn in three bands: the top 14 and bottom 15 rows keep their height and
        // only the middle stretches, so the rounded corners are not pulled tall on a high card.
        const int top = 14, bottom = 15;
        const QRectF src(0, 0, bg.width(), bg.height());
        p.drawImage(QRectF(r.x(), r.y(), r.width(), top), bg, QRectF(0, 0, src.width(), top));
        p.drawImage(QRectF(r.x(), r.y() + top, r.width(), r.height() - top - bottom), bg,
                    QRectF(0, top, src.width(), src.height() - top - bottom));
        p.drawImage(QRectF(r.x(), r.bottom() - bottom, r.width(), bottom), bg,
                    QRectF(0, src.height() - bottom, src.width(), bottom));
    } else {
        p.fillPath(path, QColor(252, 252, 250));
    }
    p.restore();
}

// The date's mark sits 20 points left of the date's first letter: kept
// narrower than that so that it never covers the date.
constexpr double kDateIconSize = 17;

// Icons are drawn at their point size, at most `size` points on a side.
void drawIcon(QPainter& p, const QString& name, QPointF at, double alpha, double size = 22)
{
    if (name.isEmpty())
        return;
    const QImage img = ImageCatalog::image(name);
    if (img.isNull())
        return;
    QSizeF s = ImageCatalog::pointSize(name);
    // Only larger pictures shrink, keeping their proportions: 44 x 22 with a limit of 22 becomes
    // 22 x 11. A picture with a zero point size is drawn as a full square of the limit.
    if (s.isEmpty() || s.width() > size || s.height() > size)
        s.scale(size, size, Qt::KeepAspectRatio);
    p.save();
    p.setOpacity(alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(at, s), img);
    p.restore();
}

// Draws one text in a box. Single-line text that is too wide ends in an ellipsis; text with the
// word-wrap flag is passed on uncut and may take several lines.
void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int align)
{
    if (s.isEmpty())
        return;
    p.setFont(f);
    p.setPen(c);
    const QString shown = (align & Qt::TextWordWrap) ? s : QFontMetrics(f).elidedText(s, Qt::ElideRight, int(r.width()));
    p.drawText(r, align, shown);
}

// A line's box grown to its font's height about the same middle: the text
// stands where it did, and what reaches below the line (a "y", most Hangul)
// is no longer cut by a box shorter than the font.
QRectF lineBox(const QRectF& r, const QFont& f)
{
    // A box 20 high at y 40 with a font 28 high becomes y 36 to 64, still centred on 50.
    const double h = std::max(r.height(), QFontMetricsF(f).height());
    return QRectF(r.x(), r.center().y() - h / 2, r.width(), h);
}

// Black at 60%, 40%, 30% and 80% opacity, so the card shows through the text a little.
const QColor kDark(0, 0, 0, 153), kDark2(0, 0, 0, 102), kDarkDisable(0, 0, 0, 77), kDarkLunar(0, 0, 0, 204);

} // namespace

TodoInfo::TodoInfo(Data_Note& note, TodoInfoDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , note_(&note)
    , delegate_(delegate)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A click here is the panel's: without a focus of its own, Qt would hand
    // the click's focus to the text body around it, which starts typing.
    setFocusPolicy(Qt::ClickFocus);
    resize(10, 10);
    resetUI(note);
}

// The popover is parented through the window and its screen holds the note and this panel as
// delegate, so it must go before the panel does. The QPointer is already null if something else
// deleted it first.
TodoInfo::~TodoInfo()
{
    if (popover_)
        delete popover_.data();
}

// The height depends on edit mode as well as on the note, which is why changes of isEditMode_ are
// followed by a report that the owner can use to lay out again.
int TodoInfo::getHeight() const { return infoPanelHeight(*note_, isEditMode_); }

// Keeps a pointer to the caller's note, so later ticks and options change that very object. The
// done button is made on the first to-do and reused; for other types it stays hidden.
void TodoInfo::resetUI(Data_Note& note)
{
    note_ = &note;
    if (btnCheck_)
        btnCheck_->hide();
    if (note.notetype() == 1) {
        if (!btnCheck_) {
            btnCheck_ = new DrawnButton(this);
            btnCheck_->setImage(ImageCatalog::image(QStringLiteral("check_normal.png")), DrawnButton::Normal);
            btnCheck_->setImage(ImageCatalog::image(QStringLiteral("check_done.png")), DrawnButton::Selected);
            btnCheck_->setGeometry(30, 21, 50, 50);
            connect(btnCheck_, &QAbstractButton::clicked, this, [this] { OnCheck(); });
        }
        btnCheck_->setSelected(note.checked() == 1);
        btnCheck_->show();
    }
    refreshTexts();
}

// If the panel already shows this note, it only refreshes the texts and keeps editing in place.
// Otherwise it copies the note, so that later changes land in ownCopy_ and not in the caller's
// const object.
void TodoInfo::resetUI(const Data_Note& note)
{
    if (&note == note_) {
        refreshTexts();
        return;
    }
    ownCopy_ = note;
    // ownCopy_ is not const, so this picks the other overload and does not call itself again.
    resetUI(ownCopy_);
}

// Rebuilds the cached texts for the current type and schedules a repaint. It must run after any
// change to the note or to isEditMode_, since painting does not rebuild them.
void TodoInfo::refreshTexts()
{
    switch (note_->notetype()) {
    case 1: todo_ = TodoInfoTexts::todo(*note_, isEditMode_); break;
    case 3: anni_ = TodoInfoTexts::anniversary(*note_); break;
    case 4: diary_ = TodoInfoTexts::diary(*note_); break;
    default: break;
    }
    update();
}

// These update methods share one full rebuild, because a single field can change several texts: a
// new due date alters the state, the icon and the day count together.
void TodoInfo::updateDuedate() { refreshTexts(); }
void TodoInfo::updateRepeat() { refreshTexts(); }
void TodoInfo::updateAlarm() { refreshTexts(); }
void TodoInfo::updateStatus() { refreshTexts(); }
void TodoInfo::updateDiary(int) { refreshTexts(); }

void TodoInfo::report(int code)
{
    if (delegate_)
        delegate_->Response_TempleteInfo(code);
}

void TodoInfo::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the panel and released outside does not count as a tap.
    if (rect().contains(event->position().toPoint()))
        OnSetting();
}

void TodoInfo::OnSetting() { report(4); }

bool TodoInfo::optionsShown() const { return popover_ && popover_->isOpen(); }

void TodoInfo::OnCheck()
{
    // The editor's note locked against editing keeps its done mark.
    if (mayChange_ && !mayChange_()) {
        btnCheck_->setSelected(note_->checked() == 1);
        return;
    }
    // Only 1 means done: 1 becomes 0, and any other value becomes 1. The button and texts are
    // brought in line with the note before code 0 goes out, so the receiver sees the finished
    // state.
    note_->setChecked(note_->checked() == 1 ? 0 : 1);
    resetUI(*note_);
    report(0);
}

// Edit mode is set before the texts are rebuilt, because an undated to-do changes from the compact
// to the full layout. Code 2 then announces the new height.
void TodoInfo::showSetting(double)
{
    isEditMode_ = true;
    refreshTexts();
    report(2);
    // Opening waits for the next turn of the event loop: the anchor is measured from height(), so
    // the receiver of code 2 can resize the panel first. With this as context, the call is dropped
    // if the panel is destroyed meanwhile.
    QTimer::singleShot(0, this, [this] { changeTodoInfoForSetting(); });
}

NavScreen* TodoInfo::settingScreen() const
{
    auto* nav = popover_ ? popover_->findChild<NavController*>() : nullptr;
    return nav ? nav->root() : nullptr;
}

// Measured from the current height, then moved to window coordinates. For a panel 150 high, a
// to-do is pointed at from y 75, a diary entry from y 120 and a portrait anniversary from y 100.
QRect TodoInfo::popoverAnchor(bool portrait) const
{
    const int h = height();
    QRect r(0, h / 2, 768, 10);
    switch (note_->notetype()) {
    case 4: r.moveTop(h - 30); break;
    case 3: r = portrait ? QRect(0, h - 50, 768, 10) : QRect(100, h - 180, 768, 10); break;
    default: break;
    }
    return QRect(mapTo(window(), r.topLeft()), r.size());
}

// Opens the options that fit the note type. An open popover is left alone, so repeated taps do not
// stack up; other note types open nothing.
void TodoInfo::changeTodoInfoForSetting()
{
    if (popover_ && popover_->isOpen())
        return;
    NavScreen* screen = nullptr;
    switch (note_->notetype()) {
    case 1: screen = new TodoSetting(*note_, this); break;
    case 3: screen = new AnniSetting(*note_, this); break;
    case 4: screen = new DiarySetting(*note_, this); break;
    default: return;
    }
    // A closed popover may still be waiting for deletion; it is released here before popover_
    // takes the new one.
    if (popover_)
        popover_->deleteLater();
    auto* nav = new NavController(screen);
    nav->setTintColor(OptionScreen::tintColor());
    const Popover::Anchor at = popoverPlace();
    popover_ = presentInPopover(nav, window(), at.rect, at.preferred);
    // It follows the panel when the window turns.
    QPointer<TodoInfo> self(this);
    // The source may be asked for a place after the panel is gone, so it holds a QPointer and
    // answers with an empty anchor in that case.
    popover_->setAnchorSource([self]() -> Popover::Anchor { return self ? self->popoverPlace() : Popover::Anchor{}; },
                              this);
}

Popover::Anchor TodoInfo::popoverPlace() const
{
    // The anniversary's options point right, at the panel, in landscape; the
    // others point up at it.
    const bool portrait = gFunction ? gFunction->getScreenOrientation() : true;
    const Popover::Arrow arrow = note_->notetype() == 3 && !portrait ? Popover::Arrow::Right : Popover::Arrow::Up;
    return {popoverAnchor(portrait), arrow};
}

// Clears the flag only. The caller still has to refresh texts that depend on it and report the new
// height.
void TodoInfo::leaveEditMode()
{
    isEditMode_ = false;
}

void TodoInfo::dismissPopover()
{
    if (!popover_)
        return;
    // The member is cleared before dismiss(), so a nested call finds nothing left to close.
    // Deletion is deferred because the request usually comes from a screen inside this popover,
    // which must survive until its own call returns.
    Popover* p = popover_;
    popover_ = nullptr;
    p->dismiss();
    p->deleteLater();
}

// Codes from the to-do options: 0, 1 and 5 end editing, the others keep the popover open. For 1
// and 5 the report comes last, so the popover is already closed when the receiver reacts and the
// panel does nothing more afterwards.
void TodoInfo::Response_TodoSetting(int code)
{
    switch (code) {
    case 0: leaveEditMode(); resetUI(*note_); report(2); dismissPopover(); break;
    case 1: leaveEditMode(); resetUI(*note_); dismissPopover(); report(1); break;
    case 2: updateDuedate(); report(2); break;
    case 3: {
        // Must come before the updates, which read the due date it may have moved.
        gFunction->resetDuedateForRepeat(*note_);
        // The roll may have moved the due date: its state and text follow.
        updateDuedate();
        updateRepeat();
        report(2);
        break;
    }
    case 4: updateAlarm(); break;
    case 5: leaveEditMode(); resetUI(*note_); dismissPopover(); report(3); break;
    case 6: updateDuedate(); report(2); updateRepeat(); updateAlarm(); updateStatus(); break;
    default: break;
    }
}

// Same pattern as for a to-do. Codes 1 and 5 skip the text rebuild, because anniversary texts do
// not depend on edit mode.
void TodoInfo::Response_AnniSetting(int code)
{
    switch (code) {
    case 0: leaveEditMode(); resetUI(*note_); report(2); dismissPopover(); break;
    case 1: leaveEditMode(); dismissPopover(); report(1); break;
    case 2: updateDuedate(); report(2); break;
    case 3: {
        gFunction->resetDuedateForRepeat(*note_);
        updateDuedate();
        updateRepeat();
        report(2);
        break;
    }
    case 4: updateAlarm(); break;
    case 5: leaveEditMode(); dismissPopover(); report(3); break;
    case 6: updateStatus(); break;
    default: break;
    }
}

// Codes 2 to 4 change what is drawn but not the panel's height, so they repaint without a report.
void TodoInfo::Response_DiarySetting(int code)
{
    switch (code) {
    case 0: leaveEditMode(); updateDiary(0); report(2); dismissPopover(); break;
    case 1: leaveEditMode(); dismissPopover(); report(1); break;
    case 2: updateDiary(1); break;
    case 3: updateDiary(2); break;
    case 4: updateDiary(3); break;
    case 5: leaveEditMode(); dismissPopover(); report(3); break;
    default: break;
    }
}

void TodoInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (note_->notetype()) {
    case 1: paintTodo(p); break;
    case 3: paintAnniversary(p); break;
    case 4: paintDiary(p); break;
    default: break;
    }
}

// Paints one of two layouts: compact, a single row for an undated to-do outside edit mode, or
// full, with rows for date, repeat and alarm split by lines at y 70 and 110. The x positions are
// fixed; only the card and the lines follow the widget's width.
void TodoInfo::paintTodo(QPainter& p)
{
    const int W = width(), H = height();
    const TodoTexts& t = todo_;
    drawCard(p, QRectF(2, 10, W - 4, H - 18));
    const QFontMetricsF dateFm(pfont(16));
    // Width of the date text. The date is right-aligned, so its icon and the status pill are
    // placed by counting back from its right edge.
    const double d = t.dateText.isEmpty() ? 0 : dateFm.horizontalAdvance(t.dateText);
    const bool overdueBox = !t.dday.isEmpty();
    if (t.compact) {
        drawIcon(p, QStringLiteral("icon_d_quick.png"), QPointF(684, 37), 1.0, 24);
        text(p, QRectF(90, 30, 500, 28), t.dueState, pfont(24, QFont::Bold), kDark, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(592, 34, 100, 28), t.dateText, pfont(16), kDark2, Qt::AlignLeft | Qt::TextWordWrap);
    } else {
        p.setPen(QPen(QColor(230, 230, 230), 0.5));
        p.drawLine(QPointF(80, 70), QPointF(W - 26, 70));
        p.drawLine(QPointF(80, 110), QPointF(W - 26, 110));
        text(p, QRectF(90, 30, 202, 30), t.dueState, pfont(24, QFont::Bold), kDark, Qt::AlignLeft | Qt::AlignVCenter);
        drawIcon(p, QStringLiteral("todo_icon_repeat.png"), QPointF(90, 79), 0.2);
        drawIcon(p, QStringLiteral("todo_icon_alarm.png"), QPointF(90, 117), 0.2);
        text(p, QRectF(120, 79, 120, 22), LocalizedString(QStringLiteral("22_20")), pfont(14), kDark, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(120, 119, 120, 22), LocalizedString(QStringLiteral("22_57")), pfont(14), kDark, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(393, 79, 300, 22), t.repeat, pfont(14, QFont::Bold), note_->repeatmode() ? kDark : kDarkDisable,
             Qt::AlignRight | Qt::AlignVCenter);
        const QColor alarmColor = note_->alarm() ? kDark : kDarkDisable;
        text(p, QRectF(393, 117, 300, 22), t.alarm, pfont(14, QFont::Bold), alarmColor, Qt::AlignRight | Qt::AlignVCenter);
        if (overdueBox) {
            const QColor red = gFunction ? gFunction->redColor : QColor(218, 55, 55);
            FunctionAppearance::drawArcBox(p, red, QRectF(641, 36, 58, 18));
            text(p, QRectF(641, 36, 58, 18), t.dday, pfont(12, QFont::Bold), Qt::white, Qt::AlignCenter);
            text(p, QRectF(367, 35, 262, 30), t.dateText, pfont(16), kDark2, Qt::AlignRight | Qt::TextWordWrap);
            // With the box shown the date ends at x 629. If it is 100 wide, it starts at 529 and
            // the icon at 509, which ends by 526. Without the box everything sits 66 further
            // right.
            if (note_->nodate() == 0)
                drawIcon(p, t.dateIcon, QPointF(609 - d, 38), 1.0, kDateIconSize);
        } else {
            // Without an overdue box the date shares the alarm's colour, so it is paler when no
            // alarm is set.
            text(p, QRectF(433, 35, 262, 30), t.dateText, pfont(16), alarmColor, Qt::AlignRight | Qt::TextWordWrap);
            if (note_->nodate() == 0)
                drawIcon(p, t.dateIcon, QPointF(675 - d, 38), 1.0, kDateIconSize);
        }
    }
    if (!t.status.isEmpty()) {
        const double s = QFontMetricsF(pfont(12)).horizontalAdvance(t.status);
        // The pill stands left of the date icon. With a status 40 wide and a date 100 wide, e is
        // 438 and x0 is 478, so the pill ends at 550, before the icon at 575. An overdue box moves
        // it 60 left: 418 to 490, before the icon at 509.
        double e = note_->nodate() != 0 ? 544 : 578 - s - d;
        if (overdueBox)
            e -= 60;
        const double x0 = t.compact ? e : e + 40;
        const QImage l = ImageCatalog::image(QStringLiteral("todo_status_on_l.png"));
        const QImage m = ImageCatalog::image(QStringLiteral("todo_status_on_m.png"));
        const QImage r = ImageCatalog::image(QStringLiteral("todo_status_on_r.png"));
        if (!ImageCatalog::hasArt(QStringLiteral("todo_status_on_m.png"))) {
            QPainterPath pill;
            pill.addRoundedRect(QRectF(x0, 36, s + 32, 19), 9.5, 9.5);
            p.fillPath(pill, QColor(255, 214, 120));
        } else {
            // Two fixed caps of 10 and a stretched middle of s + 12 add up to s + 32, the width of
            // the drawn pill above.
            p.drawImage(QRectF(x0, 36, 10, 19), l);
            p.drawImage(QRectF(x0 + 10, 36, s + 12, 19), m);
            p.drawImage(QRectF(x0 + 22 + s, 36, 10, 19), r);
        }
        drawIcon(p, t.statusIcon, QPointF(x0 + 5, 38), 1.0, 15);
        text(p, QRectF(x0 + 19, 38, s + 10, 17), t.status, pfont(12), QColor(80, 80, 80), Qt::AlignCenter);
    }
}

// Everything is placed from the centre line C, so the 706-wide card and its texts stay centred at
// any panel width.
void TodoInfo::paintAnniversary(QPainter& p)
{
    const double C = width() / 2.0;
    const AnniTexts& a = anni_;
    const QImage bg = ImageCatalog::image(QStringLiteral("type_aniv_bg.png"));
    if (ImageCatalog::hasArt(QStringLiteral("type_aniv_bg.png"))) {
        p.drawImage(QPointF(C - 353, 10), bg);
    } else {
        QPainterPath card;
        card.addRoundedRect(QRectF(C - 353, 10, 706, 370), 8, 8);
        p.fillPath(card, QColor(250, 248, 244));
        QPainterPath band;
        band.addRoundedRect(QRectF(C - 353, 10, 706, 56), 8, 8);
        p.fillPath(band, QColor(196, 60, 60));
    }
    // A lunar date needs a second line in the band, so the main date shrinks from 20 to 16 and
    // moves up.
    if (!a.lunarText.isEmpty()) {
        text(p, QRectF(C - 353, 17, 710, 20), a.dateText, pfont(16, QFont::Bold), Qt::white, Qt::AlignCenter);
        text(p, QRectF(C - 353, 38, 710, 20), a.lunarText, pfont(12), kDarkLunar, Qt::AlignCenter);
    } else {
        text(p, QRectF(C - 353, 22, 710, 20), a.dateText, pfont(20, QFont::Bold), Qt::white, Qt::AlignCenter);
    }
    // The large figure, filled with the red or black pattern.
    const QRectF fig(C - 355, a.alarm.isEmpty() ? 100 : 90, 710, 170);
    QFont big = pfont(a.figureSize);
    const QFontMetricsF fm(big);
    // A figure too wide for its box is scaled down in proportion: size 160 measuring 1420 in a box
    // of 710 becomes 80.
    if (fm.horizontalAdvance(a.bigFigure) > fig.width())
        big.setPixelSize(int(a.figureSize * fig.width() / fm.horizontalAdvance(a.bigFigure)));
    const QImage pattern = ImageCatalog::image(a.red ? QStringLiteral("type_aniv_num_red.png")
                                                     : QStringLiteral("type_aniv_num_black.png"));
    QBrush brush = !ImageCatalog::hasArt(a.red ? QStringLiteral("type_aniv_num_red.png")
                                               : QStringLiteral("type_aniv_num_black.png")) ? QBrush(a.red ? QColor(210, 40, 40) : QColor(30, 30, 30)) : QBrush(pattern);
    p.save();
    p.setOpacity(a.alpha);
    QPainterPath figure;
    // Measured again, because the font may just have shrunk.
    const QFontMetricsF bfm(big);
    const double w = bfm.horizontalAdvance(a.bigFigure);
    // addText() wants the baseline, not the top. With an ascent of 120 and a descent of 30 the
    // baseline lies 45 below the centre, so the text reaches 75 above and 75 below it.
    figure.addText(fig.center().x() - w / 2, fig.center().y() + (bfm.ascent() - bfm.descent()) / 2, big, a.bigFigure);
    p.fillPath(figure, brush);
    p.restore();

    const double alarmWidth = a.alarm.isEmpty() ? 0 : std::min(294.0, QFontMetricsF(pfont(16, QFont::Bold)).horizontalAdvance(a.alarm));
    const bool alarmOn = note_->alarm() != 0;
    if (alarmOn && !a.alarm.isEmpty()) {
        drawIcon(p, QStringLiteral("todo_icon_alarm.png"), QPointF(C - alarmWidth / 2 - 4, 338), 0.2);
        text(p, QRectF(C - 131, 338, 314, 30), a.alarm, pfont(16), QColor(128, 128, 128), Qt::AlignCenter);
    }
    if (note_->repeatmode() != 0) {
        // Beside an alarm text the repeat mark stands 24 left of the alarm mark; icons are at most
        // 22 wide, so the two do not touch.
        const QPointF at = !a.alarm.isEmpty() ? QPointF(C - alarmWidth / 2 - 28, 338)
                                              : QPointF(C - alarmWidth / 2 - 50, alarmOn ? 306 : 322);
        drawIcon(p, QStringLiteral("todo_icon_repeat.png"), at, 0.2);
    }
    // With an alarm set, the count line moves up from 322 to 306 and ends at 336, clear of the
    // alarm row at 338.
    text(p, QRectF(C - 147, alarmOn ? 306 : 322, 294, 30), a.countLine, pfont(18), QColor(128, 128, 128), Qt::AlignCenter);
}

void TodoInfo::paintDiary(QPainter& p)
{
    const DiaryTexts& d = diary_;
    drawCard(p, QRectF(10, 10, width() - 20, 120));
    const QColor darkGrey(64, 64, 64), grey(128, 128, 128);
    text(p, QRectF(60, 26, 102, 60), d.day, pfont(70, QFont::Light), darkGrey, Qt::AlignLeft | Qt::AlignVCenter);
    // The day starts at x 60, so weekday and month at n + 70 keep a gap of 10 whether the day has
    // one digit or two.
    const double n = QFontMetricsF(pfont(70, QFont::Light)).horizontalAdvance(d.day);
    text(p, lineBox(QRectF(n + 70, 40, 142, 20), pfont(24)), d.weekday, pfont(24), grey, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, lineBox(QRectF(n + 70, 68, 142, 20), pfont(24, QFont::Light)), d.month, pfont(24, QFont::Light), grey,
         Qt::AlignLeft | Qt::AlignVCenter);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(510, 30, 80, 80), ImageCatalog::image(d.moodImage));
    // The weather is laid out backwards from x 500, to end beside the mood picture at 510. A text
    // 60 wide starts at 440 and its picture covers 350 to 430.
    const double t = QFontMetricsF(pfont(20, QFont::Light)).horizontalAdvance(d.weather);
    // The extra point matters because text() cuts the width to a whole number: 60.7 would become
    // 60 and the word would end in an ellipsis.
    text(p, QRectF(500 - t, 57, t + 1, 30), d.weather, pfont(20, QFont::Light), grey, Qt::AlignLeft | Qt::AlignVCenter);
    p.drawImage(QRectF(410 - t, 30, 80, 80), ImageCatalog::image(d.weatherImage));
    text(p, QRectF(596, 57, 100, 30), d.mood, pfont(20, QFont::Light), grey, Qt::AlignLeft | Qt::AlignVCenter);
}
