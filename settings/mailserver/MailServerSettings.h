#pragma once
// The mail account the forgotten-passcode mail goes out through, as the Mail
// Server page shows and edits it: the [smtp] values of the services settings
// (server, ports, security, user name, sender) and the password, which is
// kept in the keychain (the secret store). Reads and writes touch files and
// run off the UI thread; their answers come back on the asker's thread.

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace MailServer {

enum class Field { Host, Ports, Security, User, Password, Sender };
enum class Security { Automatic, StartTls, Tls };

struct Settings {
    QString host;
    QString ports;            // as stored ("587", "25,465,587"); empty: the standard ports
    Security security = Security::Automatic;
    QString user;
    QString sender;           // empty: the user name when that is an address
    bool passwordSet = false;
    bool passwordKept = true; // false: no keychain, the password lasts until the app quits
    // Everything a mail needs is there.
    bool setUp = false;
};

// Reads the settings now (files and the secret store's memory): not on the
// UI thread.
Settings readNow();
// Reads them on a worker once the keychain answered; done runs on context's
// thread while context lives.
void read(QObject* context, std::function<void(const Settings&)> done);
// Whether mail was set up at the last read or save; empty before any.
std::optional<bool> lastKnownSetUp();

// The message for a typed value that is not taken; empty when it is.
QString refusal(Field field, const QString& typed);
// Stores one typed value (checked first) on a worker; done runs on
// context's thread with the outcome and the settings as now stored.
void save(QObject* context, Field field, const QString& typed,
          std::function<void(bool saved, const Settings& now)> done);

// Texts.
QString title(Field field);
QString shown(const Settings& settings, Field field);   // the row's value
QString securityName(Security security);
Security securityOf(const QString& stored);
QString stored(Security security);   // "auto", "starttls", "tls"
// Said where a recovery address is asked while mail is not set up.
QString notSetUpText();

} // namespace MailServer
