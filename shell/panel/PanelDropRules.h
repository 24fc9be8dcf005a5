#pragma once
// The folder panel as a drop target while a note is dragged out of the list:
// the all-notes zone, the tile hit with its margins, and the one drop target
// at a time (none, the all-notes bar, or a tile). Plain state; FolderView
// turns its steps into highlights and moves.

#include <QList>
#include <QPointF>
#include <QRectF>

namespace PanelDrop {

// The list's point in the panel's test coordinates.
QPointF shifted(double x, double y);
// Open bounds: 7 < x < 352 and -31 < y < 10.
bool inAllNotesZone(const QPointF& p);
// A tile (frame in the page content) is hit when x > its x and x < its right
// + 75, and y > its top + 14 and y < its bottom - 12; y is moved by the page
// area's content offset first.
bool hitsTile(const QRectF& tile, const QPointF& p, double contentOffsetY);

enum class Kind { None = -1, AllNotes = 0, Tile = 1 };

struct Step {
    bool answer = false;
    bool showBar = false;          // the all-notes highlight at alpha 1
    bool hideBar = false;          // at alpha 0
    int unhighlightTile = -1;      // folder idx whose tile loses its highlight (state 0)
    int highlightTile = -1;        // folder idx whose tile gets it (state 1)
    int moveToFolder = -1;         // move the note into this folder (0: out of its folder)
    int animateTile = -1;          // the tile that plays its drop animation (state 2)
    bool animateBar = false;       // the all-notes highlight fades out (dropAni)
};

struct Tile {
    int folderIdx = 0;
    QRectF frame;
};

class Machine {
public:
    // phase 0 moving, 1 dropped, anything else left or cancelled.
    // tiles in panel order; noteFolder the dragged note's folder.
    Step report(int phase, double x, double y, int noteFolder, const QList<Tile>& tiles, double contentOffsetY);
    // The same for a point already in the test coordinates (the page area's).
    Step reportAt(int phase, const QPointF& p, int noteFolder, const QList<Tile>& tiles, double contentOffsetY);

    Kind kind() const { return kind_; }
    int highlighted() const { return highlighted_; }

private:
    void end(Step& s);

    Kind kind_ = Kind::None;
    int highlighted_ = -1;   // folder idx of the highlighted tile
};

} // namespace PanelDrop
