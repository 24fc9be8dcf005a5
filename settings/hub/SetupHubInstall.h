#pragma once
// Puts the settings hub and the guide pages into the main screen's child
// factory (the other entries stay as they are).

struct MainChildFactory;

void installSettingsScreens(MainChildFactory& factory);
