#pragma once
// The note's paper (18 themes) on one page, its font and size on the other.
// Every change answers at once with -1 for the values that did not change;
// the popover has no button and closes on a tap outside.
#include "platform/popover/NavScreen.h"

#include <QList>
#include <QPointer>

class ActivityIndicator;
class DrawnButton;
class GroupedTable;
class QLabel;
class QScrollArea;
#include "toolkit/controls/SegmentControl.h"
struct TableIndex;

class ChangeTheme : public NavScreen {
    Q_OBJECT
public:
    // mode: 0 the theme page, 1 the font page.
    ChangeTheme(int mode, int fontIdx, int fontSize, int bgIdx, QWidget* parent = nullptr);
    ~ChangeTheme() override;

    int setupMode() const { return setupMode_; }
    int bgIdx() const { return bgIdx_; }
    int fontIdx() const { return fontIdx_; }
    int fontSize() const { return fontSize_; }
    bool isBusy() const;

    // The page switch, shown in the bar of the stack the screen is in.
    SegmentControl* segCtrl() const { return segCtrl_; }
    QScrollArea* bgScrollView() const { return bgScrollView_; }
    GroupedTable* fontTableView() const { return fontTableView_; }
    QLabel* fontSizeLabel() const { return fontSizeLabel_; }
    DrawnButton* themeButton(int theme) const { return themeButtons_.value(theme); }

    void showView(int mode);
    void onSelectTheme(int theme);
    void onToSmall();
    void onToLarge();
    void onSetFont(int row);

signals:
    void responseChangeTheme(int theme, int fontIdx, int fontSize, int closeType);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildThemePage();
    void buildFontPage();
    void refreshSizeLabel();
    void sendFont();

    int setupMode_;
    int bgIdx_;
    int fontIdx_;
    int fontSize_;
    QPointer<SegmentControl> segCtrl_;  // moves into the bar once shown
    QScrollArea* bgScrollView_ = nullptr;
    QWidget* fontPage_ = nullptr;
    GroupedTable* fontTableView_ = nullptr;
    QLabel* fontSizeLabel_ = nullptr;
    DrawnButton* btnFontSize1_ = nullptr;
    DrawnButton* btnFontSize2_ = nullptr;
    QList<DrawnButton*> themeButtons_;
    QList<QLabel*> selectMarks_;
    QLabel* progressBg_ = nullptr;
    ActivityIndicator* progressInd_ = nullptr;
};
