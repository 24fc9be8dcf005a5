/*
 * Shows a titled list of names on a rounded, nearly opaque card and reports the outcome through
 * one signal. A click on a row goes through choose, which answers code 1 with that row's text; the
 * close button answers code 0 with an empty name. The panel does not hide or delete itself after
 * an answer, so that is left to the receiver.
 */
#include "editor/tags/TagListPanel.h"

#include "platform/core/Strings.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

TagListPanel::TagListPanel(const QStringList& names, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    auto* title = new QLabel(LocalizedString(QStringLiteral("tags.list_title")), this);
    title->setFont(FunctionAppearance::defaultBoldFontWithSize(16));
    title->setGeometry(16, 8, kWidth - 90, 32);
    auto* close = new QPushButton(LocalizedString(QStringLiteral("tags.list_close")), this);
    close->setFlat(true);
    close->setGeometry(kWidth - 80, 8, 70, 32);
    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFont(FunctionAppearance::defaultFontWithSize(15));
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item { height: 38px; }"));
    list_->setGeometry(8, 46, kWidth - 16, kHeight - 54);
    list_->addItems(names);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    connect(close, &QPushButton::clicked, this, [this] { emit answered(0, QString()); });
}

void TagListPanel::choose(int row)
{
    // item returns null for a row outside the list, so choose(-1) still answers code 1, with an
    // empty name.
    QListWidgetItem* item = list_->item(row);
    emit answered(1, item ? item->text() : QString());
}

void TagListPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Kept one pixel inside the widget so that the outline drawn along this path is not clipped at
    // the edges.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(path, QColor(255, 255, 255, 245));
    p.setPen(QColor(0, 0, 0, 50));
    p.drawPath(path);
}
