#pragma once
// The about screen's values, kept in one resource (":/data/about.json"): the
// copyright line, the product's social account name with its eleven address
// templates, the web site and the two guide pages. Pure functions over them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

struct AboutValues {
    QString copyright;
    QString handle;
    QStringList socialTemplates;   // each with "{handle}"
    QString website;
    QUrl helpPage;
    QUrl licencePage;

    static AboutValues load();   // the built-in resource
};

namespace AboutLinks {
// The first template (with the handle put in) that canOpen accepts; none when
// no template can be opened.
std::optional<QUrl> socialAddress(const AboutValues& v, const std::function<bool(const QUrl&)>& canOpen);
// The web site with the first preferred language as its "lang" query value.
QUrl websiteAddress(const AboutValues& v, const QString& language);
}
