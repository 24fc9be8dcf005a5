#pragma once
// Puts the real note list and editor into the main screen's child factory
// (the other entries stay as they are).

struct MainChildFactory;

void installListAndEditor(MainChildFactory& factory);
