#pragma once
// How the folder list editor opens a folder's settings screen (tests give fakes).
// answer(code): 0 cancelled or unchanged, 1 the folder was deleted there
// (the settings screen has already closed itself), 2 the settings were saved.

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
