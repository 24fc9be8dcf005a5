#include "platform/ui/Alerts.h"

#include "platform/ui/AlertGate.h"
#include "platform/ui/AlertLeaving.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/OpenQuestions.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The in-window alert the presenter made last (read by the lock's gate).
QPointer<AlertOverlay> g_lastOverlay;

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
        auto* overlay = new AlertOverlay(window, question);
        QPointer<QWidget> guard(over);
        QObject::connect(overlay, &AlertOverlay::answered, overlay,
                         [guard, answer](int index, const QStringList& texts) {
                             if (guard && answer)
                                 answer(index, texts);
                         });
        g_lastOverlay = overlay;
        overlay->showOverlay();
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

// The questions shown and not yet answered, by the screen they were asked over.
struct OpenQuestion {
    quint64 id;
    QPointer<QWidget> over;
};
std::vector<OpenQuestion>& openQuestions()
{
    static std::vector<OpenQuestion> open;
    return open;
}

} // namespace

namespace {

// The question counted as open over `over` until its answer: the answer that
// closes it.
AlertAnswer opened(QWidget* over, AlertAnswer answer)
{
    static quint64 lastId = 0;
    const quint64 id = ++lastId;
    openQuestions().push_back({id, over});
    return [id, answer = std::move(answer)](int index, const QStringList& texts) {
        std::erase_if(openQuestions(), [id](const OpenQuestion& q) { return q.id == id; });
        if (answer)
            answer(index, texts);
    };
}

// The lock's gate: the keypad that locks the app, the questions asked
// meanwhile, and the in-window alerts of such questions that are up.
struct Waiting {
    QPointer<QWidget> over;
    AlertQuestion question;
    AlertAnswer answer;
};
struct Gate {
    QPointer<QWidget> keypad;
    QMetaObject::Connection keypadGone;
    std::vector<Waiting> waiting;
    std::vector<QPointer<AlertOverlay>> shown;
};
Gate& gate()
{
    static Gate g;
    return g;
}

void presentHeld(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    g_lastOverlay = nullptr;
    AlertPresenter::current().present(over, question, std::move(answer));
    Gate& g = gate();
    std::erase_if(g.shown, [](const QPointer<AlertOverlay>& a) { return a.isNull(); });
    if (g_lastOverlay)
        g.shown.push_back(g_lastOverlay);
    g_lastOverlay = nullptr;
}

void releaseWaiting()
{
    Gate& g = gate();
    if (g.keypad)
        return;   // locked again meanwhile
    std::erase_if(g.shown, [](const QPointer<AlertOverlay>& a) { return a.isNull(); });
    for (const QPointer<AlertOverlay>& a : g.shown) {
        if (a->isHidden())
            a->showOverlay();
    }
    std::vector<Waiting> waiting = std::move(g.waiting);
    g.waiting.clear();
    for (Waiting& w : waiting) {
        if (w.over)
            presentHeld(w.over, w.question, std::move(w.answer));
    }
}

} // namespace

void showAlert(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    AlertPresenter::current().present(over, question, opened(over, std::move(answer)));
}

void showAlertWhenUnlocked(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    AlertAnswer answered = opened(over, std::move(answer));
    if (appLocked()) {
        gate().waiting.push_back({over, question, std::move(answered)});
        return;
    }
    presentHeld(over, question, std::move(answered));
}

void setAppLockedBy(QWidget* keypad)
{
    Gate& g = gate();
    QObject::disconnect(g.keypadGone);
    g.keypad = keypad;
    if (keypad) {
        g.keypadGone = QObject::connect(keypad, &QObject::destroyed, [] { setAppLockedBy(nullptr); });
        // Before the keypad takes the keyboard: nothing of them stays reachable.
        for (const QPointer<AlertOverlay>& a : g.shown) {
            if (a)
                a->hide();
        }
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
    std::erase_if(open, [](const OpenQuestion& q) { return q.over.isNull(); });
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

void ScriptedAlerts::present(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    history_.append(question);
    pending_.push_back({question, over, std::move(answer)});
    if (auto_)
        this->answer(*auto_, question.fieldTexts);
}

void ScriptedAlerts::answer(int index, const QStringList& texts)
{
    if (pending_.empty())
        return;
    Pending p = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (p.over && p.answer)
        p.answer(index, texts.isEmpty() ? p.question.fieldTexts : texts);
}

void ScriptedAlerts::answer(const QString& title, const QStringList& texts)
{
    if (pending_.empty())
        return;
    answer(int(pending_.front().question.buttons.indexOf(title)), texts);
}
