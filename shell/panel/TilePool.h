#pragma once

#include "shell/panel/FolderPanelRules.h"

#include <QList>

#include <functional>

// The folder panel's tile widgets, kept from one layout to the next: the panel
// lays its tiles out anew on every folder change, and making and deleting a
// widget costs far more than pointing a kept one at another folder. A layout
// takes the kept tiles in the order they were made, so each one lies above the
// ones taken before it, as a tile made at that moment would; new tiles are made
// only once the kept ones run out. Plain bookkeeping, so it is tested without
// widgets; Item is the tile.
template <class Item>
class TilePool {
public:
    using Make = std::function<Item*(const FolderPanelRules::TilePlace&)>;
    // Points a kept tile at a place, as a tile made for it would show it.
    using Repoint = std::function<void(Item*, const FolderPanelRules::TilePlace&)>;

    // A new layout begins: every kept tile is free to take again.
    void restart() { taken_ = 0; }

    // A tile for place: the first free kept one, repointed, or else a new one
    // from make, kept from then on. make never returns null.
    Item* take(const FolderPanelRules::TilePlace& place, const Make& make, const Repoint& repoint)
    {
        if (taken_ < items_.size()) {
            Item* item = items_[taken_++];
            repoint(item, place);
            return item;
        }
        Item* item = make(place);
        items_.append(item);
        taken_ = items_.size();
        return item;
    }

    // The kept tiles the layout has not taken (yet), in the order made.
    QList<Item*> spare() const { return items_.mid(taken_); }

    // Forgets the spare tiles and hands them over (the caller deletes them).
    QList<Item*> dropSpare()
    {
        QList<Item*> spare = items_.mid(taken_);
        items_.resize(taken_);
        return spare;
    }

private:
    QList<Item*> items_;   // in the order made, which is the order they are stacked in
    qsizetype taken_ = 0;
};
