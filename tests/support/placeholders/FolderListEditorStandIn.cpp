/*
 * Shows a centred text over a button, and each click on the button calls the answer with (0, 0).
 * The widget does not close itself; that is left to whoever gets the answer.
 */
#include "tests/support/placeholders/FolderListEditorStandIn.h"

#include "platform/core/Strings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FolderListEditorStandIn::FolderListEditorStandIn(std::function<void(int, int)> answer, QWidget* parent)
    : QWidget(parent), answer_(std::move(answer))
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(LocalizedString(QStringLiteral("sh_panel_01")), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* done = new QPushButton(LocalizedString(QStringLiteral("sh_panel_02")), this);
    layout->addWidget(text, 1);
    layout->addWidget(done);
    connect(done, &QPushButton::clicked, this, [this] {
        // An empty std::function would throw when called.
        if (answer_)
            answer_(0, 0);
    });
}
