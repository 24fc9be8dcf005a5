/*
 * Replaces the factory's folder and recent entries with the real views and wraps its list entry to
 * tie list and folder panel together.
 */
#include "shell/panel/ShellPanels.h"

#include "shell/main/MainChildren.h"
#include "shell/panel/FolderView.h"
#include "shell/recent/RecentView.h"

void installShellPanels(MainChildFactory& f)
{
    f.folderPanel = [](bool isVertical) { return std::make_unique<FolderView>(isVertical); };
    f.recentPanel = [] { return std::make_unique<RecentView>(); };
    // The add menu offers the kinds of the folder the list shows.
    auto makeList = f.listPanel;
    // The earlier entry was copied into makeList first; calling f.listPanel in here would call
    // this lambda again.
    f.listPanel = [makeList](FolderPanel* folderPanel) {
        std::unique_ptr<NoteListPanel> list = makeList(folderPanel);
        if (auto* fv = dynamic_cast<FolderView*>(folderPanel)) {
            NoteListPanel* l = list.get();
            fv->setCurrentFolderSource([l] { return l->hasCurrentFolder() ? l->currentFolderIdx() : 0; });
        }
        return list;
    };
}
