#pragma once
// The one small choice menu of the screens, built from a menu type number:
// sort orders (0, 3, 4, 5), view modes (1), attachments (2, 7), note kinds
// (11, 15, 16, 17, 18), to-do dates and statuses (12) and drawing shapes (14).
// It marks the preselected row and answers each tap with the menu type and the
// 0-based row (the sort menus' order control answers 5 and 6, the shape menu
// the shape 0..13). The caller shows it (usually in a Popover) and closes it.

#include <QWidget>

#include <array>

class DrawnButton;
class SegmentControl;

class PopupMenuCtrlDelegate {
public:
    virtual ~PopupMenuCtrlDelegate() = default;
    virtual void Response_PopupMenuCtrl(int menuType, int buttonIdx) = 0;
};

class PopupMenuCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOrderControlTag = 1000;

    PopupMenuCtrl(int menuType, int preSelected, int extraInfo, QWidget* parent = nullptr);

    void setDelegate(PopupMenuCtrlDelegate* delegate) { delegate_ = delegate; }
    int menuType() const { return menuType_; }
    int selectedIdx() const { return selectedIdx_; }
    // The localised title of the menu (empty for the shape menu and empty menus).
    QString title() const { return title_; }
    // The popover content size of the menu.
    QSize contentSize() const { return contentSize_; }
    QSize sizeHint() const override { return contentSize_; }

    // Row i (0-based) of btn1..btn7, or null.
    DrawnButton* button(int i) const;
    int buttonCount() const;
    // The order control of the sort menus (tag 1000), or null.
    SegmentControl* orderControl() const { return order_; }
    // The shape buttons of the shape menu by tag 1..14, or null.
    DrawnButton* shapeButton(int tag) const;

    // A tap on a row button: answers its index among the rows, -1 for any other.
    void OnMenuClick(QObject* sender);
    // A tap on a shape button: answers its tag minus 1.
    void OnMenuClick2(DrawnButton* sender);
    // The order control changed: segment 0 answers 5, segment 1 answers 6.
    void segmentAction(SegmentControl* control);

signals:
    void answered(int menuType, int buttonIdx);

private:
    enum class RowStyle { List, Tile, TypeTile };
    DrawnButton* makeRow(RowStyle style, const QString& textKey, const QString& imgName, double fontSize,
                         const QRect& frame);
    void buildSortMenu(int preSelected, int extraInfo);
    void buildListMenu(const QStringList& keys, const QStringList& images, int rowSelected);
    void buildViewMenu(int preSelected);
    void buildAttachMenu(bool withCamera);
    void buildKindMenu(int preSelected, int extraInfo);
    void buildTodoMenu();
    void buildShapeMenu();
    void answer(int idx);

    PopupMenuCtrlDelegate* delegate_ = nullptr;
    int menuType_;
    int selectedIdx_;
    QString title_;
    QSize contentSize_;
    std::array<DrawnButton*, 7> rows_{};
    std::array<DrawnButton*, 14> shapes_{};
    SegmentControl* order_ = nullptr;
};
