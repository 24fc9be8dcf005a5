#pragma once
// The panel of the store's tags that the tag row's list button opens. It
// stands in until the list's own tag list view is wired here: the same
// answers (code 1 with a chosen name, 0 when closed).

#include <QStringList>
#include <QWidget>

class QListWidget;

class TagListPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 360;

    // names: the tags to offer.
    TagListPanel(const QStringList& names, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    void choose(int row);

signals:
    void answered(int code, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QListWidget* list_;
};
