#pragma once
// Tile and photo rows: three tiles to a row. A paper tile shows the title,
// the start of the text and the first picture; a photo tile a white square
// with the picture (or the text) and the title below. The row, not the
// tile, turns touches into taps, selections and drags (TileTouch).

#include "list/rows/RowCommon.h"

#include <array>

namespace TileRow {

inline constexpr int kRowHeight = 172;

// Tile origins in the row; each tile is 130 by 158.
QPointF tileOrigin(int position, bool photo);
inline constexpr double kTileW = 130, kTileH = 158;

// The tile under a touch at row point (x, y): 0 below x 152, 1 below 288,
// 2 below 424, and only above y 154; -1 elsewhere.
int tileAt(QPointF p);
// The 1 by 1 rect a popover for that tile points at, in row coordinates.
QRectF anchorRect(int position, bool photo);
// A done button of a to-do or reminder tile, in tile coordinates; empty for other kinds.
QRectF doneButton(const Data_Note& n);

// Text and title colours by paper.
QColor textColor(int bgidx);
QColor titleColor(int bgidx);

struct TileLook {
    bool highlighted = false;
    bool editing = false;
};

// Draws one paper tile / photo tile with its origin at `at`.
void paintTile(QPainter& p, QPointF at, const Data_Note& n, const TileLook& look);
void paintPhoto(QPainter& p, QPointF at, const Data_Note& n, const TileLook& look);

// The whole row: up to three items, `highlighted` the selected position (-1 none).
void paint(QPainter& p, const QRectF& rect, const std::array<const Data_Note*, 3>& items, bool photo,
           int highlighted, bool editing);

} // namespace TileRow
