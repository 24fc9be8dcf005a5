#pragma once
// The info panel as the editor hosts it: a TodoInfo on the editor's note
// whose answers (codes 0-4) go to a function.

#include "editor/info/TodoInfo.h"

#include <functional>
#include <memory>

class AnsweringTodoInfo : public TodoInfo, private TodoInfoDelegate {
    Q_OBJECT
public:
    AnsweringTodoInfo(Data_Note& note, std::function<void(int)> answer, QWidget* parent = nullptr);
    void redraw(Data_Note& note) override { resetUI(note); }

private:
    void Response_TempleteInfo(int code) override;
    std::function<void(int)> answer_;
};

std::unique_ptr<InfoPanel> makeTodoInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)> answer);
