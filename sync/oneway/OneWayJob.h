#pragma once
// What a one-way import or export job sees while it runs on its own thread,
// and what it answers when it ends.
//
// The job counts its work (addTotal once it knows how much, beginItem as each
// item starts), asks stopRequested() between items and inside long waits,
// and returns a OneWayResult. Counts and flags are atomic: the main thread's
// progress timer reads them while the job writes them.

#include <QString>
#include <QStringList>

#include <atomic>

enum class OneWayEnding {
    Finished,            // every item done
    Failed,              // an item failed; the items before it stay done
    Stopped,             // the user left or stopped; the items before stay done
    SignInFailed,        // the service's sign-in was refused or cancelled
    NoDefaultNotebook,   // the account offers no place to export to
    QuotaReached,        // the service refused an item for the account's quota
};

struct OneWayResult {
    OneWayEnding ending = OneWayEnding::Finished;
    // The service's error text for an alert (empty when there is none).
    QString errorText;
    // Failed: the service answered, but not as asked (an HTTP error status,
    // an answer that cannot be read, an error of its own); the connection held.
    bool answered = false;
    // Items refused one by one while the rest went on (their titles).
    QStringList refusedTitles;
    // Items done.
    int done = 0;
};

class OneWayProgress {
public:
    bool stopRequested() const { return stop_.load(); }
    void requestStop() { stop_.store(true); }

    void addTotal(int n) { total_.fetch_add(n); }
    void beginItem() { current_.fetch_add(1); }
    int current() const { return current_.load(); }
    int total() const { return total_.load(); }
    // current / total, 0 while nothing is counted; never above 1.
    double fraction() const;

    // The job's own failure code (0 none), cleared at each start.
    void setUploadError(int code) { uploadError_.store(code); }
    int uploadError() const { return uploadError_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> current_{0};
    std::atomic<int> total_{0};
    std::atomic<int> uploadError_{0};
};
