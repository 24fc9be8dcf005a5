/*
 * Filters a fixed list of names by their beginning, at once or after a single-shot timer, and
 * reports by signals. search first stops a search still waiting, so at most one is pending, and
 * pendingText_ keeps its text for the timer.
 */
#include "editor/tags/MockAddressBook.h"

MockAddressBook::MockAddressBook(const QStringList& names, QObject* parent)
    : QObject(parent)
    , allNames_(names)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { fakeSearch(pendingText_); });
}

void MockAddressBook::search(const QString& text)
{
    cancel();
    if (text.isEmpty()) {
        names_.reset();
        emit didChange();
        return;
    }
    if (duration_ <= 0) {
        fakeSearch(text);
        return;
    }
    pendingText_ = text;
    // Seconds become milliseconds: 0.25 starts a 250 ms timer.
    timer_.start(int(duration_ * 1000));
    emit didStartLoad();
}

void MockAddressBook::cancel()
{
    // didCancelLoad is sent only when a search was really waiting.
    if (!timer_.isActive())
        return;
    timer_.stop();
    emit didCancelLoad();
}

void MockAddressBook::fakeSearch(const QString& text)
{
    const QString needle = text.toLower();
    QStringList matches;
    for (const QString& name : allNames_) {
        if (name.toLower().startsWith(needle))
            matches << name;
    }
    names_ = matches;
    emit didFinishLoad();
}

void MockAddressBook::loadNames() { names_ = allNames_; }
