#pragma once
// The q grammar of the fake Drive: terms joined by "and" (binding tighter)
// and "or", with parentheses. Terms:
//   title = 'v'   title != 'v'   title contains 'v'
//   mimeType = 'v'   mimeType != 'v'
//   trashed = true|false
//   fullText contains 'v'
//   'v' in parents
// String literals take a backslash before "'" and "\". Anything else is a
// parse error, as the service answers 400 for it.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct FakeQueryFile {
    QString title;
    QString mimeType;
    bool trashed = false;
    QStringList parents;
    QString fullText;   // title, description and readable content
};

class FakeQuery {
public:
    // Parses q; an empty q matches everything. False with *error on a bad q.
    bool parse(const QString& q, QString* error);
    bool matches(const FakeQueryFile& f) const;

private:
    std::function<bool(const FakeQueryFile&)> predicate_;
};
