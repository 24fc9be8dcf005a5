/*
 * Turns a fixed list of font names into display titles and into Qt fonts built from a small set of
 * families. names and titles run in the same order, so one index serves both. familyForName and
 * fontForName take a name and pick the family by its prefix; fontForName then adds the Korean
 * fallback, the size, and the weight and slant read from the rest of the name. The exceptions for
 * titles refer to names by position, so the order of the name table binds the other tables.
 */
#include "toolkit/appearance/FontTable.h"

#include "platform/core/Strings.h"

#include <QFontDatabase>
#include <QHash>

namespace {

// Keep the order: kOwnTitles and kHyphenKept point into this table by index, and inserting a name
// would move their titles to other fonts. Too many names for kFontCount do not compile, but too
// few leave null entries, which names would turn into empty strings. "HelveticaNeue" stands at
// both 0 and 7, so a search by name finds 0.
const char* const kNames[FontTable::kFontCount] = {
    "HelveticaNeue", "AmericanTypewriter", "ArialMT", "ArialRoundedMTBold", "CourierNewPS-BoldMT",
    "Georgia", "Helvetica", "HelveticaNeue", "MarkerFelt-Thin", "TimesNewRomanPSMT",
    "TrebuchetMS", "Verdana", "Zapfino", "Nanum Pen Script", "NanumGothic",
    "Chalkduster", "Thonburi-Bold", "Thonburi", "SnellRoundhand-Bold", "SnellRoundhand",
    "AcademyEngravedLetPlain", "MarkerFelt-Wide", "GeezaPro-Bold", "GeezaPro", "TrebuchetMS-Bold",
    "TrebuchetMS-Italic", "Trebuchet-BoldItalic", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT",
    "GurmukhiMN", "GurmukhiMN-Bold", "MalayalamSangamMN-Bold", "MalayalamSangamMN", "BradleyHandITCTT-Bold",
    "KannadaSangamMN", "KannadaSangamMN-Bold", "BodoniSvtyTwoOSITCTT-Book", "BodoniSvtyTwoOSITCTT-Bold",
    "BodoniSvtyTwoOSITCTT-BookIt",
    "Cochin", "Cochin-BoldItalic", "Cochin-Italic", "Cochin-Bold", "SinhalaSangamMN",
    "SinhalaSangamMN-Bold", "HiraKakuProN-W6", "HiraKakuProN-W3", "Papyrus", "Verdana-Bold",
    "Verdana-BoldItalic", "Verdana-Italic", "ZapfDingbatsITC", "Courier-Bold", "Courier",
    "Courier-BoldOblique", "Courier-Oblique", "HoeflerText-Black", "HoeflerText-Italic", "HoeflerText-Regular",
    "HoeflerText-BlackItalic", "Helvetica-Oblique", "Helvetica-BoldOblique", "Helvetica-Bold", "HiraMinProN-W3",
    "HiraMinProN-W6", "BodoniOrnamentsITCTT", "AppleColorEmoji", "Optima-Italic", "Optima-Regular",
    "Optima-BoldItalic", "Optima-Bold", "GujaratiSangamMN", "GujaratiSangamMN-Bold", "DevanagariSangamMN",
    "DevanagariSangamMN-Bold", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldMT",
    "TimesNewRomanPS-BoldItalicMT", "Kailasa",
    "Kailasa-Bold", "TeluguSangamMN-Bold", "TeluguSangamMN", "STHeitiSC-Medium", "STHeitiSC-Light",
    "Futura-Medium", "Futura-CondensedExtraBold", "Futura-MediumItalic", "BodoniSvtyTwoITCTT-BookIta",
    "BodoniSvtyTwoITCTT-Book",
    "BodoniSvtyTwoITCTT-Bold", "Baskerville-Bold", "Baskerville-Italic", "Baskerville-BoldItalic", "Baskerville",
    "ChalkboardSE-Regular", "ChalkboardSE-Bold", "STHeitiTC-Medium", "STHeitiTC-Light", "Copperplate",
    "Copperplate-Bold", "PartyLetPlain", "AmericanTypewriter-Bold", "AppleGothic", "BanglaSangamMN-Bold",
    "BanglaSangamMN", "TamilSangamMN", "TamilSangamMN-Bold", "DBLCDTempBlack", "ArialHebrew",
    "ArialHebrew-Bold", "STHeitiK-Medium", "STHeitiK-Light", "Georgia-Italic", "Georgia-BoldItalic",
    "Georgia-Bold", "STHeitiJ-Medium", "STHeitiJ-Light", "HelveticaNeue-Bold", "HelveticaNeue-BoldItalic",
    "HelveticaNeue-Italic", "GillSans-BoldItalic", "GillSans-Italic", "GillSans", "GillSans-Bold",
    "Palatino-Roman", "Palatino-Bold", "Palatino-BoldItalic", "Palatino-Italic", "CourierNewPSMT",
    "CourierNewPS-BoldItalicMT", "CourierNewPS-ItalicMT", "OriyaSangamMN-Bold", "OriyaSangamMN", "Didot-Italic",
    "Didot", "Didot-Bold", "BodoniSvtyTwoSCITCTT-Book", "NanumMyeongjo",
};

struct OwnTitle {
    int idx;
    const char* title;
};
// Replaces the derived title at that index, for example "ArialMT" at 2 becomes "Arial". An index
// must stay below kFontCount, because titles writes to it directly.
const OwnTitle kOwnTitles[] = {
    {1, "American Type writer"}, {2, "Arial"}, {3, "Arial Rounded MT Bold"}, {4, "Courier New"},
    {7, "Helvetica Neue"}, {8, "Marker Felt"}, {9, "Times New Roman"}, {10, "Trebuchet MS"},
    {13, "Nanum Pen (Naver)"}, {14, "Nanum Gothic (Naver)"}, {127, "Palatino Bold Italic"},
    {138, "Nanum Myeongjo"},
};
// Entries whose title keeps the name's hyphen.
const int kHyphenKept[] = {46, 47, 56, 57, 60, 61, 64, 65, 83, 84, 85, 86, 87, 97, 98, 111, 112, 116, 117, 125};

const char kSans[] = "DejaVu Sans";
const char kSerif[] = "DejaVu Serif";
const char kMono[] = "DejaVu Sans Mono";
const char kGothic[] = "NanumGothic";
const char kMyeongjo[] = "NanumMyeongjo";
const char kRounded[] = "NanumSquareRound";
const char kScript[] = "NanumBarunGothic";

// The character of a family, by the start of its name.
QString familyByPrefix(const QString& name)
{
    struct Rule {
        const char* prefix;
        const char* family;
    };
    // The first matching prefix wins, so a longer prefix must stand before a shorter one that it
    // begins with, as "STHeitiK" before "STHeiti" and "CourierNew" before "Courier". "Chalk" takes
    // both Chalkduster and ChalkboardSE.
    static const Rule rules[] = {
        {"NanumMyeongjo", kMyeongjo}, {"Nanum Pen", kScript}, {"NanumGothic", kGothic},
        {"AppleGothic", kGothic}, {"STHeitiK", kGothic}, {"HiraMin", kMyeongjo},
        {"STHeiti", kGothic}, {"HiraKaku", kGothic},
        {"CourierNew", kMono}, {"Courier", kMono}, {"AmericanTypewriter", kMono}, {"DBLCD", kMono},
        {"ArialRounded", kRounded}, {"MarkerFelt", kRounded}, {"Chalk", kRounded},
        {"Georgia", kSerif}, {"TimesNewRoman", kSerif}, {"Baskerville", kSerif}, {"Bodoni", kSerif},
        {"Cochin", kSerif}, {"Didot", kSerif}, {"HoeflerText", kSerif}, {"Palatino", kSerif},
        {"Papyrus", kSerif}, {"Copperplate", kSerif}, {"AcademyEngraved", kSerif},
        {"Zapfino", kSerif}, {"SnellRoundhand", kSerif}, {"BradleyHand", kSerif}, {"PartyLet", kSerif},
    };
    for (const Rule& r : rules) {
        if (name.startsWith(QLatin1String(r.prefix)))
            return QString::fromLatin1(r.family);
    }
    // Names without a rule, such as the Helvetica, Verdana and Trebuchet ones, end up here.
    return QString::fromLatin1(kSans);
}

// The style part of a name: what follows the hyphen, or a trailing MT style.
void applyStyle(const QString& name, QFont& font)
{
    // Everything after the first hyphen, so "Cochin-BoldItalic" gives "BoldItalic". Without a
    // hyphen the whole name is searched, which is how "ArialRoundedMTBold" becomes bold.
    const QString style = name.contains(QLatin1Char('-')) ? name.section(QLatin1Char('-'), 1) : name;
    const bool bold = style.contains(QLatin1String("Bold")) || style.contains(QLatin1String("Black"))
                      || style == QLatin1String("W6") || style.contains(QLatin1String("Wide"));
    const bool medium = style.startsWith(QLatin1String("Medium"));
    const bool light = style.contains(QLatin1String("Light")) || style.contains(QLatin1String("Thin"))
                       || style == QLatin1String("W3");
    // The endings "It" and "Ita" are for names like "BodoniSvtyTwoOSITCTT-BookIt", which do not
    // spell the word out.
    const bool italic = style.contains(QLatin1String("Italic")) || style.contains(QLatin1String("Oblique"))
                        || style.endsWith(QLatin1String("It")) || style.endsWith(QLatin1String("Ita"));
    // One weight is chosen, the heaviest first, and the slant is set apart from it:
    // "Futura-MediumItalic" becomes medium and italic. With no weight word the font keeps the
    // weight it came with.
    if (bold)
        font.setWeight(QFont::Bold);
    else if (medium)
        font.setWeight(QFont::Medium);
    else if (light)
        font.setWeight(QFont::Light);
    font.setItalic(italic);
}

} // namespace

namespace FontTable {

const QStringList& names()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList list = [] {
        QStringList l;
        for (const char* n : kNames)
            l << QString::fromLatin1(n);
        return l;
    }();
    return list;
}

QStringList titles()
{
    QStringList t;
    t.reserve(kFontCount);
    for (const QString& n : names()) {
        const int hyphen = n.indexOf(QLatin1Char('-'));
        // Works on a copy, since the shared list must not change, and replaces only the first
        // hyphen: "Cochin-Bold" becomes "Cochin Bold".
        t << (hyphen < 0 ? n : QString(n).replace(hyphen, 1, QLatin1Char(' ')));
    }
    // The later steps overwrite the earlier ones: names that keep their hyphen, then own titles,
    // then entry 0. Index 46 goes back to "HiraKakuProN-W6" this way.
    for (const int idx : kHyphenKept)
        t[idx] = names().at(idx);
    for (const OwnTitle& o : kOwnTitles)
        t[o.idx] = QString::fromLatin1(o.title);
    // Entry 0 shows a localized text in place of its font name. The list is built anew on each
    // call, so it takes the text that LocalizedString gives at that time.
    t[0] = LocalizedString(QStringLiteral("15_03"));
    return t;
}

QString koreanFallbackFamily()
{
    return QString::fromLatin1(kGothic);
}

// Gives the family only. "Georgia-Bold" and "Georgia" both return "DejaVu Serif"; the bold comes
// from fontForName.
QString familyForName(const QString& name)
{
    return familyByPrefix(name);
}

QFont fontForName(const QString& name, double size)
{
    const QString family = familyByPrefix(name);
    QFont font(family);
    // Qt takes characters that the first family lacks from the next one, so Korean text also shows
    // in a Latin font.
    font.setFamilies({family, koreanFallbackFamily()});
    // Qt does not accept a pixel size of zero or less, so 0.3, which rounds to 0, is raised to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    applyStyle(name, font);
    return font;
}

} // namespace FontTable
