#pragma once
// The searchable list of names behind the tag line's suggestions. The list
// is empty (fakeNames), so a search never matches. A search with a delay
// runs on a timer that a new search or cancel() stops; an empty text drops
// the match list (nullopt) rather than emptying it.
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class MockAddressBook : public QObject {
    Q_OBJECT
public:
    static QStringList fakeNames() { return {}; }

    explicit MockAddressBook(const QStringList& names, QObject* parent = nullptr);

    // A typed text: matches at once (delay 0) or after the delay; empty drops the list.
    void search(const QString& text);
    void cancel();
    // Names of every name whose lower-case form begins with the lower-case text.
    void fakeSearch(const QString& text);
    void loadNames();

    const std::optional<QStringList>& names() const { return names_; }
    void setNames(const std::optional<QStringList>& names) { names_ = names; }
    double fakeSearchDuration() const { return duration_; }
    void setFakeSearchDuration(double seconds) { duration_ = seconds; }

    bool isLoaded() const { return names_.has_value(); }
    bool isLoading() const { return timer_.isActive(); }
    bool isEmpty() const { return !names_ || names_->isEmpty(); }
    bool isOutdated() const { return false; }
    bool isLoadingMore() const { return false; }

signals:
    void didStartLoad();
    void didFinishLoad();
    void didCancelLoad();
    void didChange();

private:
    QStringList allNames_;
    std::optional<QStringList> names_;
    double duration_ = 0;
    QTimer timer_;
    QString pendingText_;
};
