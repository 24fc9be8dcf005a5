#pragma once
// The about screen's values: from one resource (":/data/about.json") the
// copyright line, the product's social account name, the ten client
// applications' address templates and the two guide pages; from the settings
// (ServiceConfig) the web profile page, the eleventh template, and the web
// site, both empty unless set. Pure functions over them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

struct AboutValues {
    QString copyright;
    QString handle;
    QStringList socialTemplates;   // each with "{handle}"; the last (web profile) may be empty
    QString website;               // empty: none set
    QUrl helpPage;
    QUrl licencePage;

    static AboutValues load();   // the built-in resource and the settings
};

namespace AboutLinks {
// The first template (with the handle put in) that canOpen accepts; none when
// no template can be opened. Empty templates are skipped.
std::optional<QUrl> socialAddress(const AboutValues& v, const std::function<bool(const QUrl&)>& canOpen);
// The web site with the first preferred language as its "lang" query value;
// an empty address when no web site is set.
QUrl websiteAddress(const AboutValues& v, const QString& language);
}
