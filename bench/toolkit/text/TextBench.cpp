// Conversions at realistic sizes: a long note (2,000 lines, checkboxes,
// Korean, emoji, 20 pictures) through the markup both ways, the footer parser,
// and the ODT reader on a document of the same size.

#include "toolkit/text/FunctionText.h"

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
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("<div><en-media hash=\"%1\" type=\"image/jpeg\"/></div>").arg(i, 32, 16, QLatin1Char('0'));
    Data_Note n;
    n.setNotetypeOnly(1);
    n.setPriority(2);
    return QStringLiteral("<en-note>") + body + f.getNoteInfoStr(n, 1) + QStringLiteral("</en-note>");
}

void BM_TextToMarkup(benchmark::State& state)
{
    FunctionText f;
    const QString note = longNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.textToHtmlforEvernote(note));
}
BENCHMARK(BM_TextToMarkup)->Unit(benchmark::kMillisecond);

void BM_MarkupToText(benchmark::State& state)
{
    FunctionText f;
    const QString markup = longMarkup(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getPlainTextFromHTMLforEvernote(markup));
}
BENCHMARK(BM_MarkupToText)->Unit(benchmark::kMillisecond);

void BM_OdtToText(benchmark::State& state)
{
    FunctionText f;
    QString body;
    for (int i = 0; i < 2000; ++i)
        body += QStringLiteral("<text:p>☑line %1 장보기<text:s text:c=\"3\"/>😀 &amp; x</text:p>").arg(i);
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("<text:p><draw:frame><draw:image xlink:href=\"Pictures/%1.jpg\"/></draw:frame></text:p><text:p>|Quilo|DRAW|</text:p>").arg(i);
    const QString xml = QStringLiteral("<office:document-content><office:body><office:text>") + body
        + QStringLiteral("</office:text></office:body></office:document-content>");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getPlainTextFromODTforGoogleDocs(xml));
}
BENCHMARK(BM_OdtToText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
