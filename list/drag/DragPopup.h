#pragma once
// The hint bubble over the Today tabs while an item is dragged: the item and
// the tab it would go to, or a line saying it cannot be dropped there.

#include "model/Data_Note.h"

#include <QWidget>

class QLabel;

class DragPopup : public QWidget {
    Q_OBJECT
public:
    explicit DragPopup(QWidget* parent = nullptr);

    // Centres the bubble on point for the note over tab (1 today, 2 tomorrow, 3 later).
    void showPopup(const QPointF& point, const Data_Note& note, int tab);
    void hidePopup();
    bool isShowPopup() const { return isShowPopup_; }
    // Whether the bubble offers the drop (else it shows why not).
    static bool offersDrop(const Data_Note& note, int tab);

    QLabel* messageText() const { return messageText_; }
    QLabel* messageText1() const { return messageText1_; }
    QLabel* messageText2() const { return messageText2_; }

    static constexpr int kWidth = 214;
    static constexpr int kHeight = 134;

private:
    QLabel* bgImage_;
    QLabel* arrowImage_;
    QLabel* messageText_;
    QLabel* messageText1_;
    QLabel* messageText2_;
    QLabel* iconImage1_ = nullptr;
    QLabel* iconImage2_ = nullptr;
    bool isShowPopup_ = false;
    int lastHint_ = -1;
};
