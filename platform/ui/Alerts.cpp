#include "platform/ui/Alerts.h"

#include "platform/ui/AlertGate.h"
#include "platform/ui/AlertLeaving.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/OpenQuestions.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

class OverlayPresenter : public AlertPresenter {
public:
    void present(QWidget* over, const AlertQuestion& question, AlertAnswer answer) override
    {
        QWidget* window = over ? over->window() : nullptr;
        if (!window) {
            if (answer)
                answer(AlertLeaving::byEscape(question).value_or(0), question.fieldTexts);
            return;
        }
        if (question.withdrawn())
            return;
        auto* overlay = new AlertOverlay(window, question);
        QPointer<QWidget> guard(over);
        QObject::connect(overlay, &AlertOverlay::answered, overlay,
                         [guard, answer](int index, const QStringList& texts) {
                             if (guard && answer)
                                 answer(index, texts);
                         });
        if (question.subject)
            QObject::connect(question.subject.data(), &QObject::destroyed, overlay, &AlertOverlay::withdraw);
        showOverlayWhenUnlocked(overlay, [overlay] { overlay->showOverlay(); }, over);
    }
};

OverlayPresenter& overlayPresenter()
{
    static OverlayPresenter p;
    return p;
}

AlertPresenter* g_current = nullptr;

} // namespace

AlertPresenter& AlertPresenter::current()
{
    return g_current ? *g_current : overlayPresenter();
}

void AlertPresenter::setCurrent(AlertPresenter* p)
{
    g_current = p;
}

namespace {

// The questions asked and not yet answered, by the screen they were asked over.
struct OpenQuestion {
    quint64 id;
    QPointer<QWidget> over;
    // A question about a subject goes with it.
    QPointer<QObject> subject;
    bool aboutSubject;
    bool gone() const { return over.isNull() || (aboutSubject && subject.isNull()); }
};
std::vector<OpenQuestion>& openQuestions()
{
    static std::vector<OpenQuestion> open;
    return open;
}

// The question counted as open over `over` until its answer: the answer that
// closes it.
AlertAnswer opened(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    static quint64 lastId = 0;
    const quint64 id = ++lastId;
    openQuestions().push_back({id, over, question.subject, question.aboutSubject});
    return [id, answer = std::move(answer)](int index, const QStringList& texts) {
        std::erase_if(openQuestions(), [id](const OpenQuestion& q) { return q.id == id; });
        if (answer)
            answer(index, texts);
    };
}

// The lock's gate: the keypad that locks the app, the questions asked
// meanwhile, and the overlays of the window it hides while it is up.
struct Waiting {
    QPointer<QWidget> over;
    AlertQuestion question;
    AlertAnswer answer;
};
struct Overlay {
    QPointer<QWidget> widget;
    std::function<void()> show;
    QPointer<const QWidget> owner;
    bool owned = false;
    bool held = false;   // hidden by the lock, or not yet shown
};
struct Gate {
    QPointer<QWidget> keypad;
    QMetaObject::Connection keypadGone;
    std::vector<Waiting> waiting;
    std::vector<Overlay> overlays;
};
Gate& gate()
{
    static Gate g;
    return g;
}

// Whether `w` is the keypad or inside it: what the keypad itself asks.
bool ofTheKeypad(const QWidget* w)
{
    const QWidget* keypad = gate().keypad;
    return keypad && w && (w == keypad || keypad->isAncestorOf(w));
}

void releaseWaiting()
{
    Gate& g = gate();
    if (g.keypad)
        return;   // locked again meanwhile
    // In the order they were first shown: the last one comes out on top. A
    // show may close other overlays or add some: each is looked up afresh.
    std::erase_if(g.overlays, [](const Overlay& o) { return o.widget.isNull(); });
    std::vector<QPointer<QWidget>> order;
    for (const Overlay& o : g.overlays)
        order.push_back(o.widget);
    for (const QPointer<QWidget>& w : order) {
        if (g.keypad)
            return;
        auto it = std::find_if(g.overlays.begin(), g.overlays.end(), [&w](const Overlay& o) { return o.widget == w; });
        if (!w || it == g.overlays.end() || !it->held)
            continue;
        it->held = false;
        if (it->owned && !it->owner) {
            // What it was about went meanwhile: it goes too.
            w->hide();
            w->deleteLater();
            continue;
        }
        const std::function<void()> show = it->show;
        show();
    }
    std::vector<Waiting> waiting = std::move(g.waiting);
    g.waiting.clear();
    for (Waiting& w : waiting) {
        if (w.over && !w.question.withdrawn())
            AlertPresenter::current().present(w.over, w.question, std::move(w.answer));
    }
}

// The app's dialogs (a picture picker, the print dialog) are windows of
// their own above the locked one, and a modal one would even keep the keys
// from the keypad: each shown is hidden with the overlays and shown again at
// the unlock. A popup (a list of suggestions) is closed: nothing to come back to.
void holdDialogs()
{
    Gate& g = gate();
    // A closed popup may take others with it: each is looked at only while it lives.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.emplace_back(w);
    for (const QPointer<QWidget>& guard : windows) {
        QWidget* w = guard.data();
        if (!w || !w->isVisible() || ofTheKeypad(w))
            continue;
        if (w->windowType() == Qt::Popup) {
            w->close();
            continue;
        }
        if (w->windowType() != Qt::Dialog && w->windowType() != Qt::Sheet)
            continue;
        auto it = std::find_if(g.overlays.begin(), g.overlays.end(), [w](const Overlay& o) { return o.widget == w; });
        if (it == g.overlays.end()) {
            QPointer<QWidget> dialog(w);
            g.overlays.push_back({w, [dialog] {
                                      if (!dialog)
                                          return;
                                      dialog->show();
                                      dialog->raise();
                                      dialog->activateWindow();
                                  },
                                  nullptr, false, false});
            it = g.overlays.end() - 1;
        }
        it->held = true;
        w->hide();
    }
}

} // namespace

void showAlert(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    AlertAnswer answered = opened(over, question, std::move(answer));
    if (appLocked() && !ofTheKeypad(over)) {
        gate().waiting.push_back({over, question, std::move(answered)});
        return;
    }
    AlertPresenter::current().present(over, question, std::move(answered));
}

void showOverlayWhenUnlocked(QWidget* overlay, std::function<void()> show, const QWidget* owner)
{
    if (!overlay)
        return;
    Gate& g = gate();
    std::erase_if(g.overlays, [](const Overlay& o) { return o.widget.isNull(); });
    auto it = std::find_if(g.overlays.begin(), g.overlays.end(),
                           [overlay](const Overlay& o) { return o.widget == overlay; });
    if (it == g.overlays.end()) {
        g.overlays.push_back({overlay, {}, owner, owner != nullptr, false});
        it = g.overlays.end() - 1;
    }
    it->show = std::move(show);
    if (appLocked() && !ofTheKeypad(owner)) {
        it->held = true;
        overlay->hide();
        return;
    }
    it->held = false;
    const std::function<void()> now = it->show;
    now();
}

void setAppLockedBy(QWidget* keypad)
{
    Gate& g = gate();
    QObject::disconnect(g.keypadGone);
    g.keypad = keypad;
    if (keypad) {
        g.keypadGone = QObject::connect(keypad, &QObject::destroyed, [] { setAppLockedBy(nullptr); });
        // Before the keypad takes the keyboard: nothing of them stays
        // reachable. Hidden, not only unseen: a window the lock on return
        // finds hidden would show them again with itself.
        for (Overlay& o : g.overlays) {
            if (o.widget && !o.held && !o.widget->isHidden() && !ofTheKeypad(o.owner)) {
                o.held = true;
                o.widget->hide();
            }
        }
        holdDialogs();
        return;
    }
    // On a later turn: the keypad that answered may be followed at once by
    // another lock (a keypad put up again).
    QTimer::singleShot(0, [] { releaseWaiting(); });
}

bool appLocked()
{
    return !gate().keypad.isNull();
}

bool questionOpenOver(const QWidget* w)
{
    std::vector<OpenQuestion>& open = openQuestions();
    std::erase_if(open, [](const OpenQuestion& q) { return q.gone(); });
    return w && std::any_of(open.cbegin(), open.cend(),
                            [w](const OpenQuestion& q) { return q.over == w || w->isAncestorOf(q.over); });
}

AlertQuestion destructiveSheet(const QString& action, const QString& cancel, const QWidget* anchor)
{
    AlertQuestion sheet;
    sheet.style = AlertQuestion::Style::ActionSheet;
    sheet.buttons = {action, cancel};
    sheet.destructiveIndex = 0;
    sheet.cancelIndex = 1;
    if (anchor && anchor->window())
        sheet.anchor = QRect(anchor->mapTo(anchor->window(), QPoint(0, 0)), anchor->size());
    return sheet;
}

void showMessage(QWidget* over, const QString& title, const QString& message,
                 const QString& okButton, std::function<void()> done)
{
    AlertQuestion question;
    question.title = title;
    question.message = message;
    question.buttons = {okButton};
    question.cancelIndex = 0;
    showAlert(over, question, [done = std::move(done)](int, const QStringList&) {
        if (done)
            done();
    });
}

ScriptedAlerts::ScriptedAlerts()
{
    AlertPresenter::setCurrent(this);
}

ScriptedAlerts::~ScriptedAlerts()
{
    if (&AlertPresenter::current() == this)
        AlertPresenter::setCurrent(nullptr);
}

std::vector<ScriptedAlerts::Pending>& ScriptedAlerts::live() const
{
    std::erase_if(pending_, [](const Pending& p) { return p.question.withdrawn(); });
    return pending_;
}

void ScriptedAlerts::present(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    history_.append(question);
    pending_.push_back({question, over, std::move(answer)});
    if (auto_)
        this->answer(*auto_, question.fieldTexts);
}

void ScriptedAlerts::answer(int index, const QStringList& texts)
{
    if (live().empty())
        return;
    Pending p = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (p.over && p.answer)
        p.answer(index, texts.isEmpty() ? p.question.fieldTexts : texts);
}

void ScriptedAlerts::answer(const QString& title, const QStringList& texts)
{
    if (live().empty())
        return;
    answer(int(pending_.front().question.buttons.indexOf(title)), texts);
}
