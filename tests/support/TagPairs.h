#pragma once
// Pairs of tag names and whether they name one tag: the store tells tags
// apart by the case of ASCII letters only, and every place that compares
// tag names must agree with it.

#include <QString>

namespace TagPairs {

struct Pair {
    const char* label;
    QString first;    // the tag there already
    QString second;   // the name given next
    bool sameTag;
};

inline const Pair kPairs[] = {
    {"ASCII case", QStringLiteral("Work"), QStringLiteral("work"), true},
    {"non-ASCII case", QStringLiteral("\u00c9t\u00e9"), QStringLiteral("\u00e9t\u00e9"), false},
    {"ASCII case beside a non-ASCII letter", QStringLiteral("Caf\u00e9"), QStringLiteral("CAF\u00e9"), true},
    {"equal", QStringLiteral("Stra\u00dfe"), QStringLiteral("Stra\u00dfe"), true},
};

} // namespace TagPairs
