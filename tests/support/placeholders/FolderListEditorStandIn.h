#pragma once
// Stands in for the folder list editor until the folder screens exist: it
// says so, and its Done button answers 0 (done without changes).

#include <QWidget>

#include <functional>

class FolderListEditorStandIn : public QWidget {
    Q_OBJECT
public:
    // answer(code, info): the editor's answers.
    explicit FolderListEditorStandIn(std::function<void(int, int)> answer, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {320, 180}; }

private:
    std::function<void(int, int)> answer_;
};
