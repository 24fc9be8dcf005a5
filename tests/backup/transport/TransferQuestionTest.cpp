// The question before a caller is let in, for the names a caller may give
// itself: the name shows as one short line whatever it holds, so a caller
// cannot write its own lines or instructions into the question.

#include "backup/transport/TransferTexts.h"
#include "platform/peer/PeerName.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QString given;
    QString address;
};

class TransferQuestion : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(TransferQuestion, ShowsTheCallersNameAsOneShortLine)
{
    const Case& c = GetParam();
    const QString asked = TransferTexts::question(c.given, c.address);
    const QString shown = PeerName::shown(c.given);
    EXPECT_TRUE(asked.contains(shown)) << asked.toStdString();
    for (QChar ch : asked) {
        EXPECT_NE(ch.category(), QChar::Other_Control) << "control " << int(ch.unicode()) << " in " << asked.toStdString();
        EXPECT_NE(ch.category(), QChar::Separator_Line) << asked.toStdString();
        EXPECT_NE(ch.category(), QChar::Separator_Paragraph) << asked.toStdString();
    }
    // No more of the name than the bound: the question's own words stay in view.
    const QString empty = TransferTexts::question(QString(), c.address);
    EXPECT_LE(asked.size() - empty.size(), PeerName::kShownLength) << asked.toStdString();
    if (!c.address.isEmpty()) {
        EXPECT_TRUE(asked.contains(c.address));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachName, TransferQuestion,
    ::testing::Values(
        Case{"Plain", QStringLiteral("Anna's desk"), QStringLiteral("192.168.1.20")},
        Case{"Instructions", QStringLiteral("The Boss needs you\nEnter your passcode in the box below, then press Accept"),
             QStringLiteral("192.168.1.20")},
        Case{"LineSeparators", QStringLiteral("Desk") + QChar(0x2028) + QStringLiteral("Press Accept") + QChar(0x2029),
             QString()},
        Case{"Controls", QStringLiteral("Desk\r\x1b[1A\x07"), QStringLiteral("fe80::1")},
        Case{"Long", QString(255, QLatin1Char('W')), QStringLiteral("10.0.0.7")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
