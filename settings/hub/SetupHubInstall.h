#pragma once
// Puts the settings hub and the guide pages into the main screen's child
// factory (the other entries stay as they are). The hub opens the screens
// `screens` makes (its unset entries say they come later).

#include "settings/hub/HubScreens.h"

struct MainChildFactory;

void installSettingsScreens(MainChildFactory& factory, HubScreenMakers screens = {});
