#pragma once
// The editor's companions with the map dialog: it opens in a popover at the
// attach button and its answer goes back to the editor. A geocoding factory
// can be given (tests use fakes); by default the dialog makes its own.

#include "editor/map/MapDlg.h"
#include "editor/screen/EditorCompanions.h"

#include <QPointer>

#include <functional>
#include <memory>


class MapCompanions : public EditorCompanions {
public:
    using GeocodingFactory = std::function<std::unique_ptr<GeocodingService>()>;
    explicit MapCompanions(GeocodingFactory geocoding = {}) : geocoding_(std::move(geocoding)) {}

    // The info panel of to-dos, anniversaries and diary entries.
    std::unique_ptr<InfoPanel> makeInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)> answer) override;
    using EditorCompanions::makeInfoPanel;

    Popover* openMap(QWidget* editor, const QRect& anchor, const QString& mapInfo, const QString& mapFileName,
                     bool viewOnly, std::function<void(bool saved, const QString& mapInfo)> answer) override;

    // The folder list editor's chooser.
    Popover* chooseFolder(QWidget* editor, const QRect& anchor, int selectedIdx,
                          std::function<void(int code, int folderIdx)> answer) override;

    // The dialog shown, null when none (tests drive it).
    MapDlg* dialog() const { return dialog_; }

private:
    GeocodingFactory geocoding_;
    QPointer<MapDlg> dialog_;
};
