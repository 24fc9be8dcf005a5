/*
 * Puts the two settings pages, the segment strip and the bar buttons on one screen and turns what
 * the user does into calls on the model. build() creates the pages over the model's own parts, and
 * evaluate() then runs on every show to bring the model and the visible rows into step. Done and
 * delete go through the model's asynchronous writes. While writesPending() is above 0, Done,
 * Cancel and delete are dropped, so one write is answered before the next begins. Outcomes reach
 * the owner through answer(), which needs setDelegate() to have been called first.
 */
#include "settings/folders/FolderSettingDlg.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/folders/FolderSettingsView_Calendar.h"
#include "settings/folders/ScreenStyle.h"
#include "settings/passcode/PasscodeView.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/SegmentControl.h"

#include <QLocale>
#include <QPropertyAnimation>
#include <QResizeEvent>

using namespace FolderSettings;

namespace {

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

QString country() { return QLocale::territoryToCode(QLocale().territory()); }

} // namespace

FolderSettingDlg::FolderSettingDlg(const Data_Folder& folder, int initType, QWidget* parent)
    : FolderSettingDlg(FolderSettingModel::forFolder(folder, initType, DeviceCalendars::current(), country()), parent)
{
    setTitle(L("21_04"));
}

// Uses the private constructor directly, so the model starts as a new folder. isFirst_ makes the
// first showEvent() put the cursor in the title field.
FolderSettingDlg* FolderSettingDlg::initNew(QWidget* parent)
{
    auto* dlg = new FolderSettingDlg(FolderSettingModel::forNewFolder(DeviceCalendars::current(), country()), parent);
    dlg->setTitle(L("21_06"));
    dlg->isFirst_ = true;
    return dlg;
}

// The model must be in model_ before build() runs, because build() asks it which pages exist and
// hands its parts to the views.
FolderSettingDlg::FolderSettingDlg(std::unique_ptr<FolderSettingModel> model, QWidget* parent)
    : NavScreen(parent), model_(std::move(model))
{
    setContentSize(kContentSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 244));
    setPalette(pal);
    build();
}

// Defined here because the unique_ptr needs the complete FolderSettingModel, which the header only
// forward-declares.
FolderSettingDlg::~FolderSettingDlg() = default;

void FolderSettingDlg::setDelegate(QObject* context, std::function<void(int, int)> answer)
{
    context_ = context;
    answer_ = std::move(answer);
}

// viewCalendar_, strip_, segment_ and line_ are created together or not at all: without a calendar
// page all four stay null, and hasSegments() or a null check guards their use elsewhere.
void FolderSettingDlg::build()
{
    viewBasic_ = new FolderSettingsView_Basic(model_->basic(), this, this);
    viewBasic_->delegate = [this](int code, int info) { basicCallback(code, info); };
    if (model_->hasSegments()) {
        viewCalendar_ = new FolderSettingsView_Calendar(*model_->calendar(), this);
        strip_ = new QWidget(this);
        strip_->setAutoFillBackground(true);
        QPalette pal = strip_->palette();
        pal.setColor(QPalette::Window, QColor(248, 246, 243));
        strip_->setPalette(pal);
        segment_ = new SegmentControl({L("103_07"), L("103_15")}, 14, strip_);
        // An index other than 0 or 1, such as no selection, leaves the page as it is.
        connect(segment_, &SegmentControl::valueChanged, this, [this] {
            const int i = segment_->selectedSegmentIndex();
            if (i == 0 || i == 1)
                showSettingView(i);
        });
        line_ = new LineView(QRect(0, 50, width(), 1), 2, Qt::transparent, 1, false, this);
    }
    // Cancel only when the dialog is the root of its stack: set when pushed or not.
    setLeftItem(BarItem::cancel([this] { onCancel(); }));
    setRightItem(BarItem::done([this] { onDone(); }));
    // Back from a picker: its result is folded in.
    connect(this, &NavScreen::shownAgain, this, [this] { evaluate(); });
    showSettingView(model_->currentType());
}

void FolderSettingDlg::layoutViews()
{
    // The strip takes y 0 to 49 and the line y 50, so the pages start at 51. At a height of 460 a
    // page gets 460 - 51 = 409.
    const int w = width();
    const int h = height();
    if (!model_->hasSegments()) {
        viewBasic_->setGeometry(0, 0, w, h);
        return;
    }
    strip_->setGeometry(0, 0, w, 50);
    segment_->setGeometry(15, 10, w - 30, 30);
    line_->setGeometry(0, 50, w, 1);
    // With the keypad up the basic page takes the whole area, since the keypad is its child and
    // can't reach beyond it.
    const QRect page = keypadUp_ ? QRect(0, 0, w, h) : QRect(0, 40 + 11, w, h - 51);
    viewBasic_->setGeometry(page);
    viewCalendar_->setGeometry(0, 51, w, h - 51);
    // Order matters: strip and line go above both pages first, then the basic page goes above them
    // while it carries the keypad.
    strip_->raise();
    line_->raise();
    if (keypadUp_)
        viewBasic_->raise();
}

void FolderSettingDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    layoutViews();
}

void FolderSettingDlg::showSettingView(int segment)
{
    // The model decides: it keeps a folder without a calendar page on 0 whatever was asked for.
    // Everything below therefore follows currentType(), not the argument.
    model_->showSettingView(segment);
    const bool basic = model_->currentType() == 0;
    viewBasic_->setVisible(basic);
    if (viewCalendar_)
        viewCalendar_->setVisible(!basic);
    if (segment_)
        segment_->setSelectedSegmentIndex(model_->currentType());
}

void FolderSettingDlg::showEvent(QShowEvent* event)
{
    NavScreen::showEvent(event);
    // The Cancel item belongs only to the root of a stack.
    if (navController() && navController()->root() != this && !leftItem().isNone())
        setLeftItem(BarItem());
    if (isFirst_)
        viewBasic_->editTitle();
    // Cleared on the first show, so that coming back from a picker doesn't move the focus to the
    // title again.
    isFirst_ = false;
    evaluate();
}

void FolderSettingDlg::evaluate()
{
    // Runs before the reloads because asking the pages for changes also folds picker results into
    // the folder that the rows are drawn from.
    model_->evaluate(viewBasic_->titleText());
    viewBasic_->reload();
    if (viewCalendar_)
        viewCalendar_->reloadList();
}

bool FolderSettingDlg::isModified() const { return model_->isModified(); }

void FolderSettingDlg::onCancel()
{
    if (model_->writesPending() > 0)   // a Done on its way answers instead
        return;
    model_->cancel();
    answer(0, 0);
}

void FolderSettingDlg::onDone()
{
    if (model_->writesPending() > 0)   // the last Done or delete is on its way
        return;
    // The answer may come at once or once the store has the write; the model
    // lives as long as this dialog, so it never comes to a closed one.
    model_->done(viewBasic_->titleText(), [this](std::optional<FolderSettingModel::Answer> result) {
        // Done before answer(), since the owner may close the dialog there. After a save the
        // model's kind may have gone from New to Stored, so the rows are built again.
        viewBasic_->reload();
        if (!result) {
            showFailure();
            return;
        }
        answer(result->code, result->folderIdx);
    });
}

void FolderSettingDlg::showFailure()
{
    showMessage(this, QString(), L("folders_save_failed"), L("folders_ok"));
}

void FolderSettingDlg::answer(int code, int idx)
{
    // context_ is a QPointer: once the owner is destroyed the answer is dropped instead of calling
    // into it.
    if (context_ && answer_)
        answer_(code, idx);
}

void FolderSettingDlg::basicCallback(int code, int info)
{
    // For codes 1 and 2 this is the folder's idx, which the model already holds.
    Q_UNUSED(info);
    // Codes from the basic page: 1 and 2 are a confirmed delete without and with the notes, 3
    // means the keypad came up, 4 that it went.
    if (code == 1 || code == 2) {
        if (model_->writesPending() > 0)
            return;
        model_->deleteFolder(code, [this](std::optional<FolderSettingModel::Answer> result) {
            if (!result) {
                showFailure();
                return;
            }
            // The owner may destroy this dialog while handling the answer, so closeSelf() runs
            // only if it is still there.
            QPointer<FolderSettingDlg> guard(this);
            answer(result->code, result->folderIdx);
            if (guard)
                closeSelf();
        });
        return;
    }
    if (code != 3 && code != 4)
        return;
    keypadUp_ = code == 3;
    // The keypad's pad is taller than the options: they grow while it is up,
    // so that its last row of keys shows.
    setContentSize(keypadUp_ ? QSize(kContentSize.width(), qMax(kContentSize.height(), PasscodeView::kPadSize.height()))
                             : kContentSize);
    if (segment_)
        segment_->setEnabledAnimated(!keypadUp_);
    if (segment_)
        strip_->setVisible(!keypadUp_);
    // Called directly because the content size may be unchanged, in which case no resize event
    // would lay the pages out for the new keypad state.
    layoutViews();
}

// A pushed dialog is popped from its stack. A root one dismisses the nearest Popover among its
// parents, and with no such parent it stays open.
void FolderSettingDlg::closeSelf()
{
    NavController* nav = navController();
    if (nav && nav->root() != this) {
        nav->pop(FolderStyle::animated());
        return;
    }
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* popover = qobject_cast<Popover*>(w)) {
            popover->dismiss();
            return;
        }
    }
}
