/*
 * Turns the points of a drag into steps for the panel to carry out. The Machine keeps the current
 * target in kind_ and highlighted_ between reports, so a tile highlight is changed once, not on
 * each move, and a drop acts on the target of the last move rather than on the drop point. A miss,
 * a drop and a cancel all go through end, which clears the target.
 */
#include "shell/panel/PanelDropRules.h"

namespace PanelDrop {

QPointF shifted(double x, double y) { return QPointF(x + 680, y - 140); }

bool inAllNotesZone(const QPointF& p) { return p.x() > 7 && p.x() < 352 && p.y() > -31 && p.y() < 10; }

bool hitsTile(const QRectF& t, const QPointF& p, double contentOffsetY)
{
    // With the content scrolled by 440, a point at y 50 is tested as 490.
    const double y = p.y() + contentOffsetY;
    return p.x() > t.x() && p.x() < t.x() + t.width() + 75 && y > t.y() + 14 && y < t.y() + t.height() - 12;
}

void Machine::end(Step& s)
{
    s.hideBar = true;
    // A tile about to play its drop animation is not told to lose its highlight as well.
    if (highlighted_ >= 0 && s.unhighlightTile < 0 && s.animateTile != highlighted_)
        s.unhighlightTile = highlighted_;
    highlighted_ = -1;
    kind_ = Kind::None;
}

Step Machine::report(int phase, double x, double y, int noteFolder, const QList<Tile>& tiles, double contentOffsetY)
{
    return reportAt(phase, shifted(x, y), noteFolder, tiles, contentOffsetY);
}

Step Machine::reportAt(int phase, const QPointF& p, int noteFolder, const QList<Tile>& tiles, double contentOffsetY)
{
    Step s;
    if (phase == 0) {
        if (inAllNotesZone(p)) {
            s.answer = true;
            if (kind_ == Kind::AllNotes)
                return s;
            if (highlighted_ >= 0)
                s.unhighlightTile = highlighted_;
            highlighted_ = -1;
            s.showBar = true;
            kind_ = Kind::AllNotes;
            return s;
        }
        s.hideBar = true;
        for (const Tile& t : tiles) {
            // The margin right of a tile can reach into its neighbour, so the order of the list
            // decides: the first hit wins.
            if (!hitsTile(t.frame, p, contentOffsetY))
                continue;
            kind_ = Kind::Tile;
            if (highlighted_ != t.folderIdx) {
                if (highlighted_ >= 0)
                    s.unhighlightTile = highlighted_;
                highlighted_ = t.folderIdx;
                s.highlightTile = t.folderIdx;
            }
            s.answer = true;
            return s;
        }
        end(s);
        return s;
    }
    if (phase == 1) {
        if (kind_ == Kind::Tile && highlighted_ >= 0) {
            // A drop on the note's own folder is answered but moves nothing.
            if (highlighted_ != noteFolder) {
                s.moveToFolder = highlighted_;
                s.animateTile = highlighted_;
            }
            s.answer = true;
        } else if (kind_ == Kind::AllNotes) {
            if (noteFolder != 0) {
                s.moveToFolder = 0;
                s.animateBar = true;
            }
            s.answer = true;
        }
        end(s);
        if (s.animateBar)
            s.hideBar = false;   // the bar fades out instead
        return s;
    }
    end(s);
    return s;
}

} // namespace PanelDrop
