#pragma once
// The tag row's token field: a tag icon, the tags as chips, a line for typing
// and a button for the tag list. Typed text becomes tags on Return or ","
// (TagRules decide what is added); Backspace on an empty line removes the last
// chip, a chip's cross removes it. Suggestions come from the names given.
// The field grows downwards as chips wrap; it reports its new height.

#include "platform/ui/KeyboardModel.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class DrawnButton;
class QCompleter;
class QLabel;
class QLineEdit;
class TagChip;

class TagField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 38;
    static constexpr int kChipHeight = 26;

    explicit TagField(QWidget* parent = nullptr);

    QStringList tokens() const { return tokens_; }
    // Replaces the chips without signals (loading a note).
    void setTokens(const QStringList& tokens);
    // Adds typed or chosen text by the tag rules; true when chips were added.
    bool addTag(const QString& text);
    void removeToken(int index);

    QString typedText() const;
    // Empties the typed line and its undo steps.
    void clearTyped();
    QLineEdit* lineEdit() const { return edit_; }
    DrawnButton* listButton() const { return listButton_; }
    QLabel* tagIcon() const { return icon_; }
    bool isEditing() const;
    // The hint in the row when a tag was refused (a note has as many as it
    // takes); hidden once the user types or a tag goes.
    QLabel* refusalHint() const { return refusal_; }

    void setPlaceholder(const QString& text);
    // The text colour (chips and typing); the placeholder takes it at alpha 0.4.
    void setTextColor(const QColor& color);
    QColor textColor() const { return color_; }
    // The colour the two icons are drawn in.
    void setIconColor(const QColor& color);
    // A backdrop while the field floats over the body; transparent for none.
    void setBackdrop(const QColor& color);
    void setSuggestions(const QStringList& names);

    // Lays the chips out for the width and returns the height it needs.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // Sets its height to what its width needs.
    void sizeToFit();

signals:
    void cellAdded(int index);
    void cellRemoved(int index);
    void resized(int height);
    void editingBegan();
    void editingEnded();
    void listButtonTapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuildChips();
    int layoutChips(int width, bool apply) const;
    void refreshPlaceholder();
    // Shows the refusal hint with text in the row, or hides it for none.
    void showRefusal(const QString& text);

    QStringList tokens_;
    QList<TagChip*> chips_;
    QLabel* icon_ = nullptr;
    QLabel* refusal_ = nullptr;
    QLineEdit* edit_ = nullptr;
    FocusEditing editing_;
    DrawnButton* listButton_ = nullptr;
    QCompleter* completer_ = nullptr;
    QString placeholder_;
    QColor color_ = QColor(90, 76, 68);
    QColor iconColor_ = QColor(0, 0, 0);
    QColor backdrop_ = Qt::transparent;
    int lastHeight_ = kMinHeight;
};
