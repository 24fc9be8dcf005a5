/*
 * Fills the main screen's child slots with coloured boxes that write down the calls they get. A
 * call becomes one line of text in PlaceholderLog, in the order made, so a test can compare the
 * whole sequence across panels. Some methods also keep their last arguments in members, for checks
 * on state rather than on calls. placeholderChildren() ties it together: its factory functions
 * build the boxes when the main screen asks for them. The log is shared by the whole process and
 * has no lock, so calls belong on one thread.
 */
#include "tests/support/placeholders/Placeholders.h"

#include <QImage>
#include <QPainter>
#include <QUrl>

namespace PlaceholderLog {
QStringList& calls()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    // Callers get the list itself, not a copy.
    static QStringList log;
    return log;
}
void add(const QString& call) { calls().append(call); }
// Entries outlive the widgets that made them, so a test that compares the log has to clear what
// earlier work left.
void clear() { calls().clear(); }
}

namespace {
QString b(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
// Fifteen digits keep whole numbers and times in seconds plain: 1700000000 stays as it is, where
// the default six digits would give 1.7e+09. A float is widened first, so 0.1f comes out as
// 0.100000001490116, while 0.5f stays 0.5.
QString n(double v) { return QString::number(v, 'g', 15); }
void log(const char* who, const char* what, const QStringList& args = {})
{
    // Gives lines such as "editor.loadNote(5,2,0,1)". The three texts are put in by one arg()
    // call, so a "%1" inside an argument, as a URL may hold, is not replaced in turn. Commas
    // inside an argument are not escaped.
    PlaceholderLog::add(QStringLiteral("%1.%2(%3)").arg(QLatin1String(who), QLatin1String(what), args.join(',')));
}
}

PlaceholderView::PlaceholderView(const QString& title, const QColor& color, QWidget* parent)
    : QWidget(parent), title_(title), color_(color)
{
    // The rounded box leaves the corners unpainted, so the widget must not claim to paint all of
    // its area.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side keeps the two-pixel border, which is centred on the edge, within
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(color_.darker(140), 2));
    p.setBrush(color_);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(Qt::black);
    QFont f = font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r.adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               title_ + QStringLiteral("\n(placeholder)"));
    f.setBold(false);
    f.setPixelSize(11);
    p.setFont(f);
    // The size is read at paint time, so the picture shows the layout the box has at that moment.
    p.drawText(r.adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("%1 x %2").arg(width()).arg(height()));
}

// ---- folder panel
PlaceholderFolderPanel::PlaceholderFolderPanel(bool isVertical)
    : PlaceholderView(QStringLiteral("Folder panel"), QColor(222, 232, 246))
{
    // Creation is logged here, as for the passcode and drawing boxes. The list, recent, editor,
    // dashboard and settings boxes log nothing when made.
    log("folder", "init", {b(isVertical)});
}
void PlaceholderFolderPanel::loadFolderList() { log("folder", "loadFolderList"); }
void PlaceholderFolderPanel::loadFolderItems(bool reload) { log("folder", "loadFolderItems", {b(reload)}); }
void PlaceholderFolderPanel::setSelectFolderItem(int f) { log("folder", "setSelectFolderItem", {n(f)}); }
void PlaceholderFolderPanel::refreshAllFoldeInfo() { log("folder", "refreshAllFoldeInfo"); }
void PlaceholderFolderPanel::refreshFoldeInfo(int f) { log("folder", "refreshFoldeInfo", {n(f)}); }
void PlaceholderFolderPanel::resetSelected() { log("folder", "resetSelected"); }
void PlaceholderFolderPanel::rotateScreen(bool v) { log("folder", "rotateScreen", {b(v)}); }
void PlaceholderFolderPanel::resetFolderInfoForDragNote(int f) { log("folder", "resetFolderInfoForDragNote", {n(f)}); }
// The answer is whatever dragAnswer holds and does not depend on the arguments, so a test decides
// whether the drop is taken.
bool PlaceholderFolderPanel::setDrag(int note, int f, int info, float x, float y)
{
    log("folder", "setDrag", {n(note), n(f), n(info), n(x), n(y)});
    return dragAnswer;
}
void PlaceholderFolderPanel::setSyncButton() { log("folder", "setSyncButton"); }
void PlaceholderFolderPanel::setSyncButtonStatus(bool e) { syncError = e; log("folder", "setSyncButtonStatus", {b(e)}); }
// A null text leaves the last label standing, while an empty text that is not null replaces it.
// The call is not logged, so syncLabel is the only trace of it.
void PlaceholderFolderPanel::setSyncLabel(const QString& t)
{
    if (!t.isNull())
        syncLabel = t;
}
void PlaceholderFolderPanel::setSyncButtonImage(int site) { log("folder", "setSyncButtonImage", {n(site)}); }
void PlaceholderFolderPanel::canStopSync() { log("folder", "canStopSync"); }
// Leaves the same state as showSyncAni(false, ...); only the log tells the two apart.
void PlaceholderFolderPanel::stopSyncAni() { syncAnimating = false; log("folder", "stopSyncAni"); }
void PlaceholderFolderPanel::showSyncAni(bool s, bool net)
{
    syncAnimating = s;
    log("folder", "showSyncAni", {b(s), b(net)});
}

// ---- recent list
PlaceholderRecentPanel::PlaceholderRecentPanel()
    : PlaceholderView(QStringLiteral("Recent list"), QColor(238, 238, 230)) {}
void PlaceholderRecentPanel::OnReload() { log("recent", "OnReload"); }

// ---- note list
PlaceholderNoteList::PlaceholderNoteList() : PlaceholderView(QStringLiteral("Note list"), QColor(255, 255, 255)) {}
// The folder is kept as well as logged, so it can still be read after the log is cleared.
void PlaceholderNoteList::changeFolder(int f) { folderIdx = f; log("list", "changeFolder", {n(f)}); }
void PlaceholderNoteList::OnReloadList(bool a, bool c) { log("list", "OnReloadList", {b(a), b(c)}); }
void PlaceholderNoteList::OnReloadFolderInfo(bool r) { log("list", "OnReloadFolderInfo", {b(r)}); }
void PlaceholderNoteList::refreshCalendar() { log("list", "refreshCalendar"); }
void PlaceholderNoteList::reloadCalendar() { log("list", "reloadCalendar"); }
void PlaceholderNoteList::resetTheme() { log("list", "resetTheme"); }
void PlaceholderNoteList::closeKeyboard() { log("list", "closeKeyboard"); }
void PlaceholderNoteList::showCalendar(bool s) { log("list", "showCalendar", {b(s)}); }
void PlaceholderNoteList::OnAddNote() { log("list", "OnAddNote"); }
void PlaceholderNoteList::performAddByLongBtn(int t) { log("list", "performAddByLongBtn", {n(t)}); }
void PlaceholderNoteList::OnSearch() { log("list", "OnSearch"); }
void PlaceholderNoteList::cancelQuicknote() { log("list", "cancelQuicknote"); }
void PlaceholderNoteList::enableQuickNote(bool on) { log("list", "enableQuickNote", {b(on)}); }
void PlaceholderNoteList::selectNoteWithIdx(int i) { log("list", "selectNoteWithIdx", {n(i)}); }
// Treats notes as numbered from 1 without gaps: 5 gives 4, while 1 and anything below give -1 for
// no earlier note.
int PlaceholderNoteList::getPrevNoteIdxWithNoteIdx(int i)
{
    log("list", "getPrevNoteIdxWithNoteIdx", {n(i)});
    return i > 1 ? i - 1 : -1;
}
// There is no last note here: 5 gives 6, and going on never reaches an end.
int PlaceholderNoteList::getNextNoteIdxWithNoteIdx(int i)
{
    log("list", "getNextNoteIdxWithNoteIdx", {n(i)});
    return i + 1;
}
void PlaceholderNoteList::resetSelectNote() { log("list", "resetSelectNote"); }
void PlaceholderNoteList::deselect(bool a) { log("list", "deselect", {b(a)}); }
void PlaceholderNoteList::addEventFromNote() { log("list", "addEventFromNote"); }
void PlaceholderNoteList::addReminderFromNote() { log("list", "addReminderFromNote"); }
// Only the id is logged; the time and the rectangle are dropped, so a test cannot check them
// through the log.
void PlaceholderNoteList::showEvent(const QString& id, std::optional<double>, const QRect&)
{
    log("list", "showEvent", {id});
}
void PlaceholderNoteList::showReminder(const QString& id, const QRect&) { log("list", "showReminder", {id}); }
// Left out of the log, so an expected sequence must not name it.
void PlaceholderNoteList::setScrollsToTop(bool on) { Q_UNUSED(on); }
void PlaceholderNoteList::rotateScreen(bool v) { log("list", "rotateScreen", {b(v)}); }
void PlaceholderNoteList::OnClose() { log("list", "OnClose"); }

// ---- editor
PlaceholderEditor::PlaceholderEditor() : PlaceholderView(QStringLiteral("Editor"), QColor(255, 250, 222)) {}
// The state is set at once, with no loading step to wait for. The last two flags are found only in
// the log.
void PlaceholderEditor::loadNote(int note, int f, bool opt, bool recent)
{
    idx = note;
    folder = f;
    holding = true;
    log("editor", "loadNote", {n(note), n(f), b(opt), b(recent)});
}
void PlaceholderEditor::newNote(int f, const Data_Note* from, double date, bool beginEdit, int type)
{
    // A note not stored yet has no index, so -1 replaces that of the note shown before.
    idx = -1;
    folder = f;
    holding = true;
    // The source note is logged only as given or not: newNote(2, nullptr, 0, true, 1) becomes
    // "editor.newNote(2,0,0,1,1)".
    log("editor", "newNote", {n(f), b(from != nullptr), n(date), b(beginEdit), n(type)});
}
QString PlaceholderEditor::savePasteImage(const QImage& image)
{
    pastedImageSize = image.size();
    log("editor", "savePasteImage", {n(image.width()), n(image.height())});
    // No file is written, so there is no name to return; the null string stands for that. The
    // image's size stays in pastedImageSize.
    return QString();
}
// Ends editing only; idx, folder and holding keep their values.
void PlaceholderEditor::OnClose() { editing = false; log("editor", "OnClose"); }
void PlaceholderEditor::listShown() { log("editor", "listShown"); }
void PlaceholderEditor::rotateScreen(bool v) { log("editor", "rotateScreen", {b(v)}); }
void PlaceholderEditor::rotateScreenAfter() { log("editor", "rotateScreenAfter"); }
void PlaceholderEditor::addAttachDraw(const QString& f) { log("editor", "addAttachDraw", {f}); }
void PlaceholderEditor::reloadDrawAttach(int i) { log("editor", "reloadDrawAttach", {n(i)}); }

// ---- overlays
PlaceholderDashboard::PlaceholderDashboard() : PlaceholderView(QStringLiteral("Dashboard"), QColor(60, 60, 70, 230)) {}
void PlaceholderDashboard::OnClose() { log("dashboard", "OnClose"); }
void PlaceholderDashboard::showKeyboard(bool s) { log("dashboard", "showKeyboard", {b(s)}); }
// The orientation is logged as the number of its enum value, so expectations depend on the order
// of that enum.
void PlaceholderDashboard::rotateScreen(InterfaceOrientation o) { log("dashboard", "rotateScreen", {n(int(o))}); }

PlaceholderPasscode::PlaceholderPasscode(int m, bool cancel, int extra, bool hideBg)
    : PlaceholderView(QStringLiteral("Passcode keypad"), QColor(40, 40, 40, 220)),
      mode(m), extraInfo(extra), canCancel(cancel), hideBackground(hideBg)
{
    log("passcode", "init", {n(m), b(cancel), n(extra), b(hideBg)});
}
void PlaceholderPasscode::showPasscode() { log("passcode", "showPasscode"); }

PlaceholderDrawDialog::PlaceholderDrawDialog(const QString& pre, const QString& ov, bool ovMode, int idx)
    : PlaceholderView(QStringLiteral("Drawing"), QColor(250, 250, 250)),
      preDraw(pre), overlay(ov), overlayMode(ovMode), currentIdx(idx)
{
    // Empty paths leave empty fields, so the commas still mark the places: "draw.init(,,0,-1)".
    log("draw", "init", {pre, ov, b(ovMode), n(idx)});
}
void PlaceholderDrawDialog::OnClose() { log("draw", "OnClose"); }
void PlaceholderDrawDialog::rotateScreen(InterfaceOrientation o) { log("draw", "rotateScreen", {n(int(o))}); }

PlaceholderSetupHub::PlaceholderSetupHub() : PlaceholderView(QStringLiteral("Settings"), QColor(240, 240, 245)) {}

// No sync runs behind these calls and none reports back; a test that needs a result must bring it
// about itself.
void PlaceholderSyncControl::OnSync() { log("sync", "OnSync"); }
void PlaceholderSyncControl::syncStop() { log("sync", "syncStop"); }
void PlaceholderSyncControl::OnPerformAutoSyncEvent() { log("sync", "OnPerformAutoSyncEvent"); }
void PlaceholderSyncControl::terminateSync() { log("sync", "terminateSync"); }
void PlaceholderSyncControl::performSync() { log("sync", "performSync"); }
void PlaceholderSyncControl::answerFirstSync() { log("sync", "answerFirstSync"); }

// The functions capture nothing, so the factory may be copied and used after this call returns.
// Each use builds a new child, and a test can replace single entries before passing it on.
MainChildFactory placeholderChildren()
{
    MainChildFactory f;
    f.folderPanel = [](bool v) { return std::make_unique<PlaceholderFolderPanel>(v); };
    f.recentPanel = [] { return std::make_unique<PlaceholderRecentPanel>(); };
    // The folder panel passed in is ignored, so the list box has no link to it.
    f.listPanel = [](FolderPanel*) { return std::make_unique<PlaceholderNoteList>(); };
    f.editor = [] { return std::make_unique<PlaceholderEditor>(); };
    f.dashboard = [] { return std::make_unique<PlaceholderDashboard>(); };
    f.passcode = [](int m, bool c, int e, bool h) { return std::make_unique<PlaceholderPasscode>(m, c, e, h); };
    f.drawDialog = [](const QString& p, const QString& o, bool om, int i) {
        return std::make_unique<PlaceholderDrawDialog>(p, o, om, i);
    };
    f.setupHub = [] { return std::make_unique<PlaceholderSetupHub>(); };
    f.photoViewer = [](const QStringList& images, int idx) -> QWidget* {
        // PlaceholderView itself logs nothing, so opening is logged here, with the number of
        // pictures and not their names.
        log("photo", "init", {n(images.size()), n(idx)});
        return new PlaceholderView(QStringLiteral("Photo viewer"), QColor(20, 20, 20));
    };
    f.guidePage = [](const QUrl& url) -> QWidget* {
        log("guide", "open", {url.toString()});
        // The page is not loaded; its address is only drawn as the title. Like the photo viewer it
        // is made without a parent and returned as a raw pointer, so the receiver has to take
        // ownership.
        return new PlaceholderView(QStringLiteral("Guide ") + url.toString(), QColor(250, 250, 250));
    };
    f.syncControl = [](const SyncControlContext&) { return std::make_unique<PlaceholderSyncControl>(); };
    return f;
}
