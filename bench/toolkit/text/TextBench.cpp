// Conversions at realistic sizes: a long note (2,000 lines, checkboxes,
// Korean, emoji, 20 pictures) through the markup both ways, the footer parser,
// and the ODT reader on a document of the same size.

#include "toolkit/text/FunctionText.h"

#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

namespace {

QString longNote()
{
    QString s;
    for (int i = 0; i < 2000; ++i) {
        s += (i % 3 == 0) ? QStringLiteral("☑") : (i % 3 == 1 ? QStringLiteral("◻") : QString());
        s += QStringLiteral("line %1 장보기 😀 & <tag> \"quoted\"\n").arg(i);
    }
    return s;
}

QString longMarkup(const FunctionText& f)
{
    QString body = f.textToHtmlforEvernote(longNote());
    body.replace(QChar(0x2611), QStringLiteral("<en-todo checked=\"true\"/>"));
    body.replace(QChar(0x25FB), QStringLiteral("<en-todo/>"));
    // Each picture gets its own hash: the number in base 16, padded with zeros to 32 digits. For i
    // = 19 that is thirty zeros and then 13.
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("<div><en-media hash=\"%1\" type=\"image/jpeg\"/></div>").arg(i, 32, 16, QLatin1Char('0'));
    // The footer is made from a note with a type and a priority set, and goes inside en-note after
    // the body, where the reader has to get past it.
    Data_Note n;
    n.setNotetypeOnly(1);
    n.setPriority(2);
    return QStringLiteral("<en-note>") + body + f.getNoteInfoStr(n, 1) + QStringLiteral("</en-note>");
}

void BM_TextToMarkup(benchmark::State& state)
{
    FunctionText f;
    // Built before the loop, so only the conversion is timed.
    const QString note = longNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.textToHtmlforEvernote(note));
}
BENCHMARK(BM_TextToMarkup)->Unit(benchmark::kMillisecond);

void BM_MarkupToText(benchmark::State& state)
{
    FunctionText f;
    // Making the markup runs the other conversion as well, so it has to stay outside the timed
    // loop.
    const QString markup = longMarkup(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getPlainTextFromHTMLforEvernote(markup));
}
BENCHMARK(BM_MarkupToText)->Unit(benchmark::kMillisecond);

void BM_OdtToText(benchmark::State& state)
{
    FunctionText f;
    QString body;
    // In ODF, text:s with text:c="3" stands for three spaces, so the reader has to expand an
    // element within the line as well as decode the entity.
    for (int i = 0; i < 2000; ++i)
        body += QStringLiteral("<text:p>☑line %1 장보기<text:s text:c=\"3\"/>😀 &amp; x</text:p>").arg(i);
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("<text:p><draw:frame><draw:image xlink:href=\"Pictures/%1.jpg\"/></draw:frame></text:p><text:p>|Quilo|DRAW|</text:p>").arg(i);
    // The prefixes are used without namespace declarations, so a parser that insists on namespaces
    // would stop at the root element.
    const QString xml = QStringLiteral("<office:document-content><office:body><office:text>") + body
        + QStringLiteral("</office:text></office:body></office:document-content>");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getPlainTextFromODTforGoogleDocs(xml));
}
BENCHMARK(BM_OdtToText)->Unit(benchmark::kMillisecond);

// About 1 MB of content.xml: paragraphs of mixed text with spaces, tabs,
// line breaks, entities and a picture every fifty paragraphs.
QString largeOdtContent()
{
    QString body;
    // size() counts UTF-16 units, so the loop ends at 1,048,576 units, which take 2,097,152 bytes
    // in memory. The test comes before each paragraph, so the text ends on a whole one and runs
    // slightly over.
    for (int i = 0; body.size() < 1024 * 1024; ++i) {
        body += QStringLiteral("<text:p text:style-name=\"P1\">%1line %2 장보기<text:s text:c=\"3\"/>😀 &amp; "
                               "x<text:tab/>y<text:line-break/>z</text:p>")
                    .arg(i % 3 == 0 ? QStringLiteral("☑") : QString())
                    .arg(i);
        if (i % 50 == 0)
            body += QStringLiteral("<text:p><draw:frame><draw:image xlink:href=\"Pictures/%1.jpg\"/></draw:frame></text:p>").arg(i);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content><office:body><office:text>")
        + body + QStringLiteral("</office:text></office:body></office:document-content>");
}

// About 1 MB of the note service's markup, built the same way.
QString largeMarkup()
{
    QString body;
    for (int i = 0; body.size() < 1024 * 1024; ++i) {
        // The no-break spaces are numeric references because XML itself does not define the name
        // nbsp.
        body += QStringLiteral("<div>%1line %2 장보기&#160;&#160;😀 &amp; &lt;tag&gt;</div>")
                    .arg(i % 3 == 0 ? QStringLiteral("<en-todo checked=\"true\"/>") : QString())
                    .arg(i);
        if (i % 50 == 0)
            body += QStringLiteral("<div><en-media hash=\"%1\" type=\"image/jpeg\"/></div>").arg(i, 32, 16, QLatin1Char('0'));
    }
    return QStringLiteral("<en-note>") + body + QStringLiteral("</en-note>");
}

// The floor of a reader: one pass of Qt's XML tokenizer over the same text.
void xmlPass(benchmark::State& state, const QString& xml)
{
    for (auto _ : state) {
        QXmlStreamReader reader(xml);
        reader.setNamespaceProcessing(false);   // documents use prefixes they do not declare here
        qsizetype tokens = 0;
        // atEnd() also turns true after a parse error, so malformed text would end the pass early
        // and make the floor look faster than it is.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    // A QChar is two bytes, so the rate refers to the text in memory, not to its UTF-8 form. The
    // reader benchmarks count the same way, which makes their rates comparable with this one.
    state.SetBytesProcessed(state.iterations() * xml.size() * 2);
}

void BM_OdtLarge(benchmark::State& state)
{
    FunctionText f;
    const QString xml = largeOdtContent();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getPlainTextFromODTforGoogleDocs(xml));
    state.SetBytesProcessed(state.iterations() * xml.size() * 2);
}
BENCHMARK(BM_OdtLarge)->Unit(benchmark::kMillisecond);

// The text is built once as the argument, before xmlPass() starts its timed loop.
void BM_Floor_OdtLarge(benchmark::State& state) { xmlPass(state, largeOdtContent()); }
BENCHMARK(BM_Floor_OdtLarge)->Unit(benchmark::kMillisecond);

void BM_MarkupLarge(benchmark::State& state)
{
    FunctionText f;
    const QString markup = largeMarkup();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getPlainTextFromHTMLforEvernote(markup));
    state.SetBytesProcessed(state.iterations() * markup.size() * 2);
}
BENCHMARK(BM_MarkupLarge)->Unit(benchmark::kMillisecond);

void BM_Floor_MarkupLarge(benchmark::State& state) { xmlPass(state, largeMarkup()); }
BENCHMARK(BM_Floor_MarkupLarge)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main(), so these benchmarks need a program of their own; the dates benchmarks define
// a main() too.
BENCHMARK_MAIN();
