/*
 * Serves calendar events and reminders from a directory tree in which each folder is a calendar
 * and its .ics files hold the items. rescanLocked compares folders and files with what is in
 * memory, parses what differs and rebuilds the UID indexes that single-item lookups go through.
 * Methods ending in Locked expect the caller to hold mutex_, which guards folders, indexes and
 * superseded versions; listeners have a lock of their own. Queries first follow a change of the
 * local time zone, and lookups by UID also check the item's file on disk. Change notices go out
 * after the store lock is released.
 */
#include "platform/calendarstore/VdirStore.h"

#include "platform/calendarstore/FolderWatcher.h"
#include "platform/calendarstore/IcalItems.h"
#include "platform/calendarstore/IcalLibrary.h"
#include "platform/calendarstore/VdirFolder.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WholeFile.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

namespace CalendarStore {

namespace {

// Larger files are not calendars a person keeps; reading them would stall the store.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
// Versions kept after another program (or a save) replaced them, for saves of
// items read from them; an editor left open longer than this many changes
// has its save refused instead.
constexpr size_t kSupersededKept = 64;
// Files watched one by one, for rewrites in place; beyond this, such a rewrite
// is seen when the item is opened or saved, or at the folder's next change.
constexpr int kMaxWatchedFiles = 4000;
// A file changed less than this long ago may hide a second change behind an equal stamp.
constexpr qint64 kRacyNs = 2000000000;

// The digest is a file's version: equal bytes mean an unchanged file whatever its times say, and
// versionLocked finds a file by it.
QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

const char* const kPalette[] = {"#1BADF8", "#63DA38", "#FF2968", "#FF9500",
                                "#CC73E1", "#A2845E", "#FFCC00", "#5AC8FA"};

// The folder id alone picks the colour, so nothing has to be stored for a folder without one. A
// hash of 13 gives 13 % 8 = 5, the sixth entry, "#A2845E".
QString paletteColor(const QString& id)
{
    return QString::fromLatin1(kPalette[qHash(id) % (sizeof(kPalette) / sizeof(kPalette[0]))]);
}

// A file that is absent or cannot be opened reads as empty, so callers treat it like an empty one.
// The cap of 4096 bytes bounds the work when something large carries a metadata name.
QByteArray readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// Trimming also takes the carriage return of a file with CRLF line ends: "Work\r\nmore" gives
// "Work".
QString firstLine(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return (nl < 0 ? text : text.left(nl)).trimmed();
}

// Accepts "#" with six or eight hexadecimal digits. The caller keeps the first seven characters,
// so the last two of the long form have no effect.
bool isColor(const QString& c)
{
    if (!c.startsWith(QLatin1Char('#')) || (c.size() != 7 && c.size() != 9))
        return false;
    bool ok = false;
    c.mid(1).toULongLong(&ok, 16);
    return ok;
}

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Weak pointers let a store go when its last user lets go. An expired entry stays in the map until
// forRoot puts a new store in its place, and access needs registryMutex.
std::map<QString, std::weak_ptr<VdirStore>>& registry()
{
    static std::map<QString, std::weak_ptr<VdirStore>> r;
    return r;
}

void warnCutOff(const QString& path, const EventSeries& s)
{
    qWarning().noquote() << QStringLiteral("Calendar file %1: repeats of %2 cut off (%3); only its first occurrence is shown")
                                .arg(path, s.base.eventIdentifier, s.cutReason);
}

// The local zone as the dates read from the files count it (Qt's local
// time, which follows TZ and /etc/localtime): its name and its offsets in
// winter and in summer.
QByteArray localZoneKey()
{
    const auto offset = [](qint64 seconds) {
        return QByteArray::number(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).offsetFromUtc());
    };
    // Berlin gives "Europe/Berlin 3600 7200". With the offsets in the key, a change that leaves
    // the zone's name alone is noticed too.
    return QTimeZone::systemTimeZoneId() + ' ' + offset(1767225600) + ' ' + offset(1782864000);   // 2026-01-01, 2026-07-01
}

// Reads the events and reminders of file's tree. Dates without a time and
// floating times count in the zone of the moment, so this runs again when
// the zone changes. path names the file in warnings; null for no warnings.
void readItems(VdirStore::ItemFile& file, const QString& folderId, const QString* path)
{
    // The lists are rebuilt from the tree on every run, so old entries must go first or a second
    // run would double them.
    file.events.clear();
    file.reminders.clear();
    // A repeating event and its changed occurrences are separate VEVENTs with one UID. Collecting
    // the UIDs first, in file order, makes one series of them.
    QStringList eventUids;
    icalcomponent* tree = file.tree.get();
    for (icalcomponent* c = icalcomponent_get_first_component(tree, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(tree, ICAL_ANY_COMPONENT)) {
        const QString uid = QString::fromUtf8(icalcomponent_get_uid(c));
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
            if (!eventUids.contains(uid))
                eventUids.append(uid);
        } else if (icalcomponent_isa(c) == ICAL_VTODO_COMPONENT
                   && !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            file.reminders.append(Ical::readReminder(c, folderId));
        }
    }
    for (const QString& uid : eventUids) {
        file.events.append(EventSeries::fromTree(tree, uid, folderId));
        if (path && file.events.last().cutOff)
            warnCutOff(*path, file.events.last());
    }
    // Changed occurrences carry the version as well as the base, so that any item handed out can
    // be traced to the bytes it was read from. file.version must therefore be set before this
    // runs.
    for (EventSeries& s : file.events) {
        s.base.fileVersion = file.version;
        for (EventItem& e : s.exceptions)
            e.fileVersion = file.version;
    }
    for (ReminderItem& r : file.reminders)
        r.fileVersion = file.version;
}

// The window includes its start and excludes its end: with 100 to 200, a value of 100 is in and
// 200 is out. A missing bound does not limit, but a value without a date is outside any window.
bool inWindow(double value, double start, double end)
{
    if (!hasDate(value))
        return false;
    if (hasDate(start) && value < start)
        return false;
    if (hasDate(end) && value >= end)
        return false;
    return true;
}

} // namespace

// When stat fails the stamp keeps its defaults with exists false, so it differs from the stamp of
// any file that was there. stat follows symbolic links, so a linked item file is judged by its
// target.
FileStamp FileStamp::of(const QString& path)
{
    FileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = qint64(st.st_size);
    // Seconds and nanoseconds become one count: 1700000000 s and 5 ns give 1700000000000000005,
    // which fits in 64 bits.
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = quint64(st.st_ino);
    return s;
}

QString FileStamp::text() const
{
    return QStringLiteral("%1:%2:%3:%4").arg(size).arg(mtimeNs).arg(ctimeNs).arg(inode);
}

// A declaration in the metadata wins over the content. Otherwise the bits add up: one file with
// events and another with reminders give 1 | 2 = 3. A folder with neither counts as Events, so an
// empty calendar can still be listed.
void VdirStore::Folder::updateKinds()
{
    if (declaredKinds) {
        kinds_ = declaredKinds;
        return;
    }
    int k = 0;
    for (const auto& [name, file] : files) {
        if (!file->events.isEmpty())
            k |= Events;
        if (!file->reminders.isEmpty())
            k |= Todos;
    }
    kinds_ = k ? k : Events;
}

// The entity type is the one the caller asked about, since a folder that serves both kinds is
// listed once under each.
CalendarInfo VdirStore::Folder::info(EntityType entityType) const
{
    CalendarInfo c;
    c.calendarIdentifier = id;
    c.title = title;
    c.color = color;
    c.entityType = entityType;
    c.type = type;
    c.allowsContentModifications = !readOnly;
    return c;
}

// One store per root and process: the path is made absolute and cleaned first, so "/a/b/" and
// "/a/./b" share a store. The registry lock is held to the end, so two callers at once cannot
// create two stores or two watchers.
std::shared_ptr<VdirStore> VdirStore::forRoot(const QString& rootIn, bool watch)
{
    const QString root = QDir::cleanPath(QFileInfo(rootIn).absoluteFilePath());
    std::lock_guard<std::mutex> lock(registryMutex());
    std::shared_ptr<VdirStore> store = registry()[root].lock();
    if (!store) {
        store.reset(new VdirStore(root));
        registry()[root] = store;
    }
    // A store first asked for without watching gains its watcher when a later caller wants one.
    // The callbacks hold a plain pointer because a shared one would keep the store alive through
    // its own watcher; the destructor ends the watcher first.
    if (watch && !store->watcher_) {
        VdirStore* s = store.get();
        store->watcher_ = std::make_unique<FolderWatcher>([s] { return s->rescan(); },
                                                          [s] { s->notifyChanged(); });
        bool loaded;
        {
            // The lock covers just the read of loaded_, because rescan() below takes the same
            // mutex. A store not yet loaded needs no scan here: its first load passes the paths to
            // the watcher.
            QMutexLocker lock(&s->mutex_);
            loaded = s->loaded_;
        }
        if (loaded)
            s->rescan();   // hands the folders to the new watcher
    }
    return store;
}

VdirStore::VdirStore(const QString& root) : root_(root) {}

VdirStore::~VdirStore()
{
    watcher_.reset();   // before the folders its thread reads
}

// The default folders are made just when the root itself is missing. A root that exists but is
// empty stays empty, so calendars the user deleted do not come back.
void VdirStore::ensureDefaultsAndLoad()
{
    QMutexLocker lock(&mutex_);
    if (!QFileInfo::exists(root_)) {
        struct Default { const char* id; const char* title; const char* color; const char* components; };
        const Default defaults[] = {{"calendar", "Calendar", "#1BADF8", nullptr},
                                    {"reminders", "Reminders", "#FF9500", "VTODO"}};
        for (const Default& d : defaults) {
            const QString dir = root_ + QLatin1Char('/') + QLatin1String(d.id);
            if (!QDir().mkpath(dir))
                break;
            // QSaveFile writes beside the target and renames on commit, so another program reading
            // the folder does not see half a metadata file.
            auto put = [&](const char* name, const char* text) {
                QSaveFile f(dir + QLatin1Char('/') + QLatin1String(name));
                if (f.open(WholeFile::kWriteMode)) {
                    f.write(text);
                    f.write("\n");
                    f.commit();
                }
            };
            put("displayname", d.title);
            put("color", d.color);
            // Reminders must declare its kind, since an empty folder without a declaration counts
            // as one for events. The calendar folder needs none for that reason.
            if (d.components)
                put("components", d.components);
        }
    }
    rescanLocked();
}

// The lock is released before the load takes it again. Two callers that both find the store
// unloaded run one after the other, and the second pass is an ordinary rescan.
void VdirStore::loadOnce()
{
    {
        QMutexLocker lock(&mutex_);
        if (loaded_)
            return;
    }
    ensureDefaultsAndLoad();
}

bool VdirStore::rescan()
{
    QMutexLocker lock(&mutex_);
    return rescanLocked();
}

// Answers whether the zone changed since the items were last read. If so, all items are read again
// from the trees in memory, because dates and floating times were turned into seconds in the old
// zone.
bool VdirStore::followZoneLocked() const
{
    const QByteArray zone = localZoneKey();
    if (zone == zoneKey_)
        return false;
    // The new key must be stored before the rescan below: rescanLocked calls this method again,
    // and the equal key is what ends the recursion.
    zoneKey_ = zone;
    for (const auto& [id, folder] : folders_) {
        for (const auto& [name, file] : folder->files) {
            // A series cut off for its cost stays cut off (and is not warned about again).
            QHash<QString, QString> cut;
            // readItems builds new series, which would lose the cut-off mark, so it is carried
            // over by UID.
            for (const EventSeries& s : file->events)
                if (s.cutOff)
                    cut.insert(s.base.eventIdentifier, s.cutReason);
            readItems(*file, id, nullptr);
            for (EventSeries& s : file->events) {
                if (cut.contains(s.base.eventIdentifier)) {
                    s.cutOff = true;
                    s.cutReason = cut.value(s.base.eventIdentifier);
                }
            }
        }
    }
    // And what another program changed meanwhile, from disk: the items are
    // read again now, so not from a copy older than the files. (The store is
    // never made const; its queries only promise not to change what it says.)
    if (loaded_)
        const_cast<VdirStore*>(this)->rescanLocked();
    return true;
}

bool VdirStore::rescanLocked()
{
    // followZoneLocked has to run before loaded_ is set: on the first load it then finds nothing
    // to rescan. The first scan counts as a change even for an empty root, so the indexes get
    // built.
    bool changed = followZoneLocked() || !loaded_;
    loaded_ = true;
    QDir root(root_);
    QStringList names;
    // A missing root leaves the list empty, and the loop below then drops every folder.
    if (root.exists())
        names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.startsWith(QLatin1Char('.')); }),
                names.end());

    for (auto it = folders_.begin(); it != folders_.end();) {
        if (!names.contains(it->first)) {
            it = folders_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    QStringList watched{root_};
    QStringList watchedFiles;
    for (const QString& name : names) {
        auto& slot = folders_[name];
        if (!slot) {
            slot = std::make_unique<Folder>();
            slot->id = name;
            slot->path = root_ + QLatin1Char('/') + name;
            changed = true;
        }
        if (loadFolderLocked(*slot))
            changed = true;
        watched.append(slot->path);
        for (const auto& [fileName, file] : slot->files)
            if (watchedFiles.size() < kMaxWatchedFiles)
                watchedFiles.append(slot->path + QLatin1Char('/') + fileName);
    }
    // The indexes name folders and files by key, so they must be rebuilt after any addition,
    // removal or replacement before a lookup uses them.
    if (changed)
        rebuildIndexLocked();
    // The paths are handed over on every scan, changed or not, which is how a watcher added later
    // gets its first list. Without a root there is nothing to watch.
    if (watcher_)
        watcher_->setPaths(root.exists() ? watched : QStringList(), root.exists() ? watchedFiles : QStringList());
    return changed;
}

// Brings one folder up to date and answers whether anything it serves changed. Metadata is
// compared by a signature, item files by stamp and then by digest, so an unchanged folder costs
// little more than its directory listing and small reads.
bool VdirStore::loadFolderLocked(Folder& folder)
{
    bool changed = false;
    const QString base = folder.path + QLatin1Char('/');

    // Metadata files.
    const QByteArray displayname = readSmallFile(base + QStringLiteral("displayname"));
    const QByteArray color = readSmallFile(base + QStringLiteral("color"));
    const QByteArray components = readSmallFile(base + QStringLiteral("components"));
    const QByteArray calType = readSmallFile(base + QStringLiteral("calendartype"));
    const bool readOnlyMarker = QFileInfo::exists(base + QStringLiteral("readonly"));
    const bool writable = QFileInfo(folder.path).isWritable();
    // The separators keep the fields apart: a name "ab" without colour differs from a name "a"
    // with colour "b". They also make the signature non-empty, so a new folder, whose signature is
    // empty, gets its title and colour on the first scan.
    const QByteArray signature = displayname + '\x1f' + color + '\x1f' + components + '\x1f' + calType
        + '\x1f' + (readOnlyMarker ? "r" : "") + (writable ? "w" : "");
    if (signature != folder.metaSignature) {
        folder.metaSignature = signature;
        const QString title = firstLine(displayname);
        folder.title = title.isEmpty() ? folder.id : title;
        const QString c = firstLine(color);
        // "#1badf8ff" becomes "#1BADF8"; text that is no colour falls back to the palette.
        folder.color = isColor(c) ? c.left(7).toUpper() : paletteColor(folder.id);
        folder.declaredKinds = 0;
        const QString comps = QString::fromUtf8(components).toUpper();
        if (comps.contains(QLatin1String("VEVENT")))
            folder.declaredKinds |= Folder::Events;
        if (comps.contains(QLatin1String("VTODO")))
            folder.declaredKinds |= Folder::Todos;
        const bool birthday = firstLine(calType).compare(QLatin1String("birthday"), Qt::CaseInsensitive) == 0;
        folder.type = birthday ? CalendarInfo::Birthday : CalendarInfo::Local;
        // A birthday calendar is read-only even when its folder can be written.
        folder.readOnly = readOnlyMarker || !writable || birthday;
        changed = true;
    }

    // Item files.
    const QFileInfoList entries = QDir(folder.path).entryInfoList(
        QStringList{QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    QSet<QString> present;
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // The name is noted before any of the skips below, since the loops at the end take a name
        // not in this set for a deleted file.
        present.insert(name);
        // The stamp is taken before the bytes are read. If the file is rewritten in between, the
        // stored stamp is the older one and the next scan sees a difference; the other order would
        // hide the rewrite.
        const FileStamp stamp = FileStamp::of(fi.filePath());
        const qint64 size = stamp.size;
        auto known = folder.files.find(name);
        if (known != folder.files.end() && known->second->stamp == stamp) {
            // File times move in ticks of the kernel's clock: a rewrite of the
            // same size in the tick of the last one shows the same stamp, so a
            // file changed moments ago is compared by its bytes.
            const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
            // A file changed 3 s ago with an equal stamp is passed over here; one changed 0.5 s
            // ago is read. A modification time in the future gives a negative age and is read as
            // well.
            if (nowNs - stamp.mtimeNs > kRacyNs)
                continue;
            QFile f(fi.filePath());
            // Reading one byte past the limit keeps a file that has grown beyond it from matching
            // by its first part. A file that cannot be opened now keeps its loaded copy.
            if (!f.open(QIODevice::ReadOnly) || digestOf(f.read(kMaxFileBytes + 1)) == known->second->version)
                continue;
        }
        const QString sig = stamp.text();
        // A file already found bad is not parsed again until its stamp moves. An unknown name
        // gives an empty string, which cannot equal a signature with its colons.
        if (folder.badFiles.value(name) == sig)
            continue;
        QString reason;
        std::shared_ptr<ItemFile> parsed = size > kMaxFileBytes ? nullptr : parseFile(folder.id, fi.filePath(), &reason);
        if (size > kMaxFileBytes)
            reason = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        if (!parsed) {
            qWarning().noquote() << QStringLiteral("Calendar file skipped: %1 (%2)").arg(fi.filePath(), reason);
            folder.badFiles.insert(name, sig);
            // The last readable version leaves the folder but is kept as superseded, so an item
            // read from it can still be traced to its text.
            if (known != folder.files.end()) {
                supersedeLocked(folder.id, known->second);
                folder.files.erase(known);
            }
            changed = true;
            continue;
        }
        parsed->stamp = stamp;
        folder.badFiles.remove(name);
        if (known != folder.files.end()) {
            // Same bytes under a new stamp: the loaded file stays, with its tree and items, and no
            // change is reported. The new stamp spares the next scan the parse.
            if (known->second->version == parsed->version) {
                known->second->stamp = stamp;   // touched, not changed
                continue;
            }
            supersedeLocked(folder.id, known->second);
        }
        folder.files[name] = parsed;
        changed = true;
    }
    for (auto it = folder.files.begin(); it != folder.files.end();) {
        if (!present.contains(it->first)) {
            supersedeLocked(folder.id, it->second);
            it = folder.files.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Forgetting files that are gone lets a later bad file of the same name be warned about again.
    for (auto it = folder.badFiles.begin(); it != folder.badFiles.end();) {
        if (!present.contains(it.key()))
            it = folder.badFiles.erase(it);
        else
            ++it;
    }
    return changed;
}

// Answers null with the reason when the library cannot be loaded, the file cannot be opened or its
// content is refused. The stamp is left unset; callers fill in the one they took before the read.
std::shared_ptr<VdirStore::ItemFile> VdirStore::parseFile(const QString& folderId, const QString& path,
                                                          QString* reason) const
{
    if (!IcalLibrary::load(reason))
        return nullptr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = f.errorString();
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    Ical::Tree tree = Ical::parse(bytes, reason);
    if (!tree)
        return nullptr;
    auto file = std::make_shared<ItemFile>();
    file->fileName = QFileInfo(path).fileName();
    // Version and tree must be in place before readItems, which walks the tree and copies the
    // version onto the items.
    file->version = digestOf(bytes);
    file->tree = std::move(tree);
    readItems(*file, folderId, &path);
    return file;
}

// When a UID occurs in several files, the first in order of folder and then file name wins: with
// the same UID in folders "a" and "b", lookups go to "a". Range queries walk the files instead and
// still show both. The folder kinds are refreshed here too, as they depend on the same files.
void VdirStore::rebuildIndexLocked()
{
    eventIndex_.clear();
    reminderIndex_.clear();
    for (const auto& [id, folder] : folders_) {
        folder->updateKinds();
        for (const auto& [name, file] : folder->files) {
            for (const EventSeries& s : file->events)
                if (!eventIndex_.contains(s.base.eventIdentifier))
                    eventIndex_.insert(s.base.eventIdentifier, {id, name});
            for (const ReminderItem& r : file->reminders)
                if (!reminderIndex_.contains(r.calendarItemIdentifier))
                    reminderIndex_.insert(r.calendarItemIdentifier, {id, name});
        }
    }
}

QList<CalendarInfo> VdirStore::calendars(EntityType type) const
{
    QMutexLocker lock(&mutex_);
    const int bit = type == EntityType::Event ? Folder::Events : Folder::Todos;
    QList<CalendarInfo> out;
    for (const auto& [id, folder] : folders_)
        if (folder->kinds() & bit)
            out.append(folder->info(type));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Titles that compare equal, such as "Work" and "work", are ordered by identifier, so the list
    // does not change from call to call.
    std::stable_sort(out.begin(), out.end(), [&](const CalendarInfo& a, const CalendarInfo& b) {
        const int c = collator.compare(a.title, b.title);
        return c != 0 ? c < 0 : a.calendarIdentifier < b.calendarIdentifier;
    });
    return out;
}

std::optional<CalendarInfo> VdirStore::calendar(const QString& id, EntityType type) const
{
    QMutexLocker lock(&mutex_);
    auto it = folders_.find(id);
    const int bit = type == EntityType::Event ? Folder::Events : Folder::Todos;
    if (it == folders_.end() || !(it->second->kinds() & bit))
        return std::nullopt;
    return it->second->info(type);
}

QList<EventItem> VdirStore::events(const EventPredicate& predicate) const
{
    QList<EventItem> out;
    // A window without both bounds, or one that ends before it starts, gives no events. Both are
    // needed because an endless repeat has no last occurrence to stop at.
    if (!hasDate(predicate.startDate) || !hasDate(predicate.endDate) || predicate.endDate < predicate.startDate)
        return out;
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    for (const auto& [id, folder] : folders_) {
        if (!(folder->kinds() & Folder::Events))
            continue;
        if (predicate.calendarIdentifiers && !predicate.calendarIdentifiers->contains(id))
            continue;
        for (const auto& [name, file] : folder->files) {
            // Bounded work per file and per series: a hostile rule costs one
            // query a little, then shows its first occurrence only.
            ExpansionBudget budget;
            for (const EventSeries& s : file->events)
                if (s.expand(predicate.startDate, predicate.endDate, out, &budget))
                    warnCutOff(folder->path + QLatin1Char('/') + name, s);
        }
    }
    // The result is a local copy by now, so sorting it need not hold up other users of the store.
    lock.unlock();
    std::sort(out.begin(), out.end(), [](const EventItem& a, const EventItem& b) {
        if (a.startDate != b.startDate)
            return a.startDate < b.startDate;
        if (a.endDate != b.endDate)
            return a.endDate < b.endDate;
        return a.eventIdentifier < b.eventIdentifier;
    });
    return out;
}

// Follows the index to folder, file and series, and answers null if any step fails. The pointers
// belong to the store: they hold while the lock is held and until a rescan or catch-up replaces
// the file.
const EventSeries* VdirStore::seriesLocked(const QString& uid, Folder** folderOut, ItemFile** fileOut) const
{
    const auto where = eventIndex_.constFind(uid);
    if (where == eventIndex_.constEnd())
        return nullptr;
    auto f = folders_.find(where->first);
    if (f == folders_.end())
        return nullptr;
    auto file = f->second->files.find(where->second);
    if (file == f->second->files.end())
        return nullptr;
    for (const EventSeries& s : file->second->events) {
        if (s.base.eventIdentifier == uid) {
            if (folderOut)
                *folderOut = f->second.get();
            if (fileOut)
                *fileOut = file->second.get();
            return &s;
        }
    }
    return nullptr;
}

// Makes sure the file of one item is as it is on disk before the item is used, and answers whether
// anything in the store changed. A moved stamp leads to a full rescan; an equal stamp is still
// checked by digest. With unknownToo, a UID not in the index causes a rescan as well, to find a
// file that has just appeared.
bool VdirStore::catchUpLocked(EntityType type, const QString& uid, bool unknownToo)
{
    // The file is returned as a shared pointer, so it outlives its removal from the map during the
    // rescan. The lookup runs again afterwards because item and index entry may have moved.
    const auto fileOf = [&]() -> std::pair<Folder*, std::shared_ptr<ItemFile>> {
        const auto& index = type == EntityType::Event ? eventIndex_ : reminderIndex_;
        const auto where = index.constFind(uid);
        if (where == index.constEnd())
            return {nullptr, nullptr};
        auto f = folders_.find(where->first);
        if (f == folders_.end())
            return {nullptr, nullptr};
        auto file = f->second->files.find(where->second);
        if (file == f->second->files.end())
            return {f->second.get(), nullptr};
        return {f->second.get(), file->second};
    };
    bool changed = false;
    auto [folder, file] = fileOf();
    if (!folder && !unknownToo)
        return false;   // new files come with their folder's change
    // A missing file is tested first, because folder may be null in that case and must not be used
    // for the path.
    if (!file || FileStamp::of(folder->path + QLatin1Char('/') + file->fileName) != file->stamp) {
        changed = rescanLocked();
        std::tie(folder, file) = fileOf();
    }
    if (!file)
        return changed;
    // The bytes themselves: a rewrite within one tick of the clock that kept
    // the size leaves the stamp as it was.
    const QString path = folder->path + QLatin1Char('/') + file->fileName;
    const FileStamp stamp = FileStamp::of(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || digestOf(f.read(kMaxFileBytes + 1)) == file->version)
        return changed;
    f.close();
    QString reason;
    std::shared_ptr<ItemFile> parsed = parseFile(folder->id, path, &reason);
    if (!parsed) {
        // The rescan stands first in the condition so that it runs even when changed is already
        // true.
        changed = rescanLocked() || changed;   // tells and skips it as a load does
        return changed;
    }
    parsed->stamp = stamp;
    // The old version is kept before the map entry is replaced. The index follows, since the new
    // bytes may hold other UIDs.
    supersedeLocked(folder->id, file);
    folder->files[file->fileName] = parsed;
    rebuildIndexLocked();
    return true;
}

// Keeps a replaced file with its tree, newest at the back. When a 65th arrives, the oldest is
// dropped.
void VdirStore::supersedeLocked(const QString& folderId, std::shared_ptr<ItemFile> file)
{
    if (!file)
        return;
    superseded_.emplace_back(folderId, std::move(file));
    while (superseded_.size() > kSupersededKept)
        superseded_.pop_front();
}

// Looks through the current files first, then the superseded ones from the newest back. An empty
// version matches nothing.
std::shared_ptr<VdirStore::ItemFile> VdirStore::versionLocked(const QString& version) const
{
    if (version.isEmpty())
        return nullptr;
    for (const auto& [id, folder] : folders_)
        for (const auto& [name, file] : folder->files)
            if (file->version == version)
                return file;
    for (auto it = superseded_.rbegin(); it != superseded_.rend(); ++it) {
        if (it->second->version == version) {
            // followZoneLocked refreshes just the files in the folders, so a superseded one has
            // its items read again here, under the folder id stored with it.
            readItems(*it->second, it->first, nullptr);   // in the zone of the moment
            return it->second;
        }
    }
    return nullptr;
}

// The order matters: catching up may replace the file, so the series is looked up after it, and
// the base is copied out while the lock is still held. An unknown UID does not cause a rescan.
std::optional<EventItem> VdirStore::event(const QString& uid) const
{
    auto* self = const_cast<VdirStore*>(this);   // never made const; see followZoneLocked
    NoticeAfterUnlock notice{[self] { self->scheduleChangeNotice(); }};
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    notice.due = self->catchUpLocked(EntityType::Event, uid, false);
    const EventSeries* s = seriesLocked(uid, nullptr, nullptr);
    if (!s)
        return std::nullopt;
    return s->base;
}

QList<ReminderItem> VdirStore::reminders(const ReminderPredicate& predicate) const
{
    QList<ReminderItem> out;
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    for (const auto& [id, folder] : folders_) {
        if (!(folder->kinds() & Folder::Todos))
            continue;
        if (predicate.calendarIdentifiers && !predicate.calendarIdentifiers->contains(id))
            continue;
        for (const auto& [name, file] : folder->files) {
            for (const ReminderItem& r : file->reminders) {
                // Without either bound the window is not applied, so undated reminders are
                // included. With a bound, incomplete ones are tested by due date and completed
                // ones by completion date, and an undated one drops out.
                const bool open = !hasDate(predicate.startDate) && !hasDate(predicate.endDate);
                switch (predicate.kind) {
                case ReminderPredicate::All:
                    break;
                case ReminderPredicate::Incomplete:
                    if (r.completed)
                        continue;
                    if (!open && !inWindow(r.dueDateComponents.toSeconds(), predicate.startDate, predicate.endDate))
                        continue;
                    break;
                case ReminderPredicate::Completed:
                    if (!r.completed)
                        continue;
                    if (!open && !inWindow(r.completionDate, predicate.startDate, predicate.endDate))
                        continue;
                    break;
                }
                out.append(r);
            }
        }
    }
    return out;
}

// Works like event(), but through the reminder index, and returns a copy made under the lock.
std::optional<ReminderItem> VdirStore::reminder(const QString& uid) const
{
    auto* self = const_cast<VdirStore*>(this);   // never made const; see followZoneLocked
    NoticeAfterUnlock notice{[self] { self->scheduleChangeNotice(); }};
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    notice.due = self->catchUpLocked(EntityType::Reminder, uid, false);
    const auto where = reminderIndex_.constFind(uid);
    if (where == reminderIndex_.constEnd())
        return std::nullopt;
    auto f = folders_.find(where->first);
    if (f == folders_.end())
        return std::nullopt;
    auto file = f->second->files.find(where->second);
    if (file == f->second->files.end())
        return std::nullopt;
    for (const ReminderItem& r : file->second->reminders)
        if (r.calendarItemIdentifier == uid)
            return r;
    return std::nullopt;
}

void VdirStore::addChangeListener(const void* owner, std::function<void()> listener)
{
    QMutexLocker lock(&listenersMutex_);
    listeners_.emplace_back(owner, std::move(listener));
}

// The owner pointer is just a key and is not followed; all listeners added under it go at once.
void VdirStore::removeChangeListener(const void* owner)
{
    QMutexLocker lock(&listenersMutex_);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [owner](const auto& l) { return l.first == owner; }),
                     listeners_.end());
}

// The listeners are copied under their lock and called without it, so a listener may add or remove
// listeners without blocking on that mutex.
void VdirStore::notifyChanged()
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kChangedNotification));
    std::vector<std::function<void()>> calls;
    {
        QMutexLocker lock(&listenersMutex_);
        for (const auto& l : listeners_)
            calls.push_back(l.second);
    }
    for (const auto& call : calls)
        call();
}

// With a watcher the notice is handed to it; without one the listeners run right here on the
// calling thread. Callers must have released mutex_ by then, as a listener may query the store.
void VdirStore::scheduleChangeNotice()
{
    if (watcher_)
        watcher_->postNotice();
    else
        notifyChanged();
}

// Turns a UID into a file name of plain ASCII: "a/b..c" becomes "a_b__c.ics" and ".x" becomes
// "_x.ics". Different UIDs can give the same name, as "a/b" and "a:b" do.
QString VdirStore::fileNameForUid(const QString& uid)
{
    QString name;
    name.reserve(uid.size());
    for (const QChar ch : uid) {
        const bool safe = (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            || QStringLiteral("._@+=-").contains(ch);
        name.append(safe ? ch : QLatin1Char('_'));
    }
    // No hidden file and no "..", even though no separator can remain.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("__"));
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    if (name.isEmpty())
        name = QStringLiteral("item");
    // All characters are ASCII by now, so 200 characters are 200 bytes, and with the suffix the
    // name has at most 204, below the usual limit of 255.
    if (name.size() > 200)
        name = name.left(200);
    return name + QStringLiteral(".ics");
}

} // namespace CalendarStore
