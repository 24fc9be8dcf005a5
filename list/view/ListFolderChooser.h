#pragma once
// The folder chooser the move button opens (the folder list editor's own
// screen is built elsewhere): it shows itself as the content of a popover and
// answers once: code 1 and the chosen folder's idx (0: no folder), or 0 when
// closed without a choice.

#include <QWidget>

#include <functional>

class ListFolderChooser {
public:
    virtual ~ListFolderChooser() = default;
    using Answer = std::function<void(int code, int folderIdx)>;
    // A new content widget for the list's popover.
    virtual QWidget* makeChooser(Answer answer) = 0;
};
