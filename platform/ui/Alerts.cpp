#include "platform/ui/Alerts.h"

#include "platform/ui/AlertOverlay.h"

namespace {

class OverlayPresenter : public AlertPresenter {
public:
    void present(QWidget* over, const AlertSpec& spec, AlertAnswer answer) override
    {
        QWidget* window = over ? over->window() : nullptr;
        if (!window) {
            if (answer)
                answer(spec.cancelIndex >= 0 ? spec.cancelIndex : 0, spec.fieldTexts);
            return;
        }
        auto* overlay = new AlertOverlay(window, spec);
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

void showAlert(QWidget* over, const AlertSpec& spec, AlertAnswer answer)
{
    AlertPresenter::current().present(over, spec, std::move(answer));
}

void showMessage(QWidget* over, const QString& title, const QString& message,
                 const QString& okButton, std::function<void()> done)
{
    AlertSpec spec;
    spec.title = title;
    spec.message = message;
    spec.buttons = {okButton};
    spec.cancelIndex = 0;
    showAlert(over, spec, [done = std::move(done)](int, const QStringList&) {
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

void ScriptedAlerts::present(QWidget* over, const AlertSpec& spec, AlertAnswer answer)
{
    history_.append(spec);
    pending_.push_back({spec, over, std::move(answer)});
    if (auto_)
        this->answer(*auto_, spec.fieldTexts);
}

void ScriptedAlerts::answer(int index, const QStringList& texts)
{
    if (pending_.empty())
        return;
    Pending p = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (p.over && p.answer)
        p.answer(index, texts.isEmpty() ? p.spec.fieldTexts : texts);
}

void ScriptedAlerts::answer(const QString& title, const QStringList& texts)
{
    if (pending_.empty())
        return;
    answer(int(pending_.front().spec.buttons.indexOf(title)), texts);
}
