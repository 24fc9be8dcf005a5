// The desktop pictures behind the folder panel: its texts are white, and its
// small calendar darkens its digits except over picture 4, where it lightens
// them. Each picture must let both read.

#include "app/DesktopPictures.h"

#include <QColor>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) { return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c)); }

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

} // namespace

TEST(DesktopPictures, WhitePanelTextsAndTheSmallCalendarReadOnEveryPicture)
{
    for (int value = 0; value < DesktopPictures::kCount; ++value) {
        SCOPED_TRACE(value);
        const QImage img = DesktopPictures::picture(value, QSize(1024, 1024));
        ASSERT_FALSE(img.isNull());
        // The panel's area: the left third, where the texts and the calendar sit.
        for (const QPoint at : {QPoint(80, 80), QPoint(150, 250), QPoint(100, 700)}) {
            const double bg = luminance(img.pixel(at));
            EXPECT_GE(contrast(1.0, bg), 3.0) << "white text at " << at.x() << "," << at.y();
            // The calendar's digits: black at half alpha multiplied in, or
            // white at 0.6 lightened in over picture 4.
            const double digit = value == 4 ? luminance(qRgb(153, 153, 153)) : bg * 0.25;
            EXPECT_GE(contrast(digit, bg), value == 4 ? 3.0 : 1.9) << "digits at " << at.x() << "," << at.y();
        }
    }
}
