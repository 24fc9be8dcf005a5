#pragma once
// How the folder list editor opens a folder's settings screen. The screen is
// built elsewhere; until it is wired in, a placeholder stands for it.
// answer(code): 0 cancelled or unchanged, 1 the folder was deleted there,
// 2 the settings were saved.

#include "store/DBAccess.h"

#include <functional>
#include <memory>

class NavScreen;

class FolderSettingsOpener {
public:
    virtual ~FolderSettingsOpener() = default;
    // folder null: a new folder. initType -1 from the folder list editor.
    virtual NavScreen* makeFolderSettings(const DBAccess::FolderRef& folder, int initType,
                                          std::function<void(int code)> answer) = 0;
};

// A plain screen with the folder's title, Cancel (answers 0) and Save (answers 2).
std::unique_ptr<FolderSettingsOpener> makePlaceholderFolderSettingsOpener();
