/*
 * Draws a usage bar with a title and a right-aligned amount text at fixed positions. The
 * constructor sets up the child widgets; setUsage and setSubtitle then change the bar and the text
 * independently of each other. The two subclasses differ in title key and in whether the text
 * shrinks.
 */
#include "sync/settingsscreens/SyncInfoCell.h"

#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

namespace {
constexpr int kBarSteps = 1000;
}

SyncInfoCell::SyncInfoCell(const QString& titleKey, bool shrinkSubtitle, QWidget* parent)
    : QWidget(parent), progressBar_(new QProgressBar(this)), title_(new QLabel(this)), subtitle_(new QLabel(this)),
      shrink_(shrinkSubtitle)
{
    setAttribute(Qt::WA_TranslucentBackground);
    progressBar_->setGeometry(50, 14, 440, 10);
    progressBar_->setRange(0, kBarSteps);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; border-radius: 4px; background: rgb(220,220,224); }"
        "QProgressBar::chunk { border-radius: 4px; background: rgb(0,122,255); }"));
    // The title and subtitle rectangles overlap (x 50 to 410, y 37 to 57), so both need a
    // transparent background.
    title_->setGeometry(50, 28, 360, 40);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_->setWordWrap(true);
    title_->setFont(FunctionAppearance::defaultFontWithSize(13));
    const QColor grey = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    title_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(grey.name()));
    title_->setText(LocalizedString(titleKey));
    subtitle_->setGeometry(50, 37, 440, 20);
    subtitle_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subtitle_->setFont(FunctionAppearance::defaultFontWithSize(14));
    subtitle_->setStyleSheet(QStringLiteral("color: rgb(56,84,135); background: transparent;"));
}

void SyncInfoCell::setUsage(float usage)
{
    // Shares outside the range are cut to 0 or 1, and adding 0.5 rounds to the nearest step:
    // 0.3336 becomes 334, which usage() gives back as 0.334.
    const float clamped = usage < 0 ? 0 : usage > 1 ? 1 : usage;
    progressBar_->setValue(int(clamped * kBarSteps + 0.5f));
}

float SyncInfoCell::usage() const { return float(progressBar_->value()) / kBarSteps; }

QString SyncInfoCell::subtitle() const { return subtitle_->text(); }

void SyncInfoCell::setSubtitle(const QString& text)
{
    subtitle_->setText(text);
    if (!shrink_)
        return;
    // The storage text shrinks to the label's width.
    QFont f = FunctionAppearance::defaultFontWithSize(14);
    // Each call starts again from 14, so a shorter text regains its size. The loop ends at 8 even
    // if the text is still too wide.
    while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(text) > subtitle_->width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    subtitle_->setFont(f);
}

EvernoteInfoCell::EvernoteInfoCell(QWidget* parent) : SyncInfoCell(QStringLiteral("104_04"), false, parent) {}

GoogleInfoCell::GoogleInfoCell(QWidget* parent) : SyncInfoCell(QStringLiteral("104_04_01"), true, parent) {}
