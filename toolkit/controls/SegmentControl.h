#pragma once
// The drawn segmented control: rounded, outlined segments in a tint colour,
// the selected one filled, an optional red count badge above each segment and
// a dashed red outline on a drop-target segment. With canSelectItem false it is
// a row of buttons whose taps flash and leave nothing selected.
// valueChanged() follows every tap that ends inside a segment, with
// selectedSegmentIndex() already set to it.

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

class SegmentControl : public QWidget {
    Q_OBJECT
public:
    SegmentControl(const QStringList& items, double fontSize, QWidget* parent = nullptr);
    SegmentControl(const QStringList& items, double fontSize, const QColor& tintColor, QWidget* parent = nullptr);

    void setSelectedSegmentIndex(int index);  // -1 none; sends no event
    int selectedSegmentIndex() const { return selectedSegmentIndex_; }
    int highlightIdx() const { return highlightIdx_; }
    int itemCount() const { return itemCount_; }
    QStringList titles() const { return arrayTitle_; }

    void setCanSelectItem(bool can) { canSelectItem_ = can; }
    bool canSelectItem() const { return canSelectItem_; }
    void setFontColor(const QColor& color);
    // Replaces the titles; pass as many as before (the segments stay).
    void resetItems(const QStringList& items);
    // Badge values (numbers, or texts read as integers); nullopt removes the band.
    void setBadge(const std::optional<QVariantList>& badges);
    void setOver(int index);  // drop-target outline, -1 none
    int overIdx() const { return overIdx_; }
    // Fades to full (true) or half (false) opacity over 0.25 s, then enables or disables.
    void setEnabledAnimated(bool enabled);
    double alpha() const { return alpha_; }
    // true lays the segments side by side; the only layout there is.
    void setOrientation(bool horizontal);

    QColor tintColor() const { return uiTintColor_; }
    double controlHeight() const { return controlHeight_; }
    double controlPosY() const { return controlPosY_; }
    // The frame of segment i at the current size.
    QRectF segmentRect(int i) const;
    // The button receiving the touches of segment i (tag 100 + i).
    QWidget* segmentButton(int i) const;
    // The badge shape of segment b at the current size; empty when none is drawn.
    QRectF badgeRect(int b) const;

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SegmentButton;
    void overBtn(int index);
    void clickBtn(int index);
    void cancelBtn();
    void layoutSegments();
    double segmentWidth() const;
    int badgeValue(int b) const;

    QStringList arrayTitle_;
    std::optional<QVariantList> arrayBadge_;
    int selectedSegmentIndex_ = 0;
    int highlightIdx_ = -1;
    int itemCount_ = 0;
    double fontSize_;
    double controlHeight_ = 0;
    double controlPosY_ = 0;
    int overIdx_ = -1;
    QColor uiTintColor_;
    QColor uiFontColor_;
    bool canSelectItem_ = true;
    bool horizontal_ = true;
    double alpha_ = 1.0;
    QList<QWidget*> buttons_;
    QVariantAnimation* fade_ = nullptr;
};
