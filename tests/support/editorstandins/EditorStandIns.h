#pragma once
// Stand-ins for the editor's companions, for tests of the editor alone: a
// plain info panel that shows the kind and keeps the real one's height, and
// a plain list of the store's folders as the folder chooser.

#include "editor/screen/EditorCompanions.h"
#include "editor/toolbar/EditorFolderChooser.h"

class StandInInfoPanel : public QWidget, public InfoPanel {
public:
    explicit StandInInfoPanel(QWidget* parent);
    QWidget* widget() override { return this; }
    int getHeight() const override;
    void resetUI(const Data_Note& note) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Data_Note note_;
};

class StandInFolderChooser : public EditorFolderChooser {
public:
    Popover* choose(QWidget* editor, const QRect& anchor, int selectedIdx,
                    std::function<void(int code, int folderIdx)> answer) override;
};

// The editor's companions with both stand-ins; the rest as the base has them.
class StandInCompanions : public EditorCompanions {
public:
    std::unique_ptr<InfoPanel> makeInfoPanel(QWidget* parent, const Data_Note& note) override;
    std::unique_ptr<InfoPanel> makeInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)> answer) override;
    Popover* chooseFolder(QWidget* editor, const QRect& anchor, int selectedIdx,
                          std::function<void(int code, int folderIdx)> answer) override;
};
