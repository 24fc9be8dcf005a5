#pragma once
// The grouped table of the option and settings screens: sections with header
// and footer texts, rows with a picture, a title, a detail text and an
// accessory (disclosure, check mark, switch or button), each row with its own
// height. Rows are plain values (TableRow); the owner keeps its data, sets the
// rows (setSections / setRow) and reacts to the signals.
//
// Tapping a selectable row highlights it, emits rowTapped() and takes the
// highlight off 0.1 s later. A tap on a switch flips it and emits
// switchToggled(); a tap on a button accessory emits accessoryButtonTapped().
//
// Editing (setEditing): deletable rows show a red minus; tapping it shows a
// Delete button on the row, and tapping that emits deleteRequested(). The
// owner removes the row from its data and then calls removeRow() (or leaves it
// when it refuses). Movable rows show a grip; dragging it moves the row within
// its section, the table reorders its own rows and emits rowMoved() for the
// owner to do the same.
//
// Handlers may replace the rows or delete the table from inside any signal.
// 1 point = 1 pixel.

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include <functional>
#include <optional>

struct TableIndex {
    int section = -1;
    int row = -1;
    bool isValid() const { return section >= 0 && row >= 0; }
    friend bool operator==(const TableIndex& a, const TableIndex& b)
    {
        return a.section == b.section && a.row == b.row;
    }
    friend bool operator!=(const TableIndex& a, const TableIndex& b) { return !(a == b); }
};
Q_DECLARE_METATYPE(TableIndex)

struct TableRow {
    enum class Accessory { None, Disclosure, Check, Switch, Button };
    // Value: the detail on the right of the title; Subtitle: the detail under it.
    enum class Style { Value, Subtitle };

    Style style = Style::Value;
    QImage picture;                 // drawn at the left, at most 29 x 29
    QString title;
    QString detail;
    std::optional<QFont> titleFont;   // 16-point regular unless set
    std::optional<QFont> detailFont;  // 15 points (Value) or 12 points (Subtitle) unless set
    std::optional<QColor> titleColor;
    std::optional<QColor> detailColor;
    Qt::Alignment titleAlignment = Qt::AlignLeft;  // AlignHCenter for button-like rows
    bool shrinkTitleToFit = false;
    int detailLines = 1;            // Subtitle rows: lines the detail may take
    Accessory accessory = Accessory::None;
    bool switchOn = false;
    bool accessoryEnabled = true;   // false: the switch is dimmed and ignores taps
    QString buttonTitle;            // Accessory::Button
    // Accessory::Button: the button's width; 0 fits its title. A title wider
    // than a set width is drawn smaller, down to 60 % of its size.
    int buttonWidth = 0;
    int height = 44;
    bool selectable = true;
    bool deletable = false;         // in editing mode
    QString deleteTitle;            // the confirming button's text; "Delete" when empty
    bool movable = false;           // in editing mode
    bool accessoryWhileEditing = false;   // a Button accessory that stays in editing mode
    // When set, draws the row's content (in place of picture, title and detail)
    // into the given rectangle: from the row's left edge (after the delete
    // control in editing mode) to the accessory.
    std::function<void(QPainter&, const QRect&)> paintContent;
    QVariant tag;                   // the owner's own key
};

struct TableSection {
    QString header;
    QString footer;
    QList<TableRow> rows;
};

class QPainter;

class GroupedTable : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GroupedTable(QWidget* parent = nullptr);

    void setSections(const QList<TableSection>& sections);
    const QList<TableSection>& sections() const { return sections_; }
    int sectionCount() const { return int(sections_.size()); }
    int rowCount(int section) const;
    // The row at index; a default row for an invalid index.
    TableRow row(const TableIndex& index) const;
    void setRow(const TableIndex& index, const TableRow& row);
    void removeRow(const TableIndex& index);
    // Moves a row within its section (to.section must equal from.section).
    bool moveRow(const TableIndex& from, const TableIndex& to);

    void setEditing(bool editing);
    bool isEditing() const { return editing_; }
    // The row showing its Delete button in editing mode; invalid when none.
    TableIndex deleteConfirmIndex() const { return confirm_; }

    // The highlighted row (from a tap until 0.1 s later); invalid when none.
    TableIndex selectedIndex() const { return selected_; }
    void setDeselectDelayMs(int ms) { deselectMs_ = ms; }

    void setScrollEnabled(bool enabled);
    // The table's background; Qt::transparent lets the parent show through.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }
    void setTintColor(const QColor& color) { tint_ = color; viewport()->update(); }

    // Geometry in viewport coordinates (after scrolling).
    QRect rowRect(const TableIndex& index) const;
    QRect switchRect(const TableIndex& index) const;
    QRect accessoryButtonRect(const TableIndex& index) const;
    QRect deleteControlRect(const TableIndex& index) const;  // the red minus
    QRect deleteButtonRect(const TableIndex& index) const;   // the confirming button
    QRect moveGripRect(const TableIndex& index) const;
    TableIndex indexAt(const QPoint& viewportPoint) const;
    int contentHeight() const;

    static constexpr int kSideMargin = 15;
    static constexpr int kPictureSize = 29;
    static constexpr int kFirstHeaderSpace = 35;  // above a first section without a header text
    static constexpr int kHeaderSpace = 17;       // above a later section without a header text
    static constexpr int kHeaderTextSpace = 45;   // above a section with a header text
    static constexpr int kFooterSpace = 18;

signals:
    void rowTapped(TableIndex index);
    void switchToggled(TableIndex index, bool on);
    void accessoryButtonTapped(TableIndex index);
    void deleteRequested(TableIndex index);
    void rowMoved(TableIndex from, TableIndex to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Layout {
        QList<int> headerTop;          // per section
        QList<QList<int>> rowTop;      // per section, per row (content coordinates)
        QList<int> footerTop;
        int height = 0;
    };
    void relayout();
    void paintRow(QPainter& p, const TableIndex& index, const QRect& rect, bool floating);
    int footerHeight(int section) const;
    int offsetY() const;
    void tap(const TableIndex& index, const QPoint& pos);
    TableIndex dropTarget() const;

    QList<TableSection> sections_;
    Layout layout_;
    bool editing_ = false;
    bool scrollEnabled_ = true;
    TableIndex selected_;
    TableIndex pressed_;
    TableIndex confirm_;
    TableIndex dragging_;
    QPoint pressPos_;
    int dragY_ = 0;
    int deselectMs_ = 100;
    quint64 tapSerial_ = 0;
    QColor background_{239, 239, 244};
    QColor tint_{255, 170, 0};
};
