#pragma once
// A keychain backend that answers only when told: a stand-in for a keyring
// whose unlock prompt waits for the user. Its items live in memory;
// `available` false answers every job as a missing keychain does.

#include "platform/secrets/KeychainBackend.h"

#include <QHash>
#include <QList>

#include <functional>

class FakeKeychain : public KeychainBackend {
public:
    QHash<QString, QByteArray> items;   // by item name
    bool available = true;
    int reads = 0;

    void read(const QString&, const QString& item, std::function<void(Answer, const QByteArray&)> done) override
    {
        ++reads;
        pending_.append([this, item, done] {
            if (!available)
                done(Answer::Unavailable, {});
            else if (items.contains(item))
                done(Answer::Found, items.value(item));
            else
                done(Answer::NotFound, {});
        });
    }
    void write(const QString&, const QString& item, const QByteArray& data, std::function<void(bool)> done) override
    {
        pending_.append([this, item, data, done] {
            if (available)
                items.insert(item, data);
            done(available);
        });
    }
    void remove(const QString&, const QString& item, std::function<void(bool)> done) override
    {
        pending_.append([this, item, done] {
            if (available)
                items.remove(item);
            done(available);
        });
    }

    int pending() const { return int(pending_.size()); }
    // The unlock: every job asked so far answers, in order.
    void answerAll()
    {
        const QList<std::function<void()>> jobs = std::exchange(pending_, {});
        for (const auto& job : jobs)
            job();
    }

private:
    QList<std::function<void()>> pending_;
};
