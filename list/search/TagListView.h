#pragma once
// The tag chooser that drops over the top of the note table (the editor's
// tag field uses it too): the folder's tags as token buttons, wrapped into
// rows, in a scroll area at most 156 points high. Reports through
// TagListViewDelegate: 1 and the tag name (empty: the choice cleared) when a
// tag is chosen, 0 when the chooser is dismissed by a tap elsewhere.

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QLabel;
class QScrollArea;

class TagListViewDelegate {
public:
    virtual ~TagListViewDelegate() = default;
    virtual void Response_TagListView(int code, const QString& tag) = 0;
};

class TagListView : public QWidget {
    Q_OBJECT
public:
    // viewMode 0: the list (430 wide); any other: the editor (768 wide).
    TagListView(int folderIdx, int viewMode, QWidget* parent = nullptr);

    void setDelegate(TagListViewDelegate* d) { delegate_ = d; }
    // The folder's tags (name and use count), sorted by name; the store
    // reads them off the UI thread and hands them here.
    void reloadData(const QList<std::pair<QString, int>>& tags);
    void setBGFrame(const QRect& r);
    void setViewPos(const QPoint& p);
    void clearSelectTag();
    void OnClickTag(int number);

    int folderIdx() const { return folderIdx_; }
    QStringList tagNames() const;
    QList<QRect> tokenFrames() const;
    QRect tagAreaFrame() const;
    bool showsNoResult() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    TagListViewDelegate* delegate_ = nullptr;
    int folderIdx_;
    int viewMode_;
    QList<std::pair<QString, int>> tagArray_;
    QScrollArea* tagView_;
    QWidget* content_;
    QLabel* noResult_;
    QLabel* bottomImg_;
    QList<QWidget*> tokens_;
    int contentHeight_ = 54;
};
