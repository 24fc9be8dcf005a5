#pragma once
// The application's registrations with the two cloud services (Drive OAuth
// client, note-service consumer key) and the note service's host names.
// They are settings, never constants in the code: each value comes from the
// environment when set there, else from <home>/Library/Preferences/services.ini,
// else its default (empty for every id and secret).
//
//   [google]    client_id, client_secret         env VQ_GOOGLE_CLIENT_ID, VQ_GOOGLE_CLIENT_SECRET
//               api_url, auth_url, token_url     env VQ_GOOGLE_API_URL, VQ_GOOGLE_AUTH_URL, VQ_GOOGLE_TOKEN_URL
//   [evernote]  consumer_key, consumer_secret    env VQ_EVERNOTE_CONSUMER_KEY, VQ_EVERNOTE_CONSUMER_SECRET
//               host, china_host                 env VQ_EVERNOTE_HOST, VQ_EVERNOTE_CHINA_HOST
//   [map]       tile_standard, tile_satellite,   env VQ_MAP_TILE_STANDARD, VQ_MAP_TILE_SATELLITE,
//               tile_labels                          VQ_MAP_TILE_LABELS
//               user_agent                       env VQ_MAP_USER_AGENT
//               open_native, open_web            env VQ_MAP_OPEN_NATIVE, VQ_MAP_OPEN_WEB
//   [geocoder]  url                              env VQ_GEOCODER_URL
//               web_url, csv_key                 env VQ_GEOCODER_WEB_URL, VQ_GEOCODER_CSV_KEY
//   [smtp]      host, user, password, sender     env VQ_SMTP_HOST, VQ_SMTP_USER, VQ_SMTP_PASSWORD, VQ_SMTP_SENDER
//               ca_file, ports                   env VQ_SMTP_CA_FILE, VQ_SMTP_PORTS ("25,465,587" unless set)
//               security                         env VQ_SMTP_SECURITY ("auto", "starttls" or "tls")
//               (the password is kept in the keychain once set from the Mail Server page)
//   [backup]    password                         env VQ_BACKUP_PASSWORD
//               lan_port, upload_limit           env VQ_LAN_BACKUP_PORT, VQ_LAN_UPLOAD_LIMIT
//   [support]   address                          env VQ_SUPPORT_ADDRESS
//   [crash]     endpoint                         env VQ_CRASH_ENDPOINT
//   [links]     website, social_page, share_link env VQ_WEBSITE, VQ_SOCIAL_PAGE, VQ_SHARE_LINK
//
// The file holds passwords: it is kept owner-only (0600, its folder 0700).
//
// The file is read on each call, so a changed file or data home takes effect at once.

#include <QList>
#include <QString>

namespace ServiceConfig {

QString googleClientId();
QString googleClientSecret();
// Drive's API root ("https://www.googleapis.com" unless configured; the
// client adds "/drive/v2" and "/upload/drive/v2"), and the OAuth 2
// authorisation and token endpoints.
QString googleApiUrl();
QString googleAuthUrl();
QString googleTokenUrl();
QString evernoteConsumerKey();
QString evernoteConsumerSecret();
// The note service's default host ("www.evernote.com" unless configured).
QString evernoteHost();
// The note service's China host ("app.yinxiang.com" unless configured).
QString evernoteChinaHost();

// Map tiles: URL templates with {z}, {x} and {y} (standard, satellite, and the
// label layer drawn over satellite for the hybrid map). Standard defaults to
// the OpenStreetMap project's public tile server; the others are empty (no
// tiles) until set.
QString mapTileStandard();
QString mapTileSatellite();
QString mapTileLabels();
// The User-Agent every map and geocoder request carries (tile and geocoder
// usage policies ask for an identifying one).
QString mapUserAgent();
// Base addresses a map position is opened with: the desktop's map application
// (a geo: address, default "geo:0,0") and a web map (default
// "https://www.google.com"); the query is appended by the caller.
QString mapOpenNative();
QString mapOpenWeb();

// The address geocoder (reverse and forward, Nominatim-compatible JSON);
// default the OpenStreetMap project's public Nominatim service.
QString geocoderUrl();
// Base address of the map web service's XML and CSV look-ups ("https://host");
// empty (the default) skips those steps.
QString geocoderWebUrl();
// Key of the CSV look-up; empty (the default) skips that step.
QString geocoderCsvKey();
// The mail account of the forgotten-passcode message. No account is built in:
// empty host, user, password or sender means the mail is not set up.
QString smtpHost();
QString smtpUser();
QString smtpPassword();
QString smtpSender();
// A PEM file of certificates to trust besides the system's; empty for none.
QString smtpCaFile();
// The ports tried in turn.
QList<int> smtpPorts();
// How TLS starts: "starttls" on every port, "tls" (SMTPS) on every port, else
// automatic (SMTPS on 465, STARTTLS on the others).
QString smtpSecurity();

// The support mailbox of the support mail and the sync error report; empty
// (the default) when none is set: no address is built in.
QString supportAddress();

// Where crash reports are sent; empty (the default) sends none.
QString crashEndpoint();

// The project's web addresses, all empty unless set: none is built in, since
// a dead address opened from the about screen helps no one. The web site; the
// social account's web profile page ("{handle}" is replaced by the account
// name); the link the recommendation mail carries.
QString websiteAddress();
QString socialPage();
QString shareLink();

// The password of the backup archives (ASCII). Its default is the fixed one
// every archive so far was made with, so that they stay readable both ways;
// a restore tries this setting first, then the default.
QString backupPassword();
QString defaultBackupPassword();
// The Wi-Fi backup page: its port (8080 unless set; 0 picks a free one) and
// the largest archive it takes in bytes (8 GiB unless set).
int lanBackupPort();
qint64 lanUploadLimit();

// The largest note package the transfer screen accepts from a peer, in
// bytes; default 256 MiB.
qint64 transferMaxPackageBytes();

// Writes one value ("smtp/host") to the configuration file, owner-only.
bool setValue(const QString& iniKey, const QString& value);

// Path of the configuration file in the current data home.
QString configFilePath();

} // namespace ServiceConfig
