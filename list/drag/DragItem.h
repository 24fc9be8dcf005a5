#pragma once
// The small picture of a dragged item that follows the pointer: the card
// background, the kind icon and the title. It takes no input. Drawn at its
// full 118 x 66 points and scaled with its frame when it shrinks over a target.

#include "model/Data_Note.h"

#include <QImage>
#include <QWidget>

class DragItem : public QWidget {
    Q_OBJECT
public:
    DragItem(const QRect& frame, const Data_Note& note, QWidget* parent);

    int noteType() const { return noteType_; }
    QString labelTitle() const { return labelTitle_; }
    // The kind icon's picture name for an item.
    static QString iconName(const Data_Note& note);

    // The centre goes to p: the pointer holds the card by its middle, where
    // it pressed the row.
    void moveDragItemView(const QPointF& p);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage bgImage_;
    QImage iconImage_;
    QString labelTitle_;
    int noteType_ = 0;
};
