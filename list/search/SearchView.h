#pragma once
// The search bar that covers the quick-entry bar in search mode: a tag button
// with the chosen tag at the left, the search field and a cancel button. Its
// owner hears it through SearchViewDelegate:
//   0 the field began editing, 1 the tag button was tapped, 5 the delayed
//   search fired (the text), 6 the search was cancelled by the owner,
//   7 the cancel button was tapped.

#include "list/search/SearchRules.h"

#include <QWidget>

class DrawnButton;
class QLabel;
class QLineEdit;

class SearchViewDelegate {
public:
    virtual ~SearchViewDelegate() = default;
    virtual void Response_SearchView(int code, const QString& text) = 0;
};

class SearchView : public QWidget {
    Q_OBJECT
public:
    explicit SearchView(const QRect& frame, QWidget* parent = nullptr);
    static constexpr int kSlideMs = 300;

    void setDelegate(SearchViewDelegate* d) { delegate_ = d; }
    // Puts the cursor into the search field.
    void OnSearch();
    // Ends editing of the field and closes the tag mode.
    void closeKeyboard();
    // Clears isSearching, empties the field, ends editing and reports 6.
    void cancelSearch();
    void resetTagField();
    // Shows a chosen tag (empty: none) and closes the tag mode.
    void setTag(const QString& name);
    void OnTag();
    void OnCancel();

    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool on) { isEditing_ = on; }
    bool isSearching() const { return isSearching_; }
    bool isSelecting() const { return isSelecting_; }
    int currMode() const { return currMode_; }
    bool fieldHasFocus() const;
    QLineEdit* field() const { return field_; }
    QLabel* tagLabel() const { return tagLabel_; }
    SearchDelay* delay() const { return delay_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBar();
    void animateLayout();
    void place(const SearchRules::BarLayout& l);
    SearchRules::BarLayout placed() const;
    void closeTagView();
    void endEditing();
    void setFieldText(const QString& text);
    void report(int code, const QString& text = {});

    SearchViewDelegate* delegate_ = nullptr;
    DrawnButton* btnTag_;
    QLabel* tagLabel_;
    QWidget* imgLine_;
    QLineEdit* field_;
    DrawnButton* btnCancel_;
    SearchDelay* delay_;
    int currMode_ = 0;
    bool isEditing_ = false;
    bool isSelecting_ = false;
    bool isSearching_ = false;
    bool settingText_ = false;
    QString searchText_;
};
