#pragma once
// The appearance family of the toolkit object (see toolkit/Function.h): the
// font table, the shared colours, the folder theme colours and folder images,
// image sizes and quality, the orientation rules and text measuring.
// QtGui only: the store and the logic link this family, so widget-dependent
// helpers (label alignment, message bubbles) live in toolkit/controls.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

// What the folder image needs to know of a folder (the store's Data_Folder
// converts to it; the toolkit must not depend on the store).
struct FolderLook {
    int idx = 0;
    int themeidx = 0;
    int type = 0;                    // -3 bound to a device calendar, -4 to a reminder list
    QString defaultCalendar;         // calendar identifier of a type -3 folder
    QString defaultReminderList;     // list identifier of a type -4 folder
};

// The text layout of a text view, as getTextHeight measures it.
struct TextViewMetrics {
    QFont font;
    double frameWidth = 0;
    double lineFragmentPadding = 0;  // per side
    QMarginsF insets;                // text container insets
    QString text;                    // the view's own text
};

class FunctionAppearance {
public:
    FunctionAppearance();
    virtual ~FunctionAppearance();

    // --- Fonts (class operations; size in points, 1 point = 1 pixel) ---
    static QFont defaultFontWithSize(double size);
    static QFont defaultLightFontWithSize(double size);
    static QFont defaultBoldFontWithSize(double size);
    // Reads the installed fonts into the toolkit's process-wide font list and
    // starts the toolkit's drawing threads (large pictures are filled in
    // parallel). Any thread once the application object exists.
    static void warmUpDrawing();

    // --- Font table: an index outside 0..fontCount-1 gives entry 0 ---
    QString getFontNameWithIdx(int idx) const;
    QString getFontTitleWithIdx(int idx) const;
    int getFontCount() const { return fontCount; }
    // The installed font standing in for the table entry, at a size.
    QFont getFontWithIdx(int idx, double size) const;

    // --- Colours, folder themes and drawing ---
    // Theme colour; a theme outside the table gives the default brown.
    static QColor getFolderThemeColor(int theme);
    QImage getFolderImageWithFolderData(const FolderLook& folder, bool isFolderTop) const;
    // Folder picture: a theme colour masked by the base shape for themes below
    // 19, the theme's own picture from 19 on; the gloss drawn over both.
    // folder may be null. Never a null image.
    QImage getFolderImageWithFolderIdx(int folderIdx, int themeIdx, const FolderLook* folder,
                                       bool isFolderTop) const;
    // The filled and stroked box with 3-point corners of the list cells.
    static void drawArcBox(QPainter& painter, const QColor& color, const QRectF& frame);
    static double getSwitchWidth();

    // Colours of device calendars and reminder lists by identifier; set by the
    // store once it has the calendar stores. Without it, bound folders take
    // their theme colour.
    std::function<QColor(const QString& calendarId)> calendarColorLookup;

    // --- Text layout: 16 without a text view ---
    static double getTextHeight(const TextViewMetrics* view, const QString* text = nullptr);

    // --- Images ---
    static int getDefaultImageWidth();      // by OPT_IMAGEQUALITY: 1440, 690 or 960 pixels
    static double getDefaultImageQuality(); // by OPT_IMAGEQUALITY: 0.8, 0.6 or 0.7
    // Writes the image as a JPEG of quality 1.0 at the screen's scale.
    // True only when the file was written completely.
    static bool resizeImageForRetina(const QImage& image, const QString& writePath);

    // --- Dates and orientation ---
    // The day-of-month text of day N (2012-01-N, rolling over past the month).
    QString getLocalDayNameFromDay(int day) const;
    // May the window turn to that orientation under OPT_SCREENROTATION?
    static bool getScreenRotation(Qt::ScreenOrientation orientation);
    // True while the window stands in a portrait orientation.
    bool getScreenOrientation() const;
    // The window's orientation, set by the shell when the window is resized.
    void setInterfaceOrientation(Qt::ScreenOrientation orientation) { interfaceOrientation_ = orientation; }

    // --- Locale flags ---
    static bool isKoreaFor(const QString& regionCode, const QString& firstLanguage);

    // Fields, read-only after construction.
    QStringList fontArray;
    QStringList fontTitleArray;
    int fontCount = 0;

    QColor darkGrayColor;
    QColor grayColor;
    QColor lightGrayColor;
    QColor extraLightGrayColor;
    QColor defaultTintColor;
    QColor defaultTintButtonHighliteColor;
    QColor blackButtonTextColor;
    QColor whiteButtonTextColor;
    QColor redColor;
    QColor blueColor;

    bool isKorea = false;
    bool isRightToLeftWriting = false;
    QImage imgButtonHighlight;  // 10 x 10 of the tint colour: selected menu rows

protected:
    // Construction steps, in the order the toolkit object runs them.
    void initFontTable();
    void initColors();
    void initLocaleFlags();
    void initButtonHighlight();

private:
    Qt::ScreenOrientation interfaceOrientation_ = Qt::LandscapeOrientation;
};
