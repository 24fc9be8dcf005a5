#pragma once
// What the Drive import and export screens share: the rows (the list
// picture, a title over a detail line, a check mark when ticked), the bar
// below the list with its text, action button and sort button, and the
// progress overlay applied from its state.

#include "sync/oneway/OneWayOverlay.h"

#include <QString>

class DrawnButton;
class QLabel;
class QListWidget;
class QWidget;
class ProgressView;

namespace DriveListParts {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 576;
inline constexpr int kListHeight = 476;
inline constexpr int kBarHeight = 100;
inline constexpr int kTickedRole = 0x0100 + 1;   // Qt::UserRole + 1
inline constexpr int kDetailRole = 0x0100 + 2;

struct Bar {
    QWidget* bar = nullptr;
    QLabel* info = nullptr;
    DrawnButton* action = nullptr;
    DrawnButton* sort = nullptr;
};

QListWidget* makeList(QWidget* parent);
Bar makeBar(QWidget* parent, const QString& infoKey, const QString& actionKey);
void setSortImage(DrawnButton* sort, const QString& imageName);
// Applies an overlay state; the bar is left as it was when the state has none.
void apply(ProgressView* progress, const OneWayOverlayState& state);

} // namespace DriveListParts
