#pragma once
// The user-defaults store: typed values by key, kept in an INI file
// (<home>/Library/Preferences/velvet-quilo.ini). A missing key reads as
// 0, false, 0.0 or an empty string. Thread-safe.
//
// A file that cannot be parsed or read is moved aside (renamed, never deleted)
// and the store starts empty; recoveryMessage() then tells the user once.

#include <QString>
#include <QVariant>
#include <QMutex>
#include <QStringList>
#include <memory>

class QSettings;

class UserDefaults {
public:
    // The process-wide store; open() must have been called first.
    static UserDefaults& standard();

    // Opens the store at path (default: the file under DataHome::preferences()).
    // Returns false when the file was bad and was moved aside.
    bool open(const QString& path = {});
    QString path() const;

    // Non-empty after open() moved a bad file aside: one line for the user.
    QString recoveryMessage() const;

    bool hasKey(const QString& key) const;
    int integerForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // Empty when missing; isNull() tells a missing key from an empty string.
    QString stringForKey(const QString& key) const;

    void setInteger(const QString& key, int value);
    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void removeKey(const QString& key);

    // Writes pending changes to the file; false when this write failed (an
    // earlier failure says nothing of it). Values a failed write left out are
    // written by the next one.
    bool synchronize();

    // Puts keys back to what the file holds (a key it lacks, or a file that
    // cannot be read, leaves none): values a refused write left pending are
    // then not written by a later one.
    void revertToFile(const QStringList& keys);

    UserDefaults();
    ~UserDefaults();

private:
    QVariant value(const QString& key) const;
    void put(const QString& key, const QVariant& value);   // mutex_ held
    // After a write the file refused, before the next: a new settings object
    // on the file, holding every value of the old one (mutex_ held).
    void renew();
    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
    QString recovery_;
};
