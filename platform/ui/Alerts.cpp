#include "platform/ui/Alerts.h"

#include "platform/ui/AlertLeaving.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/OpenQuestions.h"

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
        auto* overlay = new AlertOverlay(window, question);
        QPointer<QWidget> guard(over);
        QObject::connect(overlay, &AlertOverlay::answered, overlay,
                         [guard, answer](int index, const QStringList& texts) {
                             if (guard && answer)
                                 answer(index, texts);
                         });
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

void showAlert(QWidget* over, const AlertQuestion& question, AlertAnswer answer)
{
    static quint64 lastId = 0;
    const quint64 id = ++lastId;
    openQuestions().push_back({id, over});
    AlertPresenter::current().present(over, question, [id, answer = std::move(answer)](int index, const QStringList& texts) {
        std::erase_if(openQuestions(), [id](const OpenQuestion& q) { return q.id == id; });
        if (answer)
            answer(index, texts);
    });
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
