// Every picture name the app's sources ask for has art: an art file under
// resources/images or a drawing of the catalog. Names are read from the
// sources themselves ("name.png" literals outside comments), so a new name
// without art fails here; a name built from a pattern ("note_cell%1.png")
// must have its values listed below.

#include "toolkit/appearance/GlyphArt.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

// Both ends are included and numbers are not zero-padded: ("note_cell", 0, 17) gives the 18 names
// note_cell0 to note_cell17. When from is greater than to, the list is empty.
QStringList numbered(const QString& prefix, int from, int to, const QString& suffix = {})
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i) + suffix;
    return out;
}

// Keeps the order of values. With prefix "diary_f_" and suffix "_s", the value "sad" becomes
// "diary_f_sad_s"; the ".png" is added later, by the test that expands the patterns.
QStringList withEach(const QString& prefix, const QStringList& values, const QString& suffix = {})
{
    QStringList out;
    for (const QString& v : values)
        out << prefix + v + suffix;
    return out;
}

// These words become parts of picture names, both in the pattern table and in the face test below,
// so their spelling has to match the art exactly.
const QStringList kMoods = {QStringLiteral("angry"),   QStringLiteral("boring"), QStringLiteral("calm"),
                            QStringLiteral("confused"), QStringLiteral("excited"), QStringLiteral("gloomy"),
                            QStringLiteral("happy"),   QStringLiteral("sad"),    QStringLiteral("stressed"),
                            QStringLiteral("surprised")};
// Spelled as the picture names spell them: "cloudly" stands for diary_w_cloudly.png and
// diary_w_cloudly_s.png, so correcting a word here would ask for another picture.
const QStringList kWeathers = {QStringLiteral("cloudly"), QStringLiteral("foggy"),   QStringLiteral("pcloudly"),
                               QStringLiteral("rainy"),   QStringLiteral("showers"), QStringLiteral("snowy"),
                               QStringLiteral("sunny"),   QStringLiteral("thunder"), QStringLiteral("windy")};

// The names each pattern in the sources stands for.
std::map<QString, QStringList> patterns()
{
    // A key is the literal as the scan returns it, ".png" included, while the values leave ".png"
    // off. Keys that begin with "_" or "." are the tails of names joined in code, listed with
    // their whole names. The "%1" and "%d" forms of one pattern need separate entries because the
    // lookup is by exact text.
    return {
        {QStringLiteral("%1.png"), numbered({}, 1, GlyphArt::kFolderIconCount)},
        {QStringLiteral("%d.png"), numbered({}, 1, GlyphArt::kFolderIconCount)},
        {QStringLiteral("%1%2.png"), numbered(QStringLiteral("folder"), 19, 26) + numbered(QStringLiteral("main_folder"), 19, 26)},
        {QStringLiteral("_basic.png"), {QStringLiteral("folder_basic"), QStringLiteral("main_folder_basic")}},
        {QStringLiteral("_effect.png"), {QStringLiteral("folder_effect"), QStringLiteral("main_folder_effect")}},
        {QStringLiteral(".png"), {QStringLiteral("list_allnotes_btn_left"), QStringLiteral("list_allnotes_btn_right")}},
        {QStringLiteral("_on.png"), {QStringLiteral("list_allnotes_btn_left_on"), QStringLiteral("list_allnotes_btn_right_on")}},
        {QStringLiteral("note_cell%1.png"), numbered(QStringLiteral("note_cell"), 0, 17)},
        {QStringLiteral("note_cell%d.png"), numbered(QStringLiteral("note_cell"), 0, 17)},
        {QStringLiteral("bg_doc%1.png"), numbered(QStringLiteral("bg_doc"), 0, 17)},
        {QStringLiteral("check_priority_%1.png"), numbered(QStringLiteral("check_priority_"), 0, 5)},
        {QStringLiteral("check_s_priority_%1.png"), numbered(QStringLiteral("check_s_priority_"), 1, 5)},
        {QStringLiteral("diary_f_%1.png"), withEach(QStringLiteral("diary_f_"), kMoods)},
        {QStringLiteral("diary_f_%1_s.png"), withEach(QStringLiteral("diary_f_"), kMoods, QStringLiteral("_s"))},
        {QStringLiteral("diary_w_%1.png"), withEach(QStringLiteral("diary_w_"), kWeathers)},
        {QStringLiteral("diary_w_%1_s.png"), withEach(QStringLiteral("diary_w_"), kWeathers, QStringLiteral("_s"))},
        {QStringLiteral("drawing_shape_%1.png"),
         withEach(QStringLiteral("drawing_shape_"),
                  {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("c1"),
                   QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4"), QStringLiteral("l1"),
                   QStringLiteral("l2"), QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3"),
                   QStringLiteral("b1"), QStringLiteral("b2")})},
    };
}

// The line without its // comment (a // inside a string literal stays).
QString withoutComment(const QString& line)
{
    // The state starts afresh with each call, so a line is judged on its own. For a line holding
    // "a//b.png" in quotes and then // old, the first pair of slashes is kept and the cut comes at
    // the second.
    bool inString = false;
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        // Steps over the escaped character too, so an escaped quote does not flip inString and end
        // the literal early.
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            inString = !inString;
        } else if (!inString && c == QLatin1Char('/') && line.at(i + 1) == QLatin1Char('/')) {
            return line.left(i);
        }
    }
    return line;
}

// Every "....png" literal of the app's sources, with the files naming it.
std::map<QString, QString> namesInSources()
{
    // The whole literal must be made of these characters from quote to quote, so one holding a
    // slash or a hyphen is not collected. The part before ".png" may be empty, which is how a bare
    // ".png" tail gets in.
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_%]*)\\.png\""));
    // Tests name pictures that must not exist, such as no_such_picture.png here, so scanning them
    // would make the art check fail.
    static const QStringList skipped = {QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("fuzz"),
                                        QStringLiteral("cmake"), QStringLiteral("scripts")};
    std::map<QString, QString> names;
    const QString root = QStringLiteral(VQ_SOURCE_DIR);
    // Lists just the directories directly under the root, so whole trees can be left out by name
    // before the recursive walk; sources lying in the root itself are not read.
    QDirIterator top(root, QDir::Dirs | QDir::NoDotAndDotDot);
    while (top.hasNext()) {
        top.next();
        const QString dir = top.fileName();
        if (skipped.contains(dir) || dir.startsWith(QLatin1String("build")) || dir.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(top.filePath(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                auto m = literal.globalMatch(withoutComment(line));
                // A line can hold several names. emplace keeps the first file met for a name and
                // ignores later ones, so the stored path, relative to the root, is one example of
                // use for the failure message.
                while (m.hasNext())
                    names.emplace(m.next().captured(1) + QStringLiteral(".png"), path.mid(root.size() + 1));
            }
        }
    }
    return names;
}

// One pixel that is not fully transparent is enough. A null image has no rows and so counts as
// blank.
bool hasVisiblePixel(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(PictureNamesTest, EveryNameTheSourcesAskForHasArt)
{
    const auto found = namesInSources();
    // With a wrong root the map would be empty and the loops below would pass without checking
    // anything, so the test stops here instead.
    ASSERT_GT(found.size(), 100u) << "the sources were not found under " << VQ_SOURCE_DIR;
    const auto expand = patterns();
    QSet<QString> names;
    for (const auto& [name, file] : found) {
        // These are not complete names: they hold a placeholder or are a tail added to a prefix,
        // and must go through the table.
        if (name.contains(QLatin1Char('%')) || name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1Char('.'))) {
            const auto p = expand.find(name);
            // A missing entry is reported without ending the test, so one run shows all unlisted
            // patterns; the check after it keeps the end iterator from being dereferenced.
            EXPECT_NE(p, expand.end()) << "list the names of the pattern " << name.toStdString() << " (in "
                                       << file.toStdString() << ")";
            if (p != expand.end())
                for (const QString& n : p->second)
                    names.insert(n + QStringLiteral(".png"));
        } else {
            names.insert(name);
        }
    }
    for (const QString& name : names) {
        // Asked separately because a name without art still gives a non-null image, so the null
        // check below would not notice it.
        EXPECT_TRUE(ImageCatalog::hasPicture(name)) << "no art for " << name.toStdString();
        const QImage img = ImageCatalog::image(name);
        EXPECT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_EQ(img.size(), ImageCatalog::pointSize(name)) << name.toStdString();
        EXPECT_TRUE(hasVisiblePixel(img)) << "blank picture " << name.toStdString();
    }
}

TEST(PictureNamesTest, ANameWithoutArtIsDrawnEmptyAndReported)
{
    EXPECT_FALSE(ImageCatalog::hasPicture(QStringLiteral("no_such_picture.png")));
    const QImage img = ImageCatalog::render(QStringLiteral("no_such_picture.png"));
    EXPECT_FALSE(img.isNull());
    EXPECT_FALSE(hasVisiblePixel(img));
}

TEST(PictureNamesTest, FolderIconsAreDistinctGlyphs)
{
    // Maps an icon's pixel bytes to its number, so that a failure can name the earlier icon it
    // repeats.
    QHash<QByteArray, int> seen;
    // A sheet of every icon on a folder colour and on the icon grid's grey.
    QImage sheet(10 * 60, 9 * 120, QImage::Format_RGB32);
    sheet.fill(QColor(230, 230, 230));
    // Declared after the sheet so that, if an ASSERT below returns early, the painter is destroyed
    // before the image it paints on.
    QPainter p(&sheet);
    for (int i = 1; i <= GlyphArt::kFolderIconCount; ++i) {
        const QImage img = ImageCatalog::render(QStringLiteral("%1.png").arg(i));
        ASSERT_TRUE(hasVisiblePixel(img)) << i;
        // This constructor copies the bytes, so the key stays valid after img is gone. Equality is
        // exact: icons differing in a single pixel count as distinct.
        const QByteArray bits(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes()));
        EXPECT_FALSE(seen.contains(bits)) << "icon " << i << " repeats icon " << seen.value(bits);
        seen.insert(bits, i);
        // Ten cells to a row, 60 wide and 120 high, with a margin of 5. Icon 12 has index 11, so
        // column 1 and row 1, at (65, 125); its second copy, on the grey, lies 55 lower at y 180.
        // Nine rows make room for 90 icons, so a larger count needs a taller sheet.
        const QPoint at(((i - 1) % 10) * 60 + 5, ((i - 1) / 10) * 120 + 5);
        p.fillRect(QRect(at, QSize(50, 50)), QColor(60, 130, 227));
        p.drawImage(at, img);
        p.drawImage(at + QPoint(0, 55), img);
    }
    p.end();
    // The temporary folder is used when the variable is not set. The sheet is there to be looked
    // at; no check depends on its being saved.
    const QString dir = qEnvironmentVariable("VQ_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/toolkit");
    QDir().mkpath(dir);
    sheet.save(dir + QStringLiteral("/folder-icons.png"));
    // Numbering starts at 1, and 90 is expected to lie past the last icon, so this line and the
    // next need a look when icons are added.
    EXPECT_FALSE(ImageCatalog::hasPicture(QStringLiteral("0.png")));
    EXPECT_FALSE(ImageCatalog::hasPicture(QStringLiteral("90.png")));
}

// Compares the raw pixels of the full-size faces, as with the folder icons; the "_s" variants are
// not compared here. A blank face ends the test at once, while a shared one is reported and the
// loop goes on.
TEST(PictureNamesTest, EveryMoodHasItsOwnFace)
{
    QSet<QByteArray> seen;
    for (const QString& mood : kMoods) {
        const QImage img = ImageCatalog::render(QStringLiteral("diary_f_%1.png").arg(mood));
        ASSERT_TRUE(hasVisiblePixel(img)) << mood.toStdString();
        const QByteArray bits(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes()));
        EXPECT_FALSE(seen.contains(bits)) << mood.toStdString() << " shares a face";
        seen.insert(bits);
    }
}

} // namespace
