// The XML gate in front of the readers: declarations that ask for entity
// expansion are refused, and the prolog and DOCTYPE are taken apart by hand
// exactly as the patterns below take them apart.

#include "toolkit/text/TextRegex.h"
#include "toolkit/text/XmlSafety.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

using vqtext::isSafeXmlContent;

// The gate as it was written with patterns; the answers must not move.
bool byPatterns(const QString& text)
{
    if (text.isEmpty())
        return true;
    if (text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return false;
    bool ok = true;
    QString body = vqtext::regexReplaceAll(text, QStringLiteral("\\A\\s*<\\?xml[^>]*\\?>"), QString(), &ok);
    body = vqtext::regexReplaceAll(body, QStringLiteral("\\A\\s*<!DOCTYPE[^\\[>]*>"), QString(), &ok);
    if (!ok || body.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive))
        return false;
    QXmlStreamReader reader(QStringLiteral("<vq-root>") + body + QStringLiteral("</vq-root>"));
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(0);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
    }
    return !reader.hasError();
}

const char* const kDocuments[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content><office:text>a</office:text></office:document-content>",
    "  \n<?xml version=\"1.0\"?>\n<a/>",
    "<?xml?><a/>",
    "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>",        // a second declaration
    "<a/><?xml version=\"1.0\"?>",                                // not at the start
    "<?xml version=\"1.0\" ><a/>",                                // not closed by "?>"
    "<?xml version=\"1.0\"?",
    "<?xml",
    "<?XML version=\"1.0\"?><a/>",
    "<?xml-stylesheet href=\"a\"?><a/>",
    "<!DOCTYPE en-note SYSTEM \"http://xml.example.test/enml2.dtd\"><en-note>a</en-note>",
    "<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<a/>",
    "<?xml version=\"1.0\"?><!DOCTYPE a><!DOCTYPE a><a/>",      // a second DOCTYPE
    "<!doctype a><a/>",
    "<a><!DOCTYPE a></a>",
    "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>",
    "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",
    "<a>&lt;&amp;&#65;&#x42;</a>",
    "<a>&nbsp;</a>",
    "<a>&unknown;</a>",
    "<a><!eNtItY x \"y\"></a>",
    "<a><!-- <!ENTITY in a comment --></a>",
    "<a><![CDATA[<!DOCTYPE]]></a>",
    "<a><b></a>",
    "plain text",
    "two <b>top</b> <i>elements</i>",
    "<a x='1' x='2'/>",
    "\xc2\x85<?xml version=\"1.0\"?><a/>",                       // NEL before the declaration
    "\xc2\xa0<?xml version=\"1.0\"?><a/>",                       // no-break space
    "\xe2\x80\xa8<?xml version=\"1.0\"?><a/>",                   // line separator
    "\x0b<?xml version=\"1.0\"?><a/>",                           // vertical tab
    "\xe3\x80\x80<!DOCTYPE a><a/>",                              // ideographic space
    "<!",
    "<",
    "&",
};

TEST(XmlSafety, EveryDocumentGetsTheAnswerOfThePatterns)
{
    for (const char* doc : kDocuments) {
        const QString text = QString::fromUtf8(doc);
        EXPECT_EQ(isSafeXmlContent(text, false), byPatterns(text)) << doc;
    }
}

TEST(XmlSafety, DeclarationsThatAskForExpansionAreRefused)
{
    EXPECT_FALSE(isSafeXmlContent(QStringLiteral("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"), false));
    EXPECT_FALSE(isSafeXmlContent(QStringLiteral("<a><!entity x \"y\"></a>"), true));
    EXPECT_FALSE(isSafeXmlContent(QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>"), false));
    EXPECT_FALSE(isSafeXmlContent(QStringLiteral("<a/><!DOCTYPE a>"), false));
    EXPECT_FALSE(isSafeXmlContent(QStringLiteral("<a>&custom;</a>"), false));
    EXPECT_TRUE(isSafeXmlContent(QStringLiteral("<a>&nbsp;&amp;</a>"), true));
    EXPECT_FALSE(isSafeXmlContent(QStringLiteral("<a>&nbsp;</a>"), false));
    EXPECT_TRUE(isSafeXmlContent(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE en-note SYSTEM \"x.dtd\">\n<en-note/>"), false));
}

TEST(XmlSafety, LoneSurrogatesGetTheAnswerOfThePatterns)
{
    // The gate hands the reader UTF-8 of its own making: what cannot be
    // encoded must come out as it did when the reader encoded it.
    for (const char16_t c : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF'}) {
        for (const QString& text : {QStringLiteral("<a>") + QChar(c) + QStringLiteral("</a>"),
                                    QStringLiteral("<a x=\"") + QChar(c) + QStringLiteral("\"/>"), QString(QChar(c))}) {
            EXPECT_EQ(isSafeXmlContent(text, false), byPatterns(text)) << unsigned(c);
            EXPECT_EQ(isSafeXmlContent(text, true), byPatterns(text)) << unsigned(c);
        }
    }
}

TEST(XmlSafety, WhiteSpaceBeforeTheDeclarationIsThePatternsWhiteSpace)
{
    // Every character of the basic plane before a declaration and a DOCTYPE.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xd800 && c < 0xe000)
            continue;
        const QString lead = QString(QChar(char16_t(c)));
        for (const QString& tail : {QStringLiteral("<?xml version=\"1.0\"?><a/>"), QStringLiteral("<!DOCTYPE a><a/>")}) {
            const QString text = lead + tail;
            ASSERT_EQ(isSafeXmlContent(text, false), byPatterns(text)) << "U+" << std::hex << unsigned(c);
        }
    }
}

} // namespace

TEST(XmlSafety, HtmlNamesAreTakenOnlyWhereAsked)
{
    const struct {
        const char* text;
        bool withHtmlNames;
        bool withoutThem;
    } cases[] = {
        {"<a>&amp;&lt;&gt;&quot;&apos;</a>", true, true},
        {"<a>&#160;&#xA0;</a>", true, true},
        {"<a>&nbsp;&copy;&thetasym;</a>", true, false},
        {"<a x=\"&nbsp;\">&eacute;&amp;</a>", true, false},
        {"<a>&nbsp</a>", false, false},            // no ';'
        {"<a>&unknown;</a>", false, false},
        {"<a>&NBSP;</a>", false, false},           // names are case-sensitive
        {"<a>&#xZZ;</a>", false, false},
        {"<a>&#;</a>", false, false},
        {"<a>&nbsp;<b></a>", false, false},         // a stand-in does not mend the rest
        {"&nbsp;<!ENTITY x \"y\">", false, false},
        {"<a>& nbsp;</a>", false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(isSafeXmlContent(text, true), c.withHtmlNames) << c.text;
        EXPECT_EQ(isSafeXmlContent(text, false), c.withoutThem) << c.text;
    }
}
