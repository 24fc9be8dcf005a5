#pragma once

#include "shell/panel/FolderPanelRules.h"

#include <QList>

#include <functional>
#include <utility>

// The folder panel's tiles, made in two steps: before the panel's first frame
// only the tiles of the page it shows, since the others are out of sight until
// the user turns the page; the rest right after that frame, or when first asked
// for. Plain bookkeeping, so it is tested without widgets; Item is the tile.
template <class Item>
class DeferredTiles {
public:
    using Make = std::function<Item*(const FolderPanelRules::TilePlace&)>;

    // Takes a new layout (the old tiles are the caller's, to re-use or
    // delete) and makes the tiles the first frame shows: every tile once that
    // frame is drawn.
    void reset(const QList<FolderPanelRules::TilePlace>& places, bool firstFrameDrawn, int shownPage, const Make& make)
    {
        slots_.clear();
        for (const FolderPanelRules::TilePlace& p : places)
            slots_.append({p, nullptr});
        for (Slot& s : slots_)
            if (firstFrameDrawn || s.place.page == shownPage)
                s.item = make(s.place);
    }

    // Makes every tile not made yet, in layout order; true when any was.
    bool makeRest(const Make& make)
    {
        bool made = false;
        for (Slot& s : slots_) {
            if (!s.item) {
                s.item = make(s.place);
                made = true;
            }
        }
        return made;
    }

    // The tiles made so far, in layout order.
    QList<Item*> made() const
    {
        QList<Item*> items;
        for (const Slot& s : slots_)
            if (s.item)
                items.append(s.item);
        return items;
    }

    // Every tile of the layout is made.
    bool allMade() const
    {
        for (const Slot& s : slots_)
            if (!s.item)
                return false;
        return true;
    }

    // In the layout but not made yet.
    bool isWaiting(int folderIdx) const
    {
        for (const Slot& s : slots_)
            if (s.place.folderIdx == folderIdx && !s.item)
                return true;
        return false;
    }

private:
    struct Slot {
        FolderPanelRules::TilePlace place;
        Item* item = nullptr;
    };
    QList<Slot> slots_;
};
