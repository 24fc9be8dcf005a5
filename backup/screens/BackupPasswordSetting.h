#pragma once
// The backup password as the File Backup screen offers it: whether the
// standard one is in use, the row's texts, which typed passwords are taken,
// and the save (the setting lives with the other secrets in services.ini).
// An empty password means the standard one again.

#include <QString>

#include <functional>

class QObject;

namespace BackupPasswordSetting {

// What the row shows for the password in use.
struct Look {
    QString title;
    QString detail;   // which one, and what that means (the standard one opens anywhere)
};
Look look(bool ownPassword);

enum class Check {
    Standard,   // empty: back to the standard password
    Own,
    NotAscii,   // archives take the password as ASCII bytes
    TooLong,
    Mismatch,   // the confirmation differs: a typo would lock every new backup
};
Check check(const QString& typed);
// typed as check(typed), once confirmation (typed again, masked) is the same.
Check check(const QString& typed, const QString& confirmation);
inline constexpr int kMaxLength = 64;
// The message for a password that was not taken (empty for Standard and Own).
QString refusal(Check check);

// True when the setting names a password other than the standard one.
// Reads the settings file: not on the UI thread.
bool ownPasswordSet();
// The same read on a worker thread; done runs on context's thread with the
// answer while context lives.
void readOwn(QObject* context, std::function<void(bool own)> done);

// Stores typed (checked Standard or Own) on a worker thread; done runs on
// the main thread with the outcome while context lives.
void save(QObject* context, const QString& typed, std::function<void(bool saved)> done);

} // namespace BackupPasswordSetting
