/*
 * Opens the editor's map dialog and hands its result back, and passes folder choosing and info
 * panels on to their own makers. openMap presents the dialog, then attaches a MapAnswer relay that
 * turns the dialog's response into one call of the editor's answer function. dialog_ tracks the
 * open dialog and becomes null when it is destroyed, which allows the next one to open.
 */
#include "shell/adapters/MapCompanions.h"

#include "shell/adapters/FolderChoosers.h"

#include "editor/info/TodoInfoPanel.h"

#include "editor/map/MapDlg.h"
#include "editor/map/MapDlgPresenter.h"
#include "editor/map/GeocodeManager.h"

#include <QObject>

namespace {

// Lives as long as the dialog (its child), so the dialog's delegate never dangles.
class MapAnswer : public QObject, public MapDlgDelegate {
public:
    MapAnswer(QObject* dialog, std::function<void(bool, const QString&)> answer)
        : QObject(dialog), answer_(std::move(answer)) {}
    void Response_MapDlg(int code, const QString& mapInfo) override
    {
        // The function is taken out before it is called, so a second response finds it empty, and
        // it stays alive even if the call destroys this relay. Code 1 passes on (true, mapInfo);
        // any other code gives (false, empty string).
        if (auto a = std::exchange(answer_, {}))
            a(code == 1, code == 1 ? mapInfo : QString());
    }

private:
    std::function<void(bool, const QString&)> answer_;
};

} // namespace

Popover* MapCompanions::openMap(QWidget* editor, const QRect& anchor, const QString& mapInfo,
                                const QString& mapFileName, bool viewOnly,
                                std::function<void(bool, const QString&)> answer)
{
    // This refusal returns null without calling answer, unlike the two failures below, which
    // answer false.
    if (dialog_)
        return nullptr;   // one map dialog at a time
    QWidget* window = editor ? editor->window() : nullptr;
    if (!window) {
        if (answer)
            answer(false, QString());
        return nullptr;
    }
    // The delegate is set once the dialog exists; it is its child.
    MapDlgPresentation p = presentMapDlg(window, anchor, mapInfo, mapFileName, nullptr,
                                         geocoding_ ? geocoding_() : std::unique_ptr<GeocodingService>());
    if (!p.dialog) {
        if (answer)
            answer(false, QString());
        return nullptr;
    }
    // The relay is parented to the dialog, so it needs no delete here.
    auto* relay = new MapAnswer(p.dialog, std::move(answer));
    p.dialog->setDelegate(relay);
    p.dialog->setViewOnly(viewOnly);
    // Stored only after the presentation succeeded, so a failed attempt does not block the next
    // one.
    dialog_ = p.dialog;
    return p.popover;
}

Popover* MapCompanions::chooseFolder(QWidget* editor, const QRect& anchor, int selectedIdx,
                                    std::function<void(int code, int folderIdx)> answer)
{
    // The chooser can be a local: it holds no state, and the answer function moves into the dialog
    // it creates.
    SettingsEditorFolderChooser chooser;
    return chooser.choose(editor, anchor, selectedIdx, std::move(answer));
}

std::unique_ptr<InfoPanel> MapCompanions::makeInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)> answer)
{
    return makeTodoInfoPanel(parent, note, std::move(answer));
}
