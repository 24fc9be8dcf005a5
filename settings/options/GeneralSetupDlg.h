#pragma once
// The general settings: picture size, saving camera photos to the photo
// album (only with a camera), the editor's undo and redo keys, and the six
// desktop backgrounds. Switches store their inverse at once; a background
// shows at once and announces "NOTI_RESET_THEME". Each change is written to
// the settings file at once, and one the file did not take is told.

#include "platform/popover/NavScreen.h"
#include "settings/options/OptionPickers.h"

#include <QList>
#include <QPointer>

class GroupedTable;
class QPushButton;

class GeneralSetupDlg : public NavScreen {
    Q_OBJECT
public:
    explicit GeneralSetupDlg(QWidget* parent = nullptr);

    GroupedTable* table() const { return table_; }
    bool canTakePhoto() const { return canTakePhoto_; }
    void tapRow(int section, int row);
    void setSaveAlbum(bool on);
    void setUndoButtons(bool on);
    // Background button n, 1..6.
    void selectBG(int n);
    const QList<QPushButton*>& backgroundButtons() const { return bgButtons_; }
    void viewWillAppear();
    General_ImageDlg* imageDlg() const { return imageDlg_; }

    static inline const QString kResetThemeNotice = QStringLiteral("NOTI_RESET_THEME");

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void placeBackgrounds();
    // Writes the settings file now (off the UI thread); a write the disk
    // refused is told: the change shows, but the next start would not find it.
    void keep();

    GroupedTable* table_;
    QWidget* bgRow_;
    QList<QPushButton*> bgButtons_;
    QPointer<General_ImageDlg> imageDlg_;
    const bool canTakePhoto_;
};
