// The two pages: their frame, the offered archive, the form and the status
// texts, every name escaped and every link carrying the token.

#include "backup/lan/BackupHttp.h"
#include "backup/lan/LanAddress.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

namespace {
// Calls the page builders and the address pickers directly with fixed values, so no server has to
// run. The expected HTML is put together from the same string keys that the pages show, which
// keeps the checks independent of the language loaded. The page tests compare exact markup,
// including where the token sits in links and in the form's action. The address tests first pick
// an address from a list of interfaces and a route name, then read that route name out of a
// routing table's text.
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef");

// Escapes the looked-up text as the pages do, so a translation holding & or < still matches.
QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key)).toHtmlEscaped();
}
} // namespace

TEST(BackupPageTest, TheDownloadPageOffersTheArchiveWithTheTokenInItsLink)
{
    // 2560 bytes divided by 1024 give the 2.5 Kb expected below, padded on the left to eight
    // characters.
    const QString page = QString::fromUtf8(BackupHttp::page(
        BackupOffer{QStringLiteral("Quilo Backup 2026-3-4 05-06-07.qlb"), 2560}, kToken, QStringLiteral("Friday 5:06")));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                                               "content=\"text/html;charset=UTF-8\"><title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>%1</h1><bq>%2</bq><p>").arg(text("34_17"), text("34_18"))));
    // arg() fills just the lowest-numbered marker, so %1 takes the token and the %20 escapes in
    // the link stay as they are.
    EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"/Quilo%20Backup%202026-3-4%2005-06-07.qlb?t=%1\">"
                                             "Quilo Backup 2026-3-4 05-06-07.qlb</a>\t\t(     2.5 Kb, Friday 5:06)<br />\n")
                                  .arg(kToken)))
        << page.toStdString();
    EXPECT_TRUE(page.endsWith(QStringLiteral("</p></div></body></html>")));
}

TEST(BackupPageTest, WithoutAnArchiveOnlyTheHeadingAndTextShow)
{
    const QString page = QString::fromUtf8(BackupHttp::page(std::nullopt, kToken, QStringLiteral("now")));
    // With no offer the paragraph is not even opened: the closing div follows the text directly.
    EXPECT_TRUE(page.endsWith(QStringLiteral("<h1>%1</h1><bq>%2</bq></div></body></html>").arg(text("34_17"), text("34_18"))));
    EXPECT_FALSE(page.contains(QStringLiteral("<a ")));
}

TEST(BackupPageTest, HostileNamesAreEscapedInTheLabelAndTheLink)
{
    // The name holds characters that matter to HTML, to a quoted attribute and to a URL path, as
    // label and link need different escaping.
    const QString name = QStringLiteral("<script>alert(1)</script>\"&'.qlb");
    const QString page = QString::fromUtf8(BackupHttp::page(BackupOffer{name, 1}, kToken, QStringLiteral("<now>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    // HTML escaping turns <, >, & and the double quote into entities; the apostrophe stays as it
    // is.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&amp;'.qlb</a>")));
    // In the link the quote becomes %22, so it cannot end the attribute, and the slash becomes
    // %2F, so the name stays one path segment.
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"/%3Cscript%3Ealert%281%29%3C%2Fscript%3E%22%26%27.qlb?t=")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;now&gt;")));
}

TEST(RestorePageTest, EachStatusHasItsPage)
{
    struct Case {
        int status;
        const char* key;
        bool form;
    };
    // A status outside the known ones, here 7, falls back to the idle page with its form.
    const Case cases[] = {
        {RestoreHttp::Idle, "34_23", true},
        {RestoreHttp::Waiting, "34_20", false},
        {RestoreHttp::Restored, "34_21", false},
        {RestoreHttp::Failed, "34_22", false},
        {7, "34_23", true},
    };
    for (const Case& c : cases) {
        const QString page = QString::fromUtf8(RestoreHttp::page(c.status, kToken));
        EXPECT_TRUE(page.contains(QStringLiteral("<title>%1</title>").arg(text("34_19")))) << c.status;
        EXPECT_TRUE(page.contains(QStringLiteral("<h1>%1</h1>").arg(text("34_19")))) << c.status;
        EXPECT_TRUE(page.contains(text(c.key))) << c.status;
        EXPECT_EQ(page.contains(QStringLiteral("<form")), c.form) << c.status;
        EXPECT_TRUE(page.endsWith(QStringLiteral("</div></body></html>")));
        if (c.form) {
            // The action repeats the token, so the posted upload carries it in its query just as
            // the links do.
            EXPECT_TRUE(page.contains(QStringLiteral("<bq>%1<br/><br/></bq><form action=\"/?t=%2\" method=\"post\" "
                                                     "enctype=\"multipart/form-data\" name=\"form1\" id=\"form1\">"
                                                     "<label>%3 : <input type=\"file\" name=\"file\" id=\"file\" />"
                                                     "</label><label><input type=\"submit\" name=\"button\" "
                                                     "id=\"button\" value=\"Submit\" /></label></form>")
                                          .arg(text("34_23"), kToken, text("34_24"))))
                << page.toStdString();
        }
    }
}

TEST(LanAddressTest, TheDefaultRouteInterfaceIsChosenElseTheFirstUsableOne)
{
    // The first flag is false just for the interface that is down, the second true just for the
    // loopback.
    const LanInterface lo{QStringLiteral("lo"), true, true, {QStringLiteral("127.0.0.1")}};
    const LanInterface eth{QStringLiteral("eth0"), true, false, {QStringLiteral("192.168.1.20")}};
    // Of several addresses on the chosen interface the first is taken, here 10.0.0.7.
    const LanInterface wlan{QStringLiteral("wlan0"), true, false, {QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8")}};
    const LanInterface down{QStringLiteral("eth1"), false, false, {QStringLiteral("172.16.0.2")}};
    const LanInterface bare{QStringLiteral("docker0"), true, false, {}};
    const LanInterface en0{QStringLiteral("en0"), true, false, {QStringLiteral("192.168.9.9")}};
    struct Case {
        const char* what;
        QList<LanInterface> interfaces;
        QString route;
        QString expected;
    };
    // The route's interface wins if it is listed and usable; otherwise the list is walked in
    // order. In the second case lo is loopback, eth1 is down and docker0 has no address, so eth0
    // gives 192.168.1.20. Loopback is refused even when the route names it, which leaves an empty
    // string.
    const QList<Case> cases = {
        {"the default route's interface", {lo, eth, wlan}, QStringLiteral("wlan0"), QStringLiteral("10.0.0.7")},
        {"no default route: the first usable", {lo, down, bare, eth, wlan}, {}, QStringLiteral("192.168.1.20")},
        {"a default route through a down interface", {down, wlan}, QStringLiteral("eth1"), QStringLiteral("10.0.0.7")},
        {"a default route through a tunnel we do not list", {eth}, QStringLiteral("tun0"), QStringLiteral("192.168.1.20")},
        {"an interface called en0 has no say", {eth, en0}, QStringLiteral("eth0"), QStringLiteral("192.168.1.20")},
        {"only loopback", {lo}, QStringLiteral("lo"), {}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanAddress::choose(c.interfaces, c.route), c.expected) << c.what;
}

TEST(LanAddressTest, TheDefaultRouteIsReadFromTheRouteTable)
{
    const QString header = QStringLiteral("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
    // The first eth0 row has a destination other than zero, so it is no default route. Of the
    // default rows, wlan0 has metric 600 and eth0 100; tun0 has 1, but its flags are 0000, so it
    // does not count.
    const QString table = header
        + QStringLiteral("eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                         "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                         "tun0\t00000000\t00000000\t0000\t0\t0\t1\t00000000\t0\t0\t0\n");
    EXPECT_EQ(LanAddress::defaultRouteInterface(table), QStringLiteral("eth0"));   // lowest metric; tun0 is down
    EXPECT_EQ(LanAddress::defaultRouteInterface(header), QString());
    // Blank lines and lines with too few columns yield no interface.
    EXPECT_EQ(LanAddress::defaultRouteInterface(QStringLiteral("garbage\n\n1 2 3")), QString());
}
