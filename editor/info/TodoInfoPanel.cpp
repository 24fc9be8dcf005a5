/*
 * A panel that is its own delegate: it registers itself in the constructor body, once its delegate
 * base exists, and drops the codes if the function is empty.
 */
#include "editor/info/TodoInfoPanel.h"

AnsweringTodoInfo::AnsweringTodoInfo(Data_Note& note, std::function<void(int)> answer, QWidget* parent)
    : TodoInfo(note, nullptr, parent)
    , answer_(std::move(answer))
{
    setDelegate(this);
}

void AnsweringTodoInfo::Response_TempleteInfo(int code)
{
    if (answer_)
        answer_(code);
}

std::unique_ptr<InfoPanel> makeTodoInfoPanel(QWidget* parent, Data_Note& note, std::function<void(int)> answer)
{
    auto panel = std::make_unique<AnsweringTodoInfo>(note, std::move(answer), parent);
    panel->resetUI(note);
    return panel;
}
