// The paper picker of the running app's editor: the paper a note gets is
// the swatch clicked, and the settings menu's Theme row shows that paper.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/popovers/ChangeTheme.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/popover/Popover.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLabel>
#include <QTest>

namespace {

// Opens the first listed note in the running app, then puts five papers on it in turn through the
// picker. The colour sampled from a swatch before its click is the reference for two later
// samples: the page's left margin and the thumbnail in the settings menu. The picker and the menu
// are both reached through editor()->popover(), so each is dismissed and waited out before the
// next step.
class ThemePicker : public AppFixture {
protected:
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    TextEditor* editor() const
    {
        // The cast checks no type, so the main view's editor must really be an EditorPanelAdapter;
        // only a null one is caught.
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        return e ? e->editor() : nullptr;
    }
    void openFirstNote()
    {
        ASSERT_EVENTUALLY(!list()->noteArray().isEmpty());
        list()->responseClickNote(list()->noteArray().first().idx());
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && main()->isShowTextView());
        QCoreApplication::processEvents();
    }
    // The paper as drawn: the page's left margin, beside the text.
    QColor paperShown() const { return editor()->grab().toImage().pixelColor(16, 300); }
    // The paper of a swatch: inside its frame, off its ruled lines.
    static QColor swatchPaper(DrawnButton* b)
    {
        const QImage img = b->grab().toImage();
        // Multiplying before dividing keeps the integer arithmetic from giving 0, and the row
        // scales with the grabbed image: 119 pixels high gives row 20, 238 gives row 40.
        return img.pixelColor(img.width() / 2, img.height() * 20 / 119);
    }
};

bool near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 3, so 200 matches 203 but not 204; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
           && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

TEST_F(ThemePicker, ThePaperAppliedIsTheSwatchClickedAndTheThemeRowShowsIt)
{
    openFirstNote();
    // Neighbouring values differ, so from the second round on a click that changes nothing fails
    // the bgidx check.
    for (int theme : {1, 2, 13, 9, 0}) {
        SCOPED_TRACE(theme);
        editor()->OnChangeTheme(0);
        ASSERT_EVENTUALLY(editor()->popover() && editor()->popover()->findChild<ChangeTheme*>());
        ChangeTheme* picker = editor()->popover()->findChild<ChangeTheme*>();
        if (theme == 1)
            shot(QStringLiteral("theme-picker"));
        DrawnButton* swatch = picker->themeButton(theme);
        ASSERT_TRUE(swatch);
        const QColor wanted = swatchPaper(swatch);
        swatch->click();
        EXPECT_EQ(editor()->memoData()->bgidx(), theme);
        editor()->popover()->dismiss();
        ASSERT_EVENTUALLY(!editor()->popover() || !editor()->popover()->isVisible());
        EXPECT_TRUE(near(paperShown(), wanted)) << paperShown().name().toStdString() << " for the swatch "
                                                << wanted.name().toStdString();
        // The settings menu's Theme row shows the same paper.
        editor()->OnSetting();
        ASSERT_EVENTUALLY(editor()->popover() && editor()->popover()->findChild<NoteSettingMenuCtrl*>());
        // Stays null unless a label 50 wide carries a pixmap; if several do, the last one found is
        // used.
        QLabel* thumb = nullptr;
        for (QLabel* l : editor()->popover()->findChild<NoteSettingMenuCtrl*>()->findChildren<QLabel*>())
            if (!l->pixmap().isNull() && l->width() == 50)
                thumb = l;
        ASSERT_TRUE(thumb);
        const QImage t = thumb->pixmap().toImage();
        EXPECT_TRUE(near(t.pixelColor(t.width() / 2, t.height() * 20 / 119), wanted));
        editor()->popover()->dismiss();
        ASSERT_EVENTUALLY(!editor()->popover() || !editor()->popover()->isVisible());
    }
}
