// Lines another client of the service adds to a note come down as lines of
// their own, where they were typed: after the note's info footer (the last
// line this app writes), one or several; before it; or in a note that has no
// footer at all. Nothing is joined to the line before it.
//
// Each case starts with device A's note "Fern" ("Fern body line") synced to
// the service.

#include "TwoStores.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char* name;
    const char* beforeFooter;   // ENML put just before the footer ("" none)
    const char* afterFooter;    // ENML put at the end, after it ("" none)
    bool dropFooter;            // the other client took the footer out
    const char* expected;       // the note's text here afterwards, without trailing blanks
};

class LinesAfterFooterTest : public TwoStores, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(LinesAfterFooterTest, TypedLinesComeDownAsTheirOwnLines)
{
    const LinesCase c = GetParam();
    use(A);
    const int work = makeFolder("Work");
    ASSERT_GT(work, 0);
    ASSERT_GT(makeNote(work, "Fern", "Fern body line"), 0);
    SYNC_OK(A);
    advance(60);

    const std::optional<edam::Note> sent = serviceNote("Fern", false);
    ASSERT_TRUE(sent);
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Note n = service.account().note(sent->guid, true, false, false, false);
        std::string content = n.content;
        // The footer: from the first line break the app wrote before it to the end.
        const size_t footer = content.find("<br/><br/><font");
        ASSERT_NE(footer, std::string::npos) << content;
        const size_t end = content.rfind("</en-note>");
        ASSERT_NE(end, std::string::npos);
        content.insert(end, c.afterFooter);
        if (c.dropFooter)
            content.erase(footer, end - footer);
        content.insert(footer, c.beforeFooter);
        n.__set_content(content);
        n.__set_updated(int64_t(Clock::now()) * 1000);
        service.account().updateNote(n);
    }
    advance(60);
    SYNC_OK(A);
    QString got = text(note("Fern"));
    while (!got.isEmpty() && got.back().isSpace())
        got.chop(1);
    EXPECT_EQ(got.toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinesAfterFooterTest,
    ::testing::Values(
        LinesCase{"aLineAfterTheFooter", "", "<div>Service edit Fern later</div>", false,
                  "Fern body line\nService edit Fern later"},
        LinesCase{"severalLinesAfterTheFooter", "", "<div>One</div><div>Two</div><div><br/></div><div>Four</div>",
                  false, "Fern body line\nOne\nTwo\n\nFour"},
        LinesCase{"aLineBeforeTheFooter", "<br/>Service edit Fern later", "", false,
                  "Fern body line\nService edit Fern later"},
        LinesCase{"noFooter", "", "<br/>Service edit Fern later", true, "Fern body line\nService edit Fern later"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
