#pragma once
// The two kinds of text object of the note body, one object character
// (U+FFFC) each: checkboxes (a shared checked or unchecked picture) and
// picture cards (a photo, drawing or the map on a white card with a shadow
// and the corner mark of the picture menu). One handler serves every
// document of a body. A card's size is known when its picture is placed (from
// the file's header); its picture is decoded and drawn the first time the card
// is painted, so opening a long note decodes only what comes into view.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

class QTextDocument;

// The card of a picture for a text width W (the view's width less the text
// insets): the card is d = W - 8 wide; the picture keeps its size when it is
// not wider than d, else (and a map always) it is scaled to width d.
struct PictureCard {
    QImage image;     // (d + 8) x (e + 28); null while only measured
    QSizeF bounds;    // d x (e + 20): the place it takes in the text
    bool empty = false;
    int textWidth = 0;   // the W it was measured for

    // file: the full path, empty or unreadable gives the empty card d x 20.
    static PictureCard render(int kind, const QString& file, int textWidth);
    // The bounds alone, from the file's header (an empty card is complete).
    static PictureCard measure(int kind, const QString& file, int textWidth);
    bool isRendered() const { return !image.isNull(); }
    // The picture's drawn size and the card's inner height for a picture size.
    static QSizeF pictureSize(int kind, const QSize& picture, int cardWidth);
};

// The checkbox's place in a line: H = 1.6 x the line height, the picture's
// width-to-height ratio, lowered below the baseline by (H - point size) / 1.6.
struct CheckboxGeometry {
    double height = 0;
    double width = 0;
    double lowering = 0;
    static CheckboxGeometry of(double lineHeight, double pointSize, double ratio);
};

class BodyObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    enum Type { CheckboxType = QTextFormat::UserObject + 11, PictureType = QTextFormat::UserObject + 12 };
    enum Property {
        CheckedProperty = QTextFormat::UserProperty + 11,
        FileNameProperty,   // the picture's file name
        KindProperty,       // 1 photo, 2 map, 3 drawing
        ColumnProperty,     // the column a loaded picture came from (0 when inserted)
        CardProperty,       // the card's id in this handler
        ViewBreakProperty,  // a line separator the view adds before a picture (never in the text)
    };

    explicit BodyObjects(QObject* parent = nullptr);

    // Lets the document's layout draw both kinds of object. The cards of the
    // document served before are dropped: one note's pictures are held at a time.
    void install(QTextDocument* doc);

    // Font of the note: line height and point size size the checkboxes.
    void setFontMetrics(double lineHeight, double pointSize);
    CheckboxGeometry checkboxGeometry() const;
    // The text width W that cards are rendered for.
    void setTextWidth(int width) { textWidth_ = width; }
    int textWidth() const { return textWidth_; }

    QTextCharFormat checkboxFormat(bool checked) const;
    // Measures the card of the picture now; it is rendered when first drawn.
    QTextCharFormat pictureFormat(int kind, const QString& fileName, int column);
    // Measures the card again (the file changed); keeps its id.
    void rerender(const QTextFormat& format);

    static bool isCheckbox(const QTextFormat& f) { return f.objectType() == CheckboxType; }
    static bool isPicture(const QTextFormat& f) { return f.objectType() == PictureType; }
    static bool isChecked(const QTextFormat& f) { return f.boolProperty(CheckedProperty); }
    static QString fileName(const QTextFormat& f) { return f.stringProperty(FileNameProperty); }
    static int kind(const QTextFormat& f) { return f.intProperty(KindProperty); }
    const PictureCard* card(const QTextFormat& f) const;
    // The card, rendered now if it was only measured.
    const PictureCard* renderedCard(const QTextFormat& f);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    QImage checkOn_, checkOff_;
    double lineHeight_ = 19;
    double pointSize_ = 16;
    int textWidth_ = 728;
    int nextCard_ = 1;
    QHash<int, PictureCard> cards_;
};
