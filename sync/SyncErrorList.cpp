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
    return text == k ? QString() : text;
}

bool isItemCategory(int category)
{
    return category == 103 || category == 104 || category == 106 || category == 107;
}

} // namespace

SyncErrorList::~SyncErrorList() = default;

int SyncErrorList::messageIndexForCategory(int category)
{
    switch (category) {
    case 100:
    case 101:
    case 102: return 22;
    case 103: return 24;
    case 104: return 26;
    case 105: return 27;
    case 106: return 23;
    case 107: return 25;
    case 108: return 21;
    case 110: return 0;
    case 111: return 14;
    case 112: return 33;
    default: return -1;
    }
}

std::optional<QList<SyncError>>* SyncErrorList::listFor(int category)
{
    if (category >= 103 && category <= 105)
        return &noteList;
    if (category >= 106 && category <= 108)
        return &notebookList;
    if (category >= 110 && category <= 112)
        return &generalList;
    return nullptr;
}

void SyncErrorList::addError(int category, int code, const QString& detail, const QString& info)
{
    if (!accepts(category))
        return;
    if (category == 109) {
        if (!noteList)
            noteList.emplace();
        return;
    }
    std::optional<QList<SyncError>>* list = listFor(category);
    const int message = messageIndexForCategory(category);
    if (!list || message < 0)
        return;
    SyncError error(code, getErrorMessageWithCode(message), detail, info);
    if (recordsItems() && isItemCategory(category)) {
        error.errortype = category == 103 || category == 104 ? 2 : 1;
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

bool EvernoteErrorList::accepts(int category) const { return category >= 100 && category <= 111; }

std::optional<QList<SyncError>>* EvernoteErrorList::listFor(int category)
{
    if (category >= 100 && category <= 102)
        return &tagList;
    return SyncErrorList::listFor(category);
}

bool GoogleErrorList::accepts(int category) const { return category >= 103 && category <= 112; }

QString GoogleErrorList::getErrorMessageWithCode(int index) const
{
    if (index == kDriveOnlyIndex)
        return messageForKey(kMessageKeys[size_t(index)]);
    return SyncErrorList::getErrorMessageWithCode(index);
}
