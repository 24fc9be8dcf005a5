/*
 * Looks up a paper's colour in a fixed table by its number; -1 or 18 falls back to entry 0, so no
 * index reads past the table.
 */
#include "toolkit/appearance/PaperTones.h"

namespace PaperTones {

QColor tone(int paper)
{
    static const QColor tones[18] = {
        {250, 247, 240}, {246, 246, 246}, {236, 240, 244}, {250, 244, 226}, {232, 236, 246}, {248, 236, 234},
        {244, 238, 226}, {52, 56, 62},    {240, 232, 218}, {40, 44, 52},    {58, 52, 66},    {62, 52, 44},
        {238, 242, 230}, {230, 238, 242}, {244, 240, 214}, {24, 44, 66},    {236, 238, 239}, {228, 226, 222},
    };
    return tones[paper >= 0 && paper < 18 ? paper : 0];
}

} // namespace PaperTones
