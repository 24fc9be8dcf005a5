/*
 * Sets two factory entries to lambdas that build a new adapter per call; nothing is built here.
 */
#include "shell/adapters/InstallListAndEditor.h"

#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"

void installListAndEditor(MainChildFactory& factory)
{
    factory.listPanel = [](FolderPanel*) { return std::make_unique<ListPanelAdapter>(); };
    factory.editor = [] { return std::make_unique<EditorPanelAdapter>(); };
}
