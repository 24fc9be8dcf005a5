#pragma once
// The application's registrations with the two cloud services (Drive OAuth
// client, note-service consumer key) and the note service's host names.
// They are settings, never constants in the code: each value comes from the
// environment when set there, else from <home>/Library/Preferences/services.ini,
// else its default (empty for every id and secret).
//
//   [google]    client_id, client_secret         env VQ_GOOGLE_CLIENT_ID, VQ_GOOGLE_CLIENT_SECRET
//   [evernote]  consumer_key, consumer_secret    env VQ_EVERNOTE_CONSUMER_KEY, VQ_EVERNOTE_CONSUMER_SECRET
//               host, china_host                 env VQ_EVERNOTE_HOST, VQ_EVERNOTE_CHINA_HOST
//
// The file is read on each call, so a changed file or data home takes effect at once.

#include <QString>

namespace ServiceConfig {

QString googleClientId();
QString googleClientSecret();
QString evernoteConsumerKey();
QString evernoteConsumerSecret();
// The note service's default host ("www.evernote.com" unless configured).
QString evernoteHost();
// The note service's China host ("app.yinxiang.com" unless configured).
QString evernoteChinaHost();

// Path of the configuration file in the current data home.
QString configFilePath();

} // namespace ServiceConfig
