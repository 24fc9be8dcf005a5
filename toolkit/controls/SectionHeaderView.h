#pragma once
// The section header of the note list: a title on the left and a detail
// (right-aligned, or after the title in view mode 5), over a bottom line.

#include <QWidget>

class SectionHeaderView : public QWidget {
    Q_OBJECT
public:
    SectionHeaderView(int viewMode, const QString& title, const QString& detail, int extraInfo,
                      const QRect& frame, QWidget* parent = nullptr);

    QString strTitle() const { return strTitle_; }
    QString strDetail() const { return strDetail_; }
    int viewMode() const { return viewMode_; }

    // Where the title and the detail are drawn at the current size; empty when not drawn.
    QRectF titleRect() const;
    QRectF detailRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int viewMode_;
    QString strTitle_;
    QString strDetail_;
};
