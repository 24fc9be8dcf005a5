#pragma once
// The folder chooser the editor's folder button opens, met through this
// interface (the settings' folder list gives the real one). It
// answers (1, folder idx) when another folder was chosen, (0, idx) when the
// marked one was.

#include <QRect>

#include <functional>

class Popover;
class QWidget;

class EditorFolderChooser {
public:
    virtual ~EditorFolderChooser() = default;
    // Opens over the editor's window, pointing at anchor (window coordinates),
    // with selectedIdx marked (-1 none). Returns the popover it shows.
    virtual Popover* choose(QWidget* editor, const QRect& anchor, int selectedIdx,
                            std::function<void(int code, int folderIdx)> answer) = 0;
};
