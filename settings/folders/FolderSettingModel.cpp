/*
 * Keeps one working copy of a folder, which both page models share and edit, and carries it to the
 * store. The factories prepare the copy, evaluate() collects the pages' changes, and done() or
 * deleteFolder() submits a snapshot to the writer thread. The answer comes back through the
 * application object, so it runs even when the model is gone; context_ tells the two cases apart.
 * writesPending_ goes up at submit and down just before the answer. Only saved() moves the model
 * on to its stored state, for instance from New to Stored.
 */
#include "settings/folders/FolderSettingModel.h"

#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/FolderListChange.h"
#include "store/StoreError.h"
#include "store/NewNoteFolder.h"
#include "store/StoreWriter.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

namespace FolderSettings {

// kind_ is worked out from folder_, not from the parameter, which has been moved from by then.
// This relies on folder_ being declared before kind_.
FolderSettingModel::FolderSettingModel(std::shared_ptr<Data_Folder> folder, bool isEdit, int currentType,
                                       const DeviceCalendars& calendars, const QString& country)
    : folder_(std::move(folder)), isEdit_(isEdit), kind_(kindOf(*folder_, isEdit)),
      context_(std::make_unique<QObject>())
{
    basic_ = std::make_unique<FolderBasicModel>(folder_, kind_, calendars);
    if (!isMirror(kind_)) {
        QStringList hidden;
        // Only a folder that already exists can have hidden calendars in the store; a new one
        // starts with an empty list.
        if (gDBAccess && kind_ != FolderKind::New)
            hidden = gDBAccess->getCalHide(folder_->idx());
        calendar_ = std::make_unique<FolderCalendarModel>(folder_, calendars, hidden, country);
    }
    // Must come after calendar_ is set: showSettingView() checks it through hasSegments() and
    // would otherwise put every folder on page 0.
    showSettingView(currentType);
}

// Defined here, where QObject is complete; the header only forward-declares it for context_.
FolderSettingModel::~FolderSettingModel() = default;

std::unique_ptr<FolderSettingModel> FolderSettingModel::forFolder(const Data_Folder& folder, int initType,
                                                                  const DeviceCalendars& calendars,
                                                                  const QString& country)
{
    std::shared_ptr<Data_Folder> copy;
    if (gDBAccess)
        if (DBAccess::FolderRef stored = gDBAccess->getFolderWithIdx(folder.idx()))
            copy = std::make_shared<Data_Folder>(*stored);   // never the cache's own object
    if (!copy)
        copy = std::make_shared<Data_Folder>(folder);
    // The all-notes defaults' calendar and reminder list live in the settings
    // (the store's all-notes folder may come without them): Done writes them
    // back, so they must start as they are.
    if (copy->idx() == 0 || copy->idx() == -1) {
        copy->setDefaultCalendar(gSettings.OPT_DEFAULTCALENDAR);
        copy->setDefaultReminderList(gSettings.OPT_DEFAULTREMINDERLIST);
    }
    // An explicit initType wins over the remembered page: 1 opens the calendar page even if the
    // last Done was on the basic one.
    const int type = initType == -1 ? (gSettings.OPT_DEFAULTFOLDERSETTINGTYPE ? 1 : 0) : initType;
    return std::unique_ptr<FolderSettingModel>(new FolderSettingModel(copy, true, type, calendars, country));
}

std::unique_ptr<FolderSettingModel> FolderSettingModel::forNewFolder(const DeviceCalendars& calendars,
                                                                     const QString& country)
{
    // The starting values of a new folder. kNewFolderIdx only stands in until the insert returns a
    // real idx, which saved() puts in its place.
    auto f = std::make_shared<Data_Folder>();
    f->setIconidx(1);
    f->setThemeidx(1);
    f->setLock(false);
    f->setSync(true);
    f->setIdx(kNewFolderIdx);
    f->setType(0);
    f->setThemetype(1);
    f->setBgidx(-1);
    f->setFontidx(0);
    f->setFontsize(16);
    return std::unique_ptr<FolderSettingModel>(new FolderSettingModel(f, false, 0, calendars, country));
}

void FolderSettingModel::showSettingView(int segment)
{
    currentType_ = (segment == 0 || !hasSegments()) ? 0 : 1;
}

bool FolderSettingModel::evaluate(const QString& titleText)
{
    // Both pages are asked before the results are combined. Written as a single || expression, a
    // changed basic page would skip the calendar page and leave its picker results out.
    const bool basic = basic_->isModifiedSettings(titleText);
    const bool cal = calendar_ ? calendar_->isModifiedSettings() : false;
    modified_ = basic || cal;
    return modified_;
}

// The bits don't follow the order of the types (2 gives 0x10000, 4 gives 0x100), so they can't be
// computed by a shift. A type without a bit gives 0, which done() takes as nothing to add.
int FolderSettingModel::ownKindBit(int type)
{
    switch (type) {
    case 1: return 0x10;
    case 2: return 0x10000;
    case 3: return 0x1000;
    case 4: return 0x100;
    case 7: return 0x1000000;
    default: return 0;
    }
}

namespace {

// The defaults of All notes or Today, kept in the settings block.
void writeDefaults(bool today, const Data_Folder& f, int defaultNoteFolder)
{
    // Each branch copies the same set of folder fields into its own group of settings, so a field
    // added to one normally belongs in the other too.
    SettingsBlock& s = gSettings;
    const QString cal = f.defaultCalendar();
    const QString list = f.defaultReminderList();
    // Both identifiers follow the folder: an emptied one clears its setting.
    if (today) {
        s.OPT_TODAYNOTEFOLDER = defaultNoteFolder;
        s.OPT_TODAYDEFAULTFOLDERTYPE = f.type();
        s.OPT_TODAYDEFAULTFOLDERTHEMETYPE = f.themetype();
        s.OPT_TODAYDEFAULTBGIDX = f.bgidx();
        s.OPT_TODAYDEFAULTFONTIDX = f.fontidx();
        s.OPT_TODAYDEFAULTFONTSIZE = f.fontsize();
        s.OPT_TODAYCALFILTER = f.filter();
        s.OPT_TODAYDEFAULTCALENDAR = cal.isEmpty() ? QString() : QString(cal);
        s.OPT_TODAYDEFAULTREMINDERLIST = list.isEmpty() ? QString() : QString(list);
    } else {
        s.OPT_DEFAULTNOTEFOLDER = defaultNoteFolder;
        s.OPT_DEFAULTFOLDERTYPE = f.type();
        s.OPT_DEFAULTFOLDERTHEMETYPE = f.themetype();
        s.OPT_DEFAULTBGIDX = f.bgidx();
        s.OPT_DEFAULTFONTIDX = f.fontidx();
        s.OPT_DEFAULTFONTSIZE = f.fontsize();
        s.OPT_CALFILTER = f.filter();
        s.OPT_DEFAULTCALENDAR = cal.isEmpty() ? QString() : QString(cal);
        s.OPT_DEFAULTREMINDERLIST = list.isEmpty() ? QString() : QString(list);
    }
}

// A write stored after its dialog went (its popover closed, or Back, while
// the write was on its way): what the store has still counts, and the main
// screen reads it again.
void storedWithoutDialog(FolderKind kind, const Data_Folder& f, int defaultNoteFolder, bool saved)
{
    // A delete passes saved as false with an empty folder, so its fields must not be read here; it
    // only asks for the reload below.
    if (saved && (kind == FolderKind::AllNotes || kind == FolderKind::Today))
        writeDefaults(kind == FolderKind::Today, f, defaultNoteFolder);
    if (saved)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_REFRESHRECENTLIST_EVENT"));
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
}

// The folder row and its hide list as one write (writer thread). The folder's
// idx after it (a new folder's new idx; the virtual folders' are not above 0);
// nullopt when the store refused.
std::optional<int> writeFolder(DBAccess& db, FolderKind kind, const Data_Folder& f, const std::optional<QStringList>& hideList)
{
    int idx = f.idx();
    // Returning false at any step fails the transaction as a whole, so a folder row is never kept
    // without its hide list.
    const bool ok = StoreWriter::inTransaction(db, [&] {
        if (kind == FolderKind::New) {
            idx = db.insertFolderWithTitle(f.title(), f.defaultCalendar(), f.defaultReminderList(), f.iconidx(),
                                           f.themeidx(), f.lock(), f.fontidx(), f.fontsize(), f.bgidx(),
                                           f.listviewmode(), f.listorder(), f.listorder2(), f.sync(), f.type(),
                                           f.themetype(), f.filter());
            // An idx of 0 or below from the insert counts as a refusal. A good one is also the key
            // for the hide list rows below.
            if (idx <= 0)
                return false;
        } else if (kind == FolderKind::Stored || isMirror(kind)) {
            // All notes and Today match neither branch: only their hide list is written here, and
            // their fields go to the settings once the write has succeeded.
            if (!db.updateFolderWithIdx(idx, f.title(), f.defaultCalendar(), f.defaultReminderList(), f.iconidx(),
                                        f.themeidx(), f.lock(), f.fontidx(), f.fontsize(), f.bgidx(),
                                        f.listviewmode(), f.listorder(), f.listorder2(), f.sync(), f.type(),
                                        f.themetype(), f.desc(), f.filter()))
                return false;
        }
        // No list means the calendar page was not changed and the stored rows stay. An empty list
        // is different: it clears them.
        if (!hideList)
            return true;
        // The list is replaced, not merged: going from A and B to B alone removes both rows and
        // adds B again.
        if (!db.deleteCalAllHide(idx))
            return false;
        for (const QString& id : *hideList)
            if (!db.addCalHide(idx, id))
                return false;
        return true;
    });
    return ok ? std::optional<int>(idx) : std::nullopt;
}

} // namespace

void FolderSettingModel::done(const QString& titleText, Answered answered)
{
    // The page is remembered on every Done, even when nothing changed and nothing is written.
    gSettings.OPT_DEFAULTFOLDERSETTINGTYPE = currentType_ != 0;
    if (!evaluate(titleText)) {
        answered(Answer{0, 0});
        return;
    }

    Data_Folder& f = *folder_;
    // A folder's filter must include its own note type, or its own kind would be missing from it.
    // With type 2 and filter 0x10, bit 0x10000 is absent and the filter becomes 0x10010.
    if (const int bit = ownKindBit(f.type()); bit && !(f.filter() & bit))
        f.setFilter(f.filter() | bit);

    // Answered as saved (code 2) at once, without going to the store.
    if (kind_ == FolderKind::OtherVirtual) {   // nothing of such a folder is kept
        saved(f.idx(), answered);
        return;
    }
    if (!gDBAccess) {
        answered(std::nullopt);
        return;
    }
    std::optional<QStringList> hideList;
    // Without a change here hideList stays empty and the writer leaves the stored rows alone.
    if (calendar_ && calendar_->isModified())
        hideList = calendar_->hideList();
    ++writesPending_;
    // Turns null when the model is destroyed, since context_ goes with it. The answer below must
    // check it before touching this.
    QPointer<QObject> alive(context_.get());
    // Both lambdas take their own copy of the folder: the writer thread must not read folder_
    // while the UI may change it, and the answer may need the values after the model is gone.
    StoreWriter::shared().submit<std::optional<int>>(
        QCoreApplication::instance(),
        [kind = kind_, copy = Data_Folder(f), hideList = std::move(hideList)](DBAccess& db) {
            return writeFolder(db, kind, copy, hideList);
        },
        [this, alive, kind = kind_, copy = Data_Folder(f), defaultNoteFolder = basic_->defaultNoteFolder(),
         answered = std::move(answered)](std::optional<int> idx) {
            // Comes before the alive check because the folder exists in the store whether or not
            // its dialog does.
            if (idx && kind == FolderKind::New)
                FolderListChange::post();   // its tile shows, whichever screen made it
            if (!alive) {
                if (idx)
                    storedWithoutDialog(kind, copy, defaultNoteFolder, true);
                return;
            }
            // Lowered before answering, because the callback may close the dialog and destroy this
            // model with it.
            --writesPending_;
            if (!idx)   // the copy keeps every change: Done again tries again
                answered(std::nullopt);
            else
                saved(*idx, answered);
        });
}

void FolderSettingModel::saved(int idx, const Answered& answered)
{
    Data_Folder& f = *folder_;
    if (kind_ != FolderKind::OtherVirtual) {
        if (kind_ == FolderKind::AllNotes || kind_ == FolderKind::Today)
            writeDefaults(kind_ == FolderKind::Today, f, basic_->defaultNoteFolder());
        // From here on the model edits an existing row, so another Done updates it instead of
        // inserting a second folder.
        if (kind_ == FolderKind::New) {
            f.setIdx(idx);
            isEdit_ = true;
            kind_ = FolderKind::Stored;
        }
        if (calendar_)
            calendar_->setIsModified(false);
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_REFRESHRECENTLIST_EVENT"));
    // Kept last, as the callback may destroy the model. For a new folder f.idx() is already the
    // idx set above.
    answered(Answer{2, f.idx()});
}

// Code 1 submits the delete with withNotes false, code 2 with true. The working copy itself isn't
// changed, so after a refusal the dialog can go on with it.
void FolderSettingModel::deleteFolder(int code, Answered answered)
{
    if (code != 1 && code != 2) {
        answered(std::nullopt);
        return;
    }
    // A folder being created has nothing in the store yet.
    if (kind_ == FolderKind::New) {
        answered(Answer{1, 0});
        return;
    }
    if (!gDBAccess) {
        answered(std::nullopt);
        return;
    }
    ++writesPending_;
    QPointer<QObject> alive(context_.get());
    StoreWriter::shared().submit<bool>(
        QCoreApplication::instance(),
        [copy = Data_Folder(*folder_), withNotes = code == 2](DBAccess& db) mutable {
            // The lambda is mutable because the delete takes a pointer to its own copy of the
            // folder, not to the model's.
            const bool ok = StoreWriter::inTransaction(db, [&] { return db.deleteFolderByData(&copy, withNotes); });
            if (ok)
                db.requestCompaction();   // compacted at close, not while the user waits
            return ok;
        },
        [this, alive, kind = kind_, idx = folder_->idx(), answered = std::move(answered)](bool ok) {
            // Reported for every successful delete, before the alive check, so it doesn't depend
            // on the dialog still being open.
            if (ok)
                NewNoteFolder::folderDeleted(idx);
            if (!alive) {
                if (ok)
                    storedWithoutDialog(kind, Data_Folder(), 0, false);
                return;
            }
            // As in done(), the count drops first and nothing of the model is used after the
            // callback.
            --writesPending_;
            answered(ok ? std::optional<Answer>(Answer{1, 0}) : std::nullopt);
        });
}

} // namespace FolderSettings
