#pragma once
// The folder list editor's way to the real folder settings dialog.

#include "settings/folderlist/FolderSettingsOpener.h"

#include <memory>

std::unique_ptr<FolderSettingsOpener> makeFolderSettingsDlgOpener();
