#pragma once
// Plugs the shell's real panels (folder panel, recent list, dashboard) into
// the main screen's factory, leaving the other entries as they are.

struct MainChildFactory;

void installShellPanels(MainChildFactory& factory);
