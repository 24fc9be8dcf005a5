#pragma once
// The part of a question a table of cases varies: its style, its buttons and
// which of them cancels. A table's row adds what it expects:
//     struct Case : QuestionCase { int expected; };
//     {{"delete sheet", Style::ActionSheet, {"Delete", "Cancel"}, 1}, 1}

#include "platform/ui/Alerts.h"

struct QuestionCase {
    const char* name;
    AlertQuestion::Style style;
    QStringList buttons;
    int cancelIndex;

    // The question of that shape, its other parts as a fresh one has them.
    AlertQuestion question() const
    {
        AlertQuestion q;
        q.style = style;
        q.buttons = buttons;
        q.cancelIndex = cancelIndex;
        return q;
    }
};
