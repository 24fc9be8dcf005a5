#pragma once
// One folder tile of the folder panel (318 x 82): theme picture, icon, title
// (and a subtitle for calendar and reminder-list mirrors), item count with an
// overdue badge, or a key for a locked folder, plus the selection and drop
// highlights. Taps go to the delegate; a tap in the top strip of a tile that
// is not first on its page means the tile above (the strip lies over it).

#include "model/Data_Folder.h"
#include "shell/panel/FolderPanelRules.h"

#include <QWidget>

#include <memory>

class QLabel;

class FolderItemDelegate {
public:
    virtual ~FolderItemDelegate() = default;
    // code 1: this tile; 2: the tile above it.
    virtual void Response_FolderItem(int code, int folderIdx, int pageIdx) = 0;
};

class FolderItem : public QWidget {
    Q_OBJECT
public:
    FolderItem(const QRect& frame, int pageIdx, std::shared_ptr<Data_Folder> folder, bool isFirstOfPage,
               QWidget* parent = nullptr);

    // Shows folder at frame, as a tile just made with these arguments shows it:
    // the highlights go with their animations, and everything read from the
    // previous folder is read from this one (the panel keeps its tiles across
    // rebuilds). A null folder shows an empty one.
    void reset(const QRect& frame, int pageIdx, std::shared_ptr<Data_Folder> folder, bool isFirstOfPage);

    void setDelegate(FolderItemDelegate* d) { delegate_ = d; }
    const Data_Folder& folderData() const { return *folder_; }
    std::shared_ptr<Data_Folder> folderRef() const { return folder_; }
    void setFolderData(std::shared_ptr<Data_Folder> folder);
    int pageIdx() const { return pageIdx_; }
    bool isFirstOfPage() const { return isFirstOfPage_; }

    // Reads the folder afresh from the store and redraws everything.
    void refreshFolderInfo();
    // Rebuilds icon, counts and key from the folder.
    void setFolderInfo();
    // Rewrites the count and badge texts only.
    void refreshNoteCount();
    void UpdateItemSelect(bool selected);
    // 1 shows the drop highlight, 2 plays the drop animation, else hides it.
    void setDrag(int mode);

    // What is shown (tests).
    bool keyVisible() const { return showKey_; }
    bool countsVisible() const { return showCounts_; }
    bool badgeVisible() const { return showCounts_ && showBadge_; }
    QString countText() const { return countText_; }
    QString overdueText() const { return overdueText_; }
    // Where the counts and the badge are drawn, and the title's room.
    FolderPanelRules::TileCounts countPlaces() const;
    double selectionAlpha() const;
    double dropAlpha() const;

    // The touch rules, as a release at that point does them.
    void touchEndedAt(const QPointF& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void clickItem();
    void clickItemPre();
    QLabel* shownHighlight(QLabel*& slot, const QString& art);

    FolderItemDelegate* delegate_ = nullptr;
    std::shared_ptr<Data_Folder> folder_;
    int pageIdx_ = 0;
    bool isFirstOfPage_ = false;
    bool showKey_ = false;
    bool showCounts_ = false;
    bool showBadge_ = false;
    QString countText_;
    QString overdueText_;
    QImage picture_;
    QImage icon_;
    QLabel* selImage_ = nullptr;
    QLabel* dragImage_ = nullptr;
};
