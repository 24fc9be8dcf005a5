/*
 * Supplies the fonts, colours, folder pictures, measurements and orientation answers that the rest
 * of the toolkit asks for. The constructor fills the tables, colours and locale flags once, and
 * the const getters then read them. The static functions need no object and work from their
 * arguments, the saved settings or the platform version. Fonts follow two routes: index 0 and the
 * default fonts go through systemFont, while the other table entries go through FontTable by name.
 * Folder pictures are composed from catalog images and a fill colour that may come from the
 * calendarColorLookup callback.
 */
#include "toolkit/appearance/FunctionAppearance.h"

#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/appearance/FontTable.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cfloat>

namespace {

// The family behind the platform's system font.
const char kSystemFamily[] = "DejaVu Sans";

// Shared by the three default fonts, so that they differ in weight alone.
QFont systemFont(double size, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(kSystemFamily));
    // The family list is searched in order for each glyph, so Korean text still shows when the
    // first family has no glyph for it.
    f.setFamilies({QString::fromLatin1(kSystemFamily), FontTable::koreanFallbackFamily()});
    // Qt rejects a pixel size of zero or less, hence the floor of 1: 13.5 becomes 14, and 0.3
    // rounds to 0 and is raised to 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(weight);
    return f;
}

} // namespace

// Steps 1, 4, 5 and 8 of the toolkit object's construction; the date family
// runs its own steps (time zone, weekday symbols, today, badge notices) in its
// constructor. Neither family reads the other's state while it is built.
FunctionAppearance::FunctionAppearance()
{
    initFontTable();
    initColors();
    initLocaleFlags();
    // Must follow initColors, because it fills the image from defaultTintColor, which is an
    // invalid colour until then.
    initButtonHighlight();
}

FunctionAppearance::~FunctionAppearance() = default;

void FunctionAppearance::initFontTable()
{
    fontArray = FontTable::names();
    fontTitleArray = FontTable::titles();
    // The index checks of the getters use this count, which is taken from the names alone. The
    // titles must therefore keep the same length and order, or an index would pair a name with the
    // wrong title.
    fontCount = int(fontArray.size());
}

void FunctionAppearance::initColors()
{
    darkGrayColor = QColor(90, 90, 90);
    grayColor = QColor(127, 127, 127);
    lightGrayColor = QColor(170, 170, 170);
    extraLightGrayColor = QColor(230, 230, 230);
    defaultTintColor = QColor(255, 170, 0);
    defaultTintButtonHighliteColor = defaultTintColor;
    // Half-transparent copy of the tint, so it must be derived after defaultTintColor has been
    // set.
    defaultTintButtonHighliteColor.setAlphaF(0.5);
    blackButtonTextColor = QColor(63, 63, 63);
    whiteButtonTextColor = QColor(255, 255, 255);
    redColor = QColor(218, 55, 55);
    blueColor = QColor(83, 136, 218);
}

// Either sign is enough: region KR with an English interface counts, and so does a Korean
// interface in region US.
bool FunctionAppearance::isKoreaFor(const QString& regionCode, const QString& firstLanguage)
{
    // Cuts the tag at the first hyphen or underscore, so "ko-KR" and "ko_KR" both leave "ko".
    const QString language = firstLanguage.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return regionCode.compare(QLatin1String("KR"), Qt::CaseInsensitive) == 0
           || language.compare(QLatin1String("KO"), Qt::CaseInsensitive) == 0;
}

void FunctionAppearance::initLocaleFlags()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    // The interface language decides here, not the regional format. The locale name stands in when
    // the system reports no interface languages.
    const QString first = languages.isEmpty() ? system.name() : languages.first();
    isKorea = isKoreaFor(QLocale::territoryToCode(system.territory()), first);
    isRightToLeftWriting = QLocale(first).textDirection() == Qt::RightToLeft;
}

void FunctionAppearance::initButtonHighlight()
{
    imgButtonHighlight = ImageTools::imageBoxWithColor(defaultTintColor, QSize(10, 10));
}

// --- Fonts ---

QFont FunctionAppearance::defaultFontWithSize(double size)
{
    return systemFont(size, QFont::Normal);
}

QFont FunctionAppearance::defaultLightFontWithSize(double size)
{
    // Thin from platform 7 on, light before; both map to the lightest installed weight.
    return systemFont(size, platformVersion >= 7 ? QFont::ExtraLight : QFont::Light);
}

QFont FunctionAppearance::defaultBoldFontWithSize(double size)
{
    // The medium face of the system family; our family's next step up is bold.
    return systemFont(size, QFont::Bold);
}

void FunctionAppearance::warmUpDrawing()
{
    // Only the font list: the toolkit keeps font engines per thread, so faces
    // resolved here would not serve the main thread, and making them holds the
    // font database's lock the main thread needs for its own.
    QFontDatabase::families();
    QImage(256, 256, QImage::Format_ARGB32_Premultiplied).fill(Qt::transparent);
}

QString FunctionAppearance::getFontNameWithIdx(int idx) const
{
    // The valid range ends at fontCount - 1, so with 139 entries both 139 and -1 fall back to
    // entry 0.
    if (idx < 0 || idx >= fontCount)
        idx = 0;
    return fontArray.value(idx);
}

QString FunctionAppearance::getFontTitleWithIdx(int idx) const
{
    if (idx < 0 || idx >= fontCount)
        idx = 0;
    return fontTitleArray.value(idx);
}

QFont FunctionAppearance::getFontWithIdx(int idx, double size) const
{
    if (idx < 0 || idx >= fontCount)
        idx = 0;
    // Entry 0 is the system default and not a family to look up, so it skips FontTable. An index
    // corrected just above lands here too.
    if (idx == 0)
        return defaultFontWithSize(size);
    return FontTable::fontForName(getFontNameWithIdx(idx), size);
}

// --- Colours and folder themes ---

QColor FunctionAppearance::getFolderThemeColor(int theme)
{
    // Themes count from 1 while the array counts from 0: theme 1 reads table[0], the blue (60,
    // 130, 227). The bound of 26 below must change with the number of entries.
    static const QRgb table[] = {
        qRgb(60, 130, 227),  qRgb(144, 107, 218), qRgb(255, 149, 31),  qRgb(212, 151, 46),
        qRgb(87, 106, 185),  qRgb(48, 172, 224),  qRgb(255, 204, 0),   qRgb(133, 205, 35),
        qRgb(169, 107, 57),  qRgb(237, 138, 171), qRgb(212, 66, 66),   qRgb(164, 164, 164),
        qRgb(87, 87, 87),    qRgb(191, 103, 212), qRgb(240, 223, 22),  qRgb(118, 201, 236),
        qRgb(248, 155, 131), qRgb(186, 225, 0),   qRgb(193, 124, 45),  qRgb(0, 0, 0),
        qRgb(184, 179, 177), qRgb(66, 63, 79),    qRgb(146, 0, 0),     qRgb(0, 56, 101),
        qRgb(255, 0, 100),   qRgb(0, 204, 246),
    };
    if (theme >= 1 && theme <= 26)
        return QColor(table[theme - 1]);
    // The same red as redColor, written out because a static function has no object to read it
    // from.
    if (theme == -2)
        return QColor(218, 55, 55);
    return QColor(214, 179, 107);
}

// Passes the whole folder along as well as its two numbers, because the bound-calendar colours
// need its type and identifiers.
QImage FunctionAppearance::getFolderImageWithFolderData(const FolderLook& folder, bool isFolderTop) const
{
    return getFolderImageWithFolderIdx(folder.idx, folder.themeidx, &folder, isFolderTop);
}

QImage FunctionAppearance::getFolderImageWithFolderIdx(int folderIdx, int themeIdx, const FolderLook* folder,
                                                       bool isFolderTop) const
{
    const QString prefix = isFolderTop ? QStringLiteral("folder") : QStringLiteral("main_folder");
    const QImage base = ImageCatalog::image(prefix + QStringLiteral("_basic.png"));
    QImage canvas(base.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    if (themeIdx < 19) {
        QColor fill;
        // These two folder indexes override the folder's own theme: -2 gives red, and 0 is outside
        // the theme table and so gives the default brown.
        if (folderIdx == -2 || folderIdx == 0)
            fill = getFolderThemeColor(folderIdx);
        else if (folder && folder->type == -3 && calendarColorLookup)
            fill = calendarColorLookup(folder->defaultCalendar);
        else if (folder && folder->type == -4 && platformVersion >= 7 && calendarColorLookup)
            fill = calendarColorLookup(folder->defaultReminderList);
        // Reached when no special case applied, and also when the lookup returned an invalid
        // colour for an identifier it could not resolve.
        if (!fill.isValid())
            fill = getFolderThemeColor(themeIdx);
        // Fills the full rectangle first. DestinationIn then keeps the colour only in proportion
        // to the alpha of the base picture, which cuts it to the folder's shape.
        p.fillRect(canvas.rect(), fill);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QPoint(0, 0), base);
    } else {
        // Pictures from theme 19 on carry their own colours, so neither the theme table nor the
        // calendar lookup is used. Theme 19 of a top folder reads "folder19.png".
        p.drawImage(QPoint(0, 0), ImageCatalog::image(QStringLiteral("%1%2.png").arg(prefix).arg(themeIdx)));
    }
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.drawImage(QPoint(0, 0), ImageCatalog::image(prefix + QStringLiteral("_effect.png")));
    p.end();
    return canvas;
}

void FunctionAppearance::drawArcBox(QPainter& painter, const QColor& color, const QRectF& frame)
{
    const double r = 3.0;
    const double x0 = frame.left(), y0 = frame.top(), x1 = frame.right(), y1 = frame.bottom();
    QPainterPath path;
    path.moveTo(x0, frame.center().y());
    // Qt angles run anticlockwise, so each sweep of -90 turns clockwise, and arcTo adds the
    // straight edge leading to its start. A frame under 6 points in width or height would make the
    // corner arcs overlap.
    path.arcTo(QRectF(x0, y0, 2 * r, 2 * r), 180, -90);
    path.lineTo(x1 - r, y0);
    path.arcTo(QRectF(x1 - 2 * r, y0, 2 * r, 2 * r), 90, -90);
    path.lineTo(x1, y1 - r);
    path.arcTo(QRectF(x1 - 2 * r, y1 - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(x0 + r, y1);
    path.arcTo(QRectF(x0, y1 - 2 * r, 2 * r, 2 * r), 270, -90);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the stroke reaches half a point outside the frame.
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

double FunctionAppearance::getSwitchWidth()
{
    return platformVersion >= 7 ? 60.0 : 79.0;
}

// --- Text layout ---

double FunctionAppearance::getTextHeight(const TextViewMetrics* view, const QString* text)
{
    if (!view)
        return 16.0;
    // A null text means the view's own text. A pointer to an empty string is a real answer and
    // gives the insets alone.
    const QString& t = text ? *text : view->text;
    const double insets = view->insets.top() + view->insets.bottom();
    if (t.isEmpty())
        return insets;
    // Padding counts once per side: a 320 wide frame with padding 5 and no side insets leaves 310
    // for the text.
    const double width = view->frameWidth - 2 * view->lineFragmentPadding - view->insets.left()
                         - view->insets.right();
    const QFontMetricsF fm(view->font);
    // The width is kept at 1 or more for very narrow views, and the huge height lets the text wrap
    // without a lower limit.
    const QRectF r = fm.boundingRect(QRectF(0, 0, qMax(1.0, width), double(FLT_MAX)),
                                     Qt::TextWordWrap, t);
    return r.height() + insets;
}

// --- Images ---

int FunctionAppearance::getDefaultImageWidth()
{
    // Unlisted settings take the middle values here and in getDefaultImageQuality, so the two
    // switches must be changed together.
    switch (gSettings.OPT_IMAGEQUALITY) {
    case 1: return 1440;
    case 2: return 690;
    default: return 960;
    }
}

double FunctionAppearance::getDefaultImageQuality()
{
    switch (gSettings.OPT_IMAGEQUALITY) {
    case 1: return 0.8;
    case 2: return 0.6;
    default: return 0.7;
    }
}

bool FunctionAppearance::resizeImageForRetina(const QImage& image, const QString& writePath)
{
    if (image.isNull() || writePath.isEmpty())
        return false;
    const double scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Goes from pixels to points and back to the screen's pixels: a 400 x 300 image at ratio 2 is
    // 200 x 150 points, which a screen of scale 1 stores as 200 x 150 pixels.
    const QSize points = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    QImage redrawn = image.scaled(points * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    redrawn.setDevicePixelRatio(scale);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the image is made opaque first. Encoding into memory means
    // that a failed encode leaves the target file untouched.
    if (!redrawn.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 100) || jpeg.isEmpty())
        return false;
    // A failed or short write is a failure: the caller would otherwise keep a
    // reference to a picture that is not on disk.
    QFile file(writePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(jpeg) == jpeg.size();
    file.close();
    // The error is read after close, because buffered bytes may reach the disk only then and a
    // full disk would show up that late.
    return written && file.error() == QFileDevice::NoError;
}

// --- Dates and orientation ---

QString FunctionAppearance::getLocalDayNameFromDay(int day) const
{
    // January 2012 serves as a plain run of days: day 1 gives 1, day 31 gives 31 and day 32 rolls
    // over to 1 February, giving 1.
    const QDate date = QDate(2012, 1, 1).addDays(day - 1);
    return QLocale::system().toString(date, QStringLiteral("d"));
}

bool FunctionAppearance::getScreenRotation(Qt::ScreenOrientation orientation)
{
    const int setting = gSettings.OPT_SCREENROTATION;
    // An unknown setting refuses every orientation.
    if (setting != 0 && setting != 1 && setting != 2)
        return false;
    switch (orientation) {
    case Qt::LandscapeOrientation:
    case Qt::InvertedLandscapeOrientation:
        // Setting 0 allows both directions, 1 portrait alone and 2 landscape alone. Upside-down
        // portrait falls to the default branch and is refused under each setting.
        return setting == 0 || setting == 2;
    case Qt::PortraitOrientation:
        return setting == 0 || setting == 1;
    default:
        return false;
    }
}

bool FunctionAppearance::getScreenOrientation() const
{
    // Upside-down portrait counts as portrait here, although getScreenRotation does not let the
    // window turn to it.
    return interfaceOrientation_ == Qt::PortraitOrientation
           || interfaceOrientation_ == Qt::InvertedPortraitOrientation;
}
