#pragma once
// Plugs the shell's real panels (folder panel, recent list) into the main
// screen's factory, leaving the other entries as they are (the dashboard
// comes with its pads from the overlays).

struct MainChildFactory;

void installShellPanels(MainChildFactory& factory);
