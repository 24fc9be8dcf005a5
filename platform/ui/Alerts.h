#pragma once
// Alerts and action sheets behind one interface. Screens never run a modal
// loop: they describe the question, and the answer arrives later through a
// callback (never after the screen that asked is gone). The app installs an
// in-window presenter; tests install ScriptedAlerts and answer by hand.

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

struct AlertQuestion {
    enum class Style { Alert, ActionSheet };
    // The answer of an action sheet without a cancel button left by Escape or
    // a click outside it (AlertLeaving): no button was chosen.
    static constexpr int kNothingChosen = -1;
    Style style = Style::Alert;
    QString title;
    QString message;
    QStringList buttons;        // in display order; the answer is an index into it
    int cancelIndex = -1;       // the button a tap outside / Escape answers; -1: none (AlertLeaving)
    int destructiveIndex = -1;  // drawn in red; -1: none
    QRect anchor;               // action sheets: the rectangle (window coordinates) they point at
    // Text inputs shown in the alert (placeholders); their texts come with the answer.
    QStringList textFields;
    bool secureText = false;    // every field hides its text (a password and its confirmation)
    QStringList fieldTexts;     // initial texts of the fields

    // What the question is about when that may leave before the answer (a
    // peer that asked to connect): once it is destroyed the question goes
    // unanswered, whether it is up or waits behind the passcode keypad.
    void setSubject(QObject* s)
    {
        subject = s;
        aboutSubject = true;
    }
    bool withdrawn() const { return aboutSubject && subject.isNull(); }
    QPointer<QObject> subject;
    bool aboutSubject = false;
};

// index: the button chosen, the cancel button, or AlertQuestion::kNothingChosen
// for an action sheet without one that was left; texts: the fields' texts.
using AlertAnswer = std::function<void(int index, const QStringList& texts)>;

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows question over the window of `over`. answer runs once, on the main
    // thread, and only while `over` still exists.
    virtual void present(QWidget* over, const AlertQuestion& question, AlertAnswer answer) = 0;

    // The presenter in use: the in-window one unless another was installed.
    static AlertPresenter& current();
    // Installs p (not owned); null restores the in-window presenter.
    static void setCurrent(AlertPresenter* p);
};

// An action sheet with one destructive button (index 0) and a cancel
// button (index 1), pointing at `anchor` when given.
AlertQuestion destructiveSheet(const QString& action, const QString& cancel, const QWidget* anchor = nullptr);

// Shorthands through AlertPresenter::current(). While a passcode keypad locks
// the app a question waits behind it (AlertGate.h), unless it is asked over
// the keypad itself.
void showAlert(QWidget* over, const AlertQuestion& question, AlertAnswer answer = {});
void showMessage(QWidget* over, const QString& title, const QString& message,
                 const QString& okButton, std::function<void()> done = {});

// Records what screens ask and lets a test answer. Answers to a screen that
// was destroyed meanwhile are dropped.
class ScriptedAlerts : public AlertPresenter {
public:
    struct Pending {
        AlertQuestion question;
        QPointer<QWidget> over;
        AlertAnswer answer;
    };
    ScriptedAlerts();            // installs itself
    ~ScriptedAlerts() override;  // restores the in-window presenter

    void present(QWidget* over, const AlertQuestion& question, AlertAnswer answer) override;

    // A withdrawn question (its subject gone) no longer counts as pending.
    int count() const { return int(live().size()); }
    bool isEmpty() const { return live().empty(); }
    const AlertQuestion& last() const { return live().back().question; }
    const AlertQuestion& first() const { return live().front().question; }
    // The screen the last pending question was asked over; null once it is gone.
    QWidget* lastOver() const { return live().back().over; }
    // Every question asked so far, answered or not.
    const QList<AlertQuestion>& history() const { return history_; }
    // Answers the oldest pending question with a button index (and field texts).
    void answer(int index, const QStringList& texts = {});
    // Answers the oldest pending question with the button titled `title`.
    void answer(const QString& title, const QStringList& texts = {});
    // When set, questions are answered at once with this index.
    void setAutoAnswer(std::optional<int> index) { auto_ = index; }

private:
    std::vector<Pending>& live() const;

    mutable std::vector<Pending> pending_;
    QList<AlertQuestion> history_;
    std::optional<int> auto_;
};
