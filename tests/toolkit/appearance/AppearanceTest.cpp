/*
 * Checks fonts, colours, folder pictures, screen rotation, image saving and text measuring by
 * calling FunctionAppearance and FontTable directly and comparing the answers with fixed values.
 * Most rules are written as small tables of cases, including values outside the valid range to pin
 * down the fallback. Folder pictures are rendered for real and sampled at a few chosen pixels,
 * with a small tolerance for shading. Some answers depend on the global gSettings, so it is
 * cleared before and after each test. The font tests need the expected font families installed on
 * the machine.
 */
#include "TempHome.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FontTable.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include <thread>

namespace {

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { gSettings.clear(); }
    void TearDown() override { gSettings.clear(); }
    // Built anew for each test, so a colour lookup or an orientation set in one test does not
    // reach the next.
    FunctionAppearance look;
};

TEST_F(AppearanceTest, FontTableHas139EntriesAndOutOfRangeGivesEntryZero)
{
    EXPECT_EQ(look.getFontCount(), 139);
    EXPECT_EQ(look.fontTitleArray.size(), 139);
    // 139 is the first index past the end, and INT_MIN is the lowest possible int. Negative values
    // have to be caught as well as large ones.
    for (int idx : {139, -1, 1000, INT_MIN}) {
        EXPECT_EQ(look.getFontNameWithIdx(idx), QStringLiteral("HelveticaNeue")) << idx;
        EXPECT_EQ(look.getFontTitleWithIdx(idx), LocalizedString(QStringLiteral("15_03"))) << idx;
    }
    EXPECT_EQ(look.getFontNameWithIdx(138), QStringLiteral("NanumMyeongjo"));
    EXPECT_EQ(look.getFontWithIdx(500, 14).family(), look.getFontWithIdx(0, 14).family());
}

TEST_F(AppearanceTest, FontTitles)
{
    const struct {
        int idx;
        const char* title;
    } cases[] = {
        {7, "Helvetica Neue"},        {16, "Thonburi Bold"},       {46, "HiraKakuProN-W6"},
        {125, "Palatino-Roman"},      {126, "Palatino Bold"},      {127, "Palatino Bold Italic"},
        {13, "Nanum Pen (Naver)"},    {138, "Nanum Myeongjo"},     {12, "Zapfino"},
        {26, "Trebuchet BoldItalic"}, {98, "STHeitiTC-Light"},     {1, "American Type writer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look.getFontTitleWithIdx(c.idx), QString::fromLatin1(c.title)) << c.idx;
    EXPECT_NE(look.getFontTitleWithIdx(0), QStringLiteral("15_03"));  // the string table has the text
}

TEST_F(AppearanceTest, FontNamesMapToInstalledFamiliesWithTheirStyle)
{
    // Qt silently replaces a family that isn't installed, so a wrong mapping would still draw
    // text. Asking for every family by name makes it visible.
    for (const QString& name : FontTable::names())
        EXPECT_TRUE(QFontDatabase::hasFamily(FontTable::familyForName(name))) << name.toStdString();

    // The family comes from a fixed mapping and the style from the name. ArialRoundedMTBold shows
    // that Bold counts even without a hyphen before it.
    const struct {
        const char* name;
        const char* family;
        bool bold;
        bool italic;
    } cases[] = {
        {"Georgia-BoldItalic", "DejaVu Serif", true, true},  {"CourierNewPSMT", "DejaVu Sans Mono", false, false},
        {"NanumMyeongjo", "NanumMyeongjo", false, false},     {"HelveticaNeue", "DejaVu Sans", false, false},
        {"Helvetica-Oblique", "DejaVu Sans", false, true},    {"ArialRoundedMTBold", "NanumSquareRound", true, false},
        {"AppleGothic", "NanumGothic", false, false},         {"TimesNewRomanPS-BoldMT", "DejaVu Serif", true, false},
    };
    for (const auto& c : cases) {
        const QFont f = FontTable::fontForName(QString::fromLatin1(c.name), 16);
        EXPECT_EQ(f.family(), QString::fromLatin1(c.family)) << c.name;
        EXPECT_EQ(f.weight() >= QFont::Bold, c.bold) << c.name;
        EXPECT_EQ(f.italic(), c.italic) << c.name;
        // The size is in pixels, so it does not vary with the screen's dots per inch.
        EXPECT_EQ(f.pixelSize(), 16);
    }
}

TEST_F(AppearanceTest, EveryFontFallsBackToAKoreanFamily)
{
    // First makes sure that the fallback family really covers Korean. The two checks after it only
    // look for its name in the font's family list.
    ASSERT_TRUE(QFontDatabase::families(QFontDatabase::Korean).contains(FontTable::koreanFallbackFamily()));
    EXPECT_TRUE(FontTable::fontForName(QStringLiteral("Georgia"), 12).families().contains(FontTable::koreanFallbackFamily()));
    EXPECT_TRUE(FunctionAppearance::defaultFontWithSize(12).families().contains(FontTable::koreanFallbackFamily()));
}

TEST_F(AppearanceTest, FontsWarmedOnWorkersMeasureAsTheScreenMeasuresThem)
{
    // The start warms the fonts on a worker while the screen thread measures.
    const QString text = QStringLiteral("Folder \uD3F4\uB354 42");
    std::thread a(&FunctionAppearance::warmUpDrawing);
    std::thread b(&FunctionAppearance::warmUpDrawing);
    // Measured while both workers may still be running. The second measurement comes after the
    // joins, and equal widths mean that the warming left no trace in the result.
    const int during = QFontMetrics(FunctionAppearance::defaultBoldFontWithSize(17)).horizontalAdvance(text);
    a.join();
    b.join();
    const int after = QFontMetrics(FunctionAppearance::defaultBoldFontWithSize(17)).horizontalAdvance(text);
    EXPECT_GT(during, 0);
    EXPECT_EQ(during, after);
}

TEST_F(AppearanceTest, SharedColours)
{
    EXPECT_EQ(look.darkGrayColor, QColor(90, 90, 90));
    EXPECT_EQ(look.defaultTintColor, QColor(255, 170, 0));
    // rgb() leaves the alpha out, so the highlight has to be the tint colour itself, and its half
    // transparency is checked separately with a tolerance for rounding.
    EXPECT_EQ(look.defaultTintButtonHighliteColor.rgb(), QColor(255, 170, 0).rgb());
    EXPECT_NEAR(look.defaultTintButtonHighliteColor.alphaF(), 0.5, 0.01);
    EXPECT_EQ(look.redColor, QColor(218, 55, 55));
    EXPECT_EQ(look.blueColor, QColor(83, 136, 218));
    EXPECT_EQ(look.imgButtonHighlight.size(), QSize(10, 10));
    EXPECT_EQ(look.imgButtonHighlight.pixelColor(5, 5), look.defaultTintColor);
}

TEST_F(AppearanceTest, FolderThemeColours)
{
    // Themes 1 to 26 are the valid range, with -2 as a special red. The values 0, -1, -3 and 27
    // all fall back to the same default colour.
    const struct {
        int theme;
        QColor color;
    } cases[] = {
        {0, {214, 179, 107}},  {-1, {214, 179, 107}}, {27, {214, 179, 107}}, {-3, {214, 179, 107}},
        {-2, {218, 55, 55}},   {20, {0, 0, 0}},       {1, {60, 130, 227}},   {13, {87, 87, 87}},
        {14, {191, 103, 212}}, {26, {0, 204, 246}},   {19, {193, 124, 45}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FunctionAppearance::getFolderThemeColor(c.theme), c.color) << c.theme;
}

// A point inside the folder body where the gloss is neutral, and one outside the shape.
QPoint bodyPoint(const QImage& img) { return QPoint(img.width() / 2, int(img.height() * 0.55)); }
// Near the top right corner, two columns from the edge and one row down.
QPoint outsidePoint(const QImage& img) { return QPoint(img.width() - 2, 1); }

// Each colour channel may differ by up to tol. Alpha is not compared.
void expectNear(const QColor& a, const QColor& b, int tol, const char* what)
{
    EXPECT_LE(std::abs(a.red() - b.red()), tol) << what;
    EXPECT_LE(std::abs(a.green() - b.green()), tol) << what;
    EXPECT_LE(std::abs(a.blue() - b.blue()), tol) << what;
}

TEST_F(AppearanceTest, ColourThemeIsAFillMaskedByTheFolderShape)
{
    for (bool top : {false, true}) {
        const QImage img = look.getFolderImageWithFolderIdx(1, 18, nullptr, top);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qAlpha(img.pixel(outsidePoint(img))), 0);
        const QColor body = img.pixelColor(bodyPoint(img));
        EXPECT_EQ(body.alpha(), 255);
        expectNear(body, FunctionAppearance::getFolderThemeColor(18), 4, "theme 18 body");
        // One colour across the neutral row.
        QSet<QRgb> row;
        // Covers the middle half of the width, away from the rounded or shaded edges. A plain fill
        // leaves exactly one value in the set.
        for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
            row.insert(img.pixel(x, bodyPoint(img).y()));
        EXPECT_EQ(row.size(), 1);
    }
}

TEST_F(AppearanceTest, PictureThemeIsThePictureWithoutFill)
{
    // Theme 19 also has a colour in the theme table, but the folder picture must not be filled
    // with it. The same row scan as for the colour theme now has to find several values.
    const QImage img = look.getFolderImageWithFolderIdx(1, 19, nullptr, false);
    EXPECT_EQ(qAlpha(img.pixel(outsidePoint(img))), 0);
    QSet<QRgb> row;
    for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
        row.insert(img.pixel(x, bodyPoint(img).y()));
    EXPECT_GT(row.size(), 1);  // a pattern, not a fill
}

TEST_F(AppearanceTest, BoundFoldersTakeTheirCalendarColour)
{
    // Only "cal-1" gives green and any other id gives purple, so the colour tells which id was
    // looked up.
    look.calendarColorLookup = [](const QString& id) {
        return id == QLatin1String("cal-1") ? QColor(10, 200, 30) : QColor(200, 10, 200);
    };
    FolderLook cal;
    cal.idx = 7;
    cal.themeidx = 3;
    cal.type = -3;
    cal.defaultCalendar = QStringLiteral("cal-1");
    QImage img = look.getFolderImageWithFolderData(cal, false);
    expectNear(img.pixelColor(bodyPoint(img)), QColor(10, 200, 30), 4, "calendar folder");

    // The copy still carries "cal-1". With type -4 the reminder list's id has to win over it.
    FolderLook list = cal;
    list.type = -4;
    list.defaultReminderList = QStringLiteral("list-9");
    img = look.getFolderImageWithFolderData(list, false);
    expectNear(img.pixelColor(bodyPoint(img)), QColor(200, 10, 200), 4, "reminder folder");

    FolderLook plain = cal;
    // Type 0 is not bound, so the calendar id left in the copy is ignored and theme 3 decides.
    plain.type = 0;
    img = look.getFolderImageWithFolderData(plain, false);
    expectNear(img.pixelColor(bodyPoint(img)), FunctionAppearance::getFolderThemeColor(3), 4, "plain folder");
}

TEST_F(AppearanceTest, TodayAndAllNotesFoldersIgnoreTheirTheme)
{
    // Folder index -2 is today and 0 is all notes. Theme 5 is passed to both and must have no
    // effect on the colour.
    QImage img = look.getFolderImageWithFolderIdx(-2, 5, nullptr, false);
    expectNear(img.pixelColor(bodyPoint(img)), QColor(218, 55, 55), 4, "today");
    img = look.getFolderImageWithFolderIdx(0, 5, nullptr, false);
    expectNear(img.pixelColor(bodyPoint(img)), QColor(214, 179, 107), 4, "all notes");
}

TEST_F(AppearanceTest, ScreenRotationRules)
{
    using O = Qt::ScreenOrientation;
    const struct {
        int setting;
        bool landscape, portrait;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}, {-1, false, false}};
    // Setting 0 allows both directions, 1 only portrait, 2 only landscape, and other values
    // neither. Upside-down portrait is refused under each setting.
    for (const auto& c : cases) {
        gSettings.OPT_SCREENROTATION = c.setting;
        EXPECT_EQ(FunctionAppearance::getScreenRotation(O::LandscapeOrientation), c.landscape) << c.setting;
        EXPECT_EQ(FunctionAppearance::getScreenRotation(O::InvertedLandscapeOrientation), c.landscape) << c.setting;
        EXPECT_EQ(FunctionAppearance::getScreenRotation(O::PortraitOrientation), c.portrait) << c.setting;
        EXPECT_FALSE(FunctionAppearance::getScreenRotation(O::InvertedPortraitOrientation)) << c.setting;
    }
    // With no orientation reported yet the answer is false. It turns true once portrait is set.
    EXPECT_FALSE(look.getScreenOrientation());
    look.setInterfaceOrientation(Qt::PortraitOrientation);
    EXPECT_TRUE(look.getScreenOrientation());
}

TEST_F(AppearanceTest, ImageSizeAndQualityFollowTheSetting)
{
    const struct {
        int setting;
        int width;
        double quality;
    } cases[] = {{1, 1440, 0.8}, {2, 690, 0.6}, {0, 960, 0.7}, {3, 960, 0.7}};
    // Settings 1 and 2 have their own values, and the rest, here 0 and 3, share the middle size
    // and quality.
    for (const auto& c : cases) {
        gSettings.OPT_IMAGEQUALITY = c.setting;
        EXPECT_EQ(FunctionAppearance::getDefaultImageWidth(), c.width);
        EXPECT_DOUBLE_EQ(FunctionAppearance::getDefaultImageQuality(), c.quality);
    }
}

TEST_F(AppearanceTest, ResizedImageIsWrittenAsJpeg)
{
    TempHome home;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString path = home.file(QStringLiteral("pic.jpg"));
    ASSERT_TRUE(FunctionAppearance::resizeImageForRetina(img, path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // The picture is narrower than each of the default widths and keeps its size, so saving does
    // not enlarge it.
    EXPECT_EQ(reader.size(), QSize(40, 30));
}

TEST_F(AppearanceTest, ResizedImageReportsAFailedWrite)
{
    TempHome home;
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The folder does not exist: the write fails and so must the answer.
    EXPECT_FALSE(FunctionAppearance::resizeImageForRetina(img, home.file(QStringLiteral("missing/pic.jpg"))));
    // A folder in the way of the file.
    EXPECT_FALSE(FunctionAppearance::resizeImageForRetina(img, home.path()));
    EXPECT_FALSE(FunctionAppearance::resizeImageForRetina(QImage(), home.file(QStringLiteral("x.jpg"))));
    // An empty image must not leave a file behind either.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("x.jpg"))));
}

TEST_F(AppearanceTest, TextHeight)
{
    EXPECT_DOUBLE_EQ(FunctionAppearance::getTextHeight(nullptr), 16.0);
    TextViewMetrics view;
    view.font = FunctionAppearance::defaultFontWithSize(16);
    view.frameWidth = 200;
    view.lineFragmentPadding = 5;
    // Top and bottom insets of 8 each give the 16 expected when there is no text.
    view.insets = QMarginsF(0, 8, 0, 8);
    EXPECT_DOUBLE_EQ(FunctionAppearance::getTextHeight(&view), 16.0);  // no text: the insets only
    const QString one = QStringLiteral("one line");
    const QString many = QStringLiteral("a longer text that wraps over several lines at this narrow width");
    const double h1 = FunctionAppearance::getTextHeight(&view, &one);
    const double h3 = FunctionAppearance::getTextHeight(&view, &many);
    EXPECT_GT(h1, 16.0);
    // The factor rules out two lines. If a line is 19 high, h1 is 16 + 19 = 35 and the limit is
    // 63: two lines reach only 54, while three reach 73.
    EXPECT_GT(h3, h1 * 1.8);
    view.text = many;
    // Text passed as an argument comes first. Without it, the view's own text is measured, with
    // the same result.
    EXPECT_DOUBLE_EQ(FunctionAppearance::getTextHeight(&view), h3);  // the view's own text
}

TEST_F(AppearanceTest, KoreaFlag)
{
    // Either the region or the language is enough, in upper or lower case and with "-" or "_"
    // after the language. "kok" is a different language that merely starts with "ko", so comparing
    // the first two letters would be wrong.
    const struct {
        const char* region;
        const char* language;
        bool korea;
    } cases[] = {{"KR", "en-US", true}, {"kr", "en", true}, {"US", "ko", true}, {"US", "KO-kr", true},
                 {"US", "ko_KR", true}, {"US", "en-US", false}, {"DE", "kok", false}, {"", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FunctionAppearance::isKoreaFor(QString::fromLatin1(c.region), QString::fromLatin1(c.language)),
                  c.korea)
            << c.region << " " << c.language;
}

TEST_F(AppearanceTest, DayNames)
{
    EXPECT_EQ(look.getLocalDayNameFromDay(5), QLocale::system().toString(QDate(2012, 1, 5), QStringLiteral("d")));
    // Days count on from January 2012, so 32 runs over into February 1 and gives that day's name.
    // The expected text comes from the system locale, so the test holds on any machine.
    EXPECT_EQ(look.getLocalDayNameFromDay(32), QLocale::system().toString(QDate(2012, 2, 1), QStringLiteral("d")));
}

TEST_F(AppearanceTest, ArcBoxFillsWithRoundedCorners)
{
    QImage img(40, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    FunctionAppearance::drawArcBox(p, QColor(255, 0, 0), QRectF(5, 5, 30, 10));
    // Painting has to be finished before the pixels are read.
    p.end();
    // The middle of the box: 5 + 30 / 2 = 20 across and 5 + 10 / 2 = 10 down.
    EXPECT_EQ(img.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(4, 4)), 0);   // outside
    // The first pixel inside the rectangle. A square corner would be fully opaque here, with alpha
    // 255.
    EXPECT_LT(qAlpha(img.pixel(5, 5)), 200); // the corner is cut
}

} // namespace
