#pragma once
// The usage row of the sync settings screens: the bar of the used share, a
// title and the "used / limit" text. EvernoteInfoCell shows this month's
// uploads, GoogleInfoCell the storage used (its text shrinks to fit).

#include <QWidget>

class QLabel;
class QProgressBar;

class SyncInfoCell : public QWidget {
public:
    SyncInfoCell(const QString& titleKey, bool shrinkSubtitle, QWidget* parent = nullptr);

    // The bar's value, 0 to 1.
    void setUsage(float usage);
    float usage() const;
    QString subtitle() const;
    void setSubtitle(const QString& text);

    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* title() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QProgressBar* progressBar_;
    QLabel* title_;
    QLabel* subtitle_;
    bool shrink_;
};

class EvernoteInfoCell : public SyncInfoCell {
public:
    explicit EvernoteInfoCell(QWidget* parent = nullptr);
};

class GoogleInfoCell : public SyncInfoCell {
public:
    explicit GoogleInfoCell(QWidget* parent = nullptr);
};
