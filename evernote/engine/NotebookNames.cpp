/*
 * Builds notebook names from folder titles and reads them back. The name functions put a mark in
 * front of a title, the check functions search a name for a mark's pattern, and
 * folderTitleFromNotebookName strips the marks again. The written marks and the patterns are
 * separate strings, so a changed mark must be changed in both or names will no longer be
 * recognised.
 */
#include "evernote/engine/NotebookNames.h"

#include "evernote/client/ServiceLimits.h"

#include "toolkit/text/TextRegex.h"

namespace NotebookNames {

const char* const kSyncedPattern = R"(\s*\[\s*Quilo\s*\]\s*)";
const char* const kSyncOffPattern = R"(\s*\[\s*Quilo\s+Sync\s+Off\s*\]\s*)";
const char* const kDeletedPattern = R"(\s*\[\s*Quilo\s+Deleted\s*\]\s*)";
const char* const kNoFolderPattern = R"(\s*\[\s*Quilo\s*\]\s*.No\s+Folder\s*)";

namespace {

QString caseless(const char* pattern)
{
    return QStringLiteral("(?i)") + QString::fromLatin1(pattern);
}

bool contains(const QString& name, const char* pattern)
{
    // A regex run that fails counts as no mark found, so callers cannot tell it from an unmarked
    // name.
    bool ok = true;
    const vqtext::RegexMatch m = vqtext::regexFirstMatch(name, caseless(pattern), 0, &ok);
    return ok && m.found();
}

} // namespace

QString syncedName(const QString& folderTitle) { return QStringLiteral("[Quilo] ") + folderTitle; }
QString syncOffName(const QString& folderTitle) { return QStringLiteral("[Quilo Sync Off] ") + folderTitle; }
QString deletedName(const QString& folderTitle) { return QStringLiteral("[Quilo Deleted] ") + folderTitle; }
QString noFolderName() { return QStringLiteral("[Quilo] .No Folder"); }

int folderTitleMax()
{
    // The sync-off mark is 17 characters with its blank, so a title gets the service's limit less
    // 20.
    constexpr int kDuplicateRoom = 3;   // "_" per same title
    const QString longestMark = syncOffName(QString());
    return int(ServiceLimits::notebookNameMax() - longestMark.size() - kDuplicateRoom);
}

QString fitFolderTitle(const QString& title)
{
    // Counts code points, so a character stored as two QChars counts once.
    if (title.toUcs4().size() <= folderTitleMax())
        return title;
    return ServiceLimits::fit(title, folderTitleMax());
}

bool checkSyncPrefix(const QString& name) { return contains(name, kSyncedPattern); }
bool checkNoSyncPrefix(const QString& name) { return contains(name, kSyncOffPattern); }
bool checkDeletedPrefix(const QString& name) { return contains(name, kDeletedPattern); }
bool checkNoFolderPrefix(const QString& name) { return contains(name, kNoFolderPattern); }

QString stripMark(const QString& name, const char* pattern)
{
    return vqtext::regexReplaceAll(name, caseless(pattern), QString());
}

QString folderTitleFromNotebookName(const QString& name)
{
    // The synced pattern wants the closing bracket straight after the word, blanks aside, so
    // "[Quilo Sync Off]" needs its own pass. Blanks beside a mark go with it: "A [Quilo] B"
    // becomes "AB".
    QString title = name;
    if (checkNoSyncPrefix(title))
        title = stripMark(title, kSyncOffPattern);
    if (checkDeletedPrefix(title))
        title = stripMark(title, kDeletedPattern);
    return stripMark(title, kSyncedPattern);
}

QString settingsNoteTitle() { return QStringLiteral("Settings (Velvet Quilo) - Do not delete this note"); }

bool isSettingsNote(const QString& title)
{
    return !title.isEmpty() && title.contains(settingsNoteTitle(), Qt::CaseSensitive);
}

bool isSettingsNoteTitleIgnoringCase(const QString& title)
{
    return title.compare(settingsNoteTitle(), Qt::CaseInsensitive) == 0;
}

} // namespace NotebookNames
