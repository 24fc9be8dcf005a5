#pragma once
// Shared set-up of the store tests: a temporary home, an in-memory keychain,
// fresh sessions and settings, a pinned clock.

#include "TempHome.h"

#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString quilo(const QString& rel = {}) const;
    QString dbPath() const;

    // Puts a stored sign-in into both services' keychain items.
    void signInBoth(const QString& evernoteHost = QStringLiteral("www.evernote.com"));
    bool googleSignedIn() const;
    bool evernoteSignedIn() const;

    // Writes the template database (version 8) at path.
    static bool writeV8(const QString& path);

    std::unique_ptr<TempHome> home;
    std::shared_ptr<MemorySecretStore> keychain;
};

// Direct SQLite access to a file, apart from the store.
namespace TestDB {
QStringList columns(const QString& path, const QString& table);
QString dflt(const QString& path, const QString& table, const QString& column);
bool hasTable(const QString& path, const QString& table);
int version(const QString& path);
// Runs SQL (fixed text) on the file; true on success.
bool exec(const QString& path, const QString& sql);
// First column of the first row as text.
QString scalar(const QString& path, const QString& sql);
QByteArray bytes(const QString& path);
}

// Closes the shared store and opens it as a start does: on another thread,
// beside the window, then handed over; its read connections are opened on a
// thread after that, or given to the caller unopened.
void openSharedStoreAsAStart(std::unique_ptr<DBAccess::ReadConnectionsAhead>* unopened = nullptr);
