/*
 * Turns the category of a failed operation into a list entry with a localized heading. addError
 * asks the service variant whether it accepts the category, finds the target list through listFor
 * and the heading through messageIndexForCategory and getErrorMessageWithCode, then appends the
 * entry, creating the list when it is the first. The variants override these virtual steps to set
 * their accepted range, add a tag list or supply one more message.
 */
#include "sync/SyncErrorList.h"

#include "platform/core/Strings.h"

#include <array>

namespace {

// Message keys by index. 1 to 19 are the note service's published error codes,
// the rest the categories' own messages; 17 has no text.
constexpr std::array<const char*, 34> kMessageKeys = {
    "30_08_e", "30_09",  "104_20", "104_23", "104_24", "104_25", "104_26", "104_27", "104_28",
    "104_29",  "104_30", "104_31", "104_32", "104_33", "104_34", "104_35", "104_36", nullptr,
    "104_38",  "104_39", "104_40", "105_01", "105_02", "105_03", "105_04", "105_05", "105_06",
    "105_07",  "105_08", "105_09", "105_10", "105_11", "18_03_e", "18_04",
};
constexpr int kLastCommonIndex = 32;   // 33 is Drive's own
constexpr int kDriveOnlyIndex = 33;

// Looked up with an empty default: a missing text shows nothing, not the key.
QString messageForKey(const char* key)
{
    if (!key)
        return QString();
    const QString k = QString::fromLatin1(key);
    const QString text = LocalizedString(k);
    // Getting the key itself back counts as having no text.
    return text == k ? QString() : text;
}

// Deletions, tags and general errors are left out, so their entries keep errortype and erroridx at
// -1 in the note service's variant too.
bool isItemCategory(int category)
{
    using namespace SyncErrorCategory;
    return category == NoteNotCreated || category == NoteNotChanged || category == FolderNotCreated ||
           category == FolderNotChanged;
}

} // namespace

SyncErrorList::~SyncErrorList() = default;

// The result indexes kMessageKeys, so these numbers must move with that table: NoteNotChanged
// (104) gives 26, which is key 105_06. NoteListOnly (109) has no message and gives -1.
int SyncErrorList::messageIndexForCategory(int category)
{
    switch (category) {
    case SyncErrorCategory::TagNotCreated:
    case SyncErrorCategory::TagNotChanged:
    case SyncErrorCategory::TagNotDeleted: return 22;
    case SyncErrorCategory::NoteNotCreated: return 24;
    case SyncErrorCategory::NoteNotChanged: return 26;
    case SyncErrorCategory::NoteNotDeleted: return 27;
    case SyncErrorCategory::FolderNotCreated: return 23;
    case SyncErrorCategory::FolderNotChanged: return 25;
    case SyncErrorCategory::FolderNotDeleted: return 21;
    case SyncErrorCategory::SignInRefused: return 0;
    case SyncErrorCategory::LimitReached: return 14;
    case SyncErrorCategory::NoteTooLarge: return 33;
    default: return -1;
    }
}

// Relies on the category numbers being consecutive within each group. Returns the address of the
// optional rather than its content, so that addError can create a list that does not exist yet;
// null means there is no list here, as for the tag categories.
std::optional<QList<SyncError>>* SyncErrorList::listFor(int category)
{
    if (category >= SyncErrorCategory::NoteNotCreated && category <= SyncErrorCategory::NoteNotDeleted)
        return &noteList;
    if (category >= SyncErrorCategory::FolderNotCreated && category <= SyncErrorCategory::FolderNotDeleted)
        return &notebookList;
    if (category >= SyncErrorCategory::SignInRefused && category <= SyncErrorCategory::NoteTooLarge)
        return &generalList;
    return nullptr;
}

void SyncErrorList::addError(int category, int code, const QString& detail, const QString& info)
{
    if (!accepts(category))
        return;
    // Handled before the message lookup, which has no index for this category and would drop it.
    if (category == SyncErrorCategory::NoteListOnly) {
        if (!noteList)
            noteList.emplace();
        return;
    }
    std::optional<QList<SyncError>>* list = listFor(category);
    const int message = messageIndexForCategory(category);
    if (!list || message < 0)
        return;
    // The lookup is virtual so that GoogleErrorList can supply index 33, which the base answers
    // with an empty text.
    SyncError error(code, getErrorMessageWithCode(message), detail, info);
    if (recordsItems() && isItemCategory(category)) {
        const bool aboutNote =
            category == SyncErrorCategory::NoteNotCreated || category == SyncErrorCategory::NoteNotChanged;
        error.errortype = aboutNote ? 2 : 1;
        error.erroridx = idx;
        error.errorDescription = detail;
    }
    if (!*list)
        list->emplace();
    (*list)->append(error);
}

QString SyncErrorList::getErrorMessageWithCode(int index) const
{
    if (index < 0 || index > kLastCommonIndex)
        return QString();
    return messageForKey(kMessageKeys[size_t(index)]);
}

bool EvernoteErrorList::accepts(int category) const
{
    return category >= SyncErrorCategory::TagNotCreated && category <= SyncErrorCategory::LimitReached;
}

// Tags are tested first because the base has no list for them and would return null.
std::optional<QList<SyncError>>* EvernoteErrorList::listFor(int category)
{
    if (category >= SyncErrorCategory::TagNotCreated && category <= SyncErrorCategory::TagNotDeleted)
        return &tagList;
    return SyncErrorList::listFor(category);
}

bool GoogleErrorList::accepts(int category) const
{
    return category >= SyncErrorCategory::NoteNotCreated && category <= SyncErrorCategory::NoteTooLarge;
}

QString GoogleErrorList::getErrorMessageWithCode(int index) const
{
    if (index == kDriveOnlyIndex)
        return messageForKey(kMessageKeys[size_t(index)]);
    return SyncErrorList::getErrorMessageWithCode(index);
}
