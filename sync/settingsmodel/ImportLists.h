#pragma once
// The lists of the two one-way imports, without widgets: what is shown, in
// which order, which rows are ticked, and what the sort menus answer.
#include "sync/settingsmodel/RowTicks.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The title of the note-service settings note, never listed.
inline constexpr const char* kSettingsNoteTitle = "Settings (Velvet Quilo) - Do not delete this note";
// Drive documents whose titles contain this are the program's own, never listed.
inline constexpr const char* kOwnDocumentMark = "VelvetQuilo_";

// The answer to a sort menu row: the new order, the popup text's key (empty: no
// popup) and whether anything changes at all.
struct SortMenuAnswer {
    bool handled = false;  // false: the row is ignored, the menu stays
    int order = 0;
    QString popupKey;
};

// The note-service import list. Orders: 0 the service's order (last edited
// first), 1 creation time (newest first), 2 title (A to Z).
class EvernoteImportList {
public:
    struct Note {
        QString guid;
        QString title;
        int64_t created = 0;  // milliseconds since 1970
        int64_t updated = 0;
        bool active = true;
        bool hasResources = false;
    };

    // Keeps every listed note but the first settings note, then shows them in the current order.
    void setNotes(std::vector<Note> notes);
    const std::vector<Note>& noteList() const { return noteList_; }

    int listOrder() const { return listOrder_; }
    // Rebuilds the shown list in an order; every tick is cleared.
    void changeListOrder(int order);
    const std::vector<Note>& fileList() const { return fileList_; }

    bool isTicked(int row) const;
    void flipTick(int row);
    int tickedCount() const;
    bool canImport() const { return tickedCount() > 0; }
    std::vector<Note> tickedNotes() const;

    // The row's detail: the creation time in order 1, else the update time (seconds).
    double detailSeconds(int row) const;
    QString rowImage(int row) const;  // "list_image.png" with resources, else "list.png"

    // Menu 4: row 0 the service's order ("23_01"), 1 creation ("23_02"), 2 title
    // ("23_03"); another row keeps the order without a popup.
    static SortMenuAnswer sortMenuAnswer(int currentOrder, int row);
    static QString sortButtonImage(int order);
    // The preselected value to open menu 4 with, so that it marks this order's row.
    static int menuPreselected(int order);

private:
    std::vector<Note> noteList_;
    std::vector<Note> fileList_;
    RowTicks ticks_;
    int listOrder_ = 0;
};

// The Drive import list. Orders: 0 the service's order, 1 title (A to Z).
class DriveImportList {
public:
    struct Document {
        QString id;
        QString title;
        double lastViewedByMe = 0;  // seconds since 1970, 0 when never
        bool trashed = false;
    };

    // Appends a page of the listing (trashed documents are left out).
    void addPage(const std::vector<Document>& page);
    void clear();
    const std::vector<Document>& servNoteArray() const { return servNoteArray_; }

    int listOrder() const { return listOrder_; }
    void changeListOrder(int order);
    const std::vector<Document>& fileList() const { return fileList_; }

    bool isTicked(int row) const;
    void flipTick(int row);
    int tickedCount() const;
    std::vector<Document> tickedDocuments() const;

    static bool isListed(const Document& doc);
    // Menu 3: row -1 ignored, 0 date ("23_01"), 1 title ("23_03"), another row
    // keeps the current order without a popup.
    static SortMenuAnswer sortMenuAnswer(int currentOrder, int row);
    // Empty for an order without a picture (the button keeps its picture).
    static QString sortButtonImage(int order);

private:
    std::vector<Document> servNoteArray_;
    std::vector<Document> fileList_;
    RowTicks ticks_;
    int listOrder_ = 0;
};
