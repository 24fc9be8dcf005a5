/*
 * Keeps the picker values and their Cancel values. A selection is checked or clamped and then
 * stored at once; cancel() puts back what was saved at construction or at the latest reopening.
 * ThemeState drives two of the other states: it opens them with its background and font, and
 * comeBack() collects the results after their screens close. Rows and stored values differ for
 * types, backgrounds and colours, so the conversions in both directions must stay in step.
 */
#include "settings/folders/FolderPickerStates.h"

#include "platform/core/Strings.h"

namespace FolderPickers {

namespace {

QString L(const QString& key) { return LocalizedString(key); }

NoteTypeRow composed(const char* a, const char* b, const char* image, int type)
{
    // Both keys travel in one string, and label() splits it at the bar when the text is needed:
    // 103_02|103_03 gives the first text, then the second in brackets.
    return {QStringLiteral("%1|%2").arg(QLatin1String(a), QLatin1String(b)), QLatin1String(image), type};
}

} // namespace

QString NoteTypeRow::label() const
{
    const int bar = labelKey.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return L(labelKey);
    return QStringLiteral("%1 (%2)").arg(L(labelKey.left(bar)), L(labelKey.mid(bar + 1)));
}

// ---- Default note type ------------------------------------------------------

QList<NoteTypeRow> NoteTypeState::rows(bool today)
{
    const NoteTypeRow ask{QStringLiteral("103_04"), QStringLiteral("list_menu_notetype.png"), -1};
    const NoteTypeRow note{QStringLiteral("21_18"), QStringLiteral("list.png"), 0};
    const NoteTypeRow todo{QStringLiteral("21_19"), QStringLiteral("list_todo_notetype.png"), 1};
    const NoteTypeRow anniv{QStringLiteral("38_01"), QStringLiteral("list_aniv.png"), 3};
    const NoteTypeRow diary{QStringLiteral("38_02"), QStringLiteral("list_diary.png"), 4};
    const NoteTypeRow event = composed("103_02", "103_03", "list_event_notetype.png", 2);
    const NoteTypeRow reminder = composed("108_02", "108_01", "list_reminder_notetype.png", 7);
    // The order is tied to markedRowFor(): the Today list is the normal one without its first two
    // rows.
    if (today)
        return {todo, anniv, diary, event, reminder};
    return {ask, note, todo, anniv, diary, event, reminder};
}

int NoteTypeState::markedRowFor(int type, bool today)
{
    int row = 0;
    switch (type) {
    case 0: row = 1; break;
    case 1: row = 2; break;
    case 2: row = 5; break;
    case 3: row = 3; break;
    case 4: row = 4; break;
    case 7: row = 6; break;
    default: row = 0; break;
    }
    // Type 2 is row 5, and 5 - 2 = 3 in the Today list. Type 0 has no Today row: 1 - 2 = -1 is
    // raised to 0.
    return today ? qMax(0, row - 2) : row;
}

NoteTypeState::NoteTypeState(int type, bool today)
    : today_(today), oldType_(type), type_(type), typeidx_(markedRowFor(type, today)), oldTypeidx_(typeidx_)
{
}

void NoteTypeState::select(int row)
{
    const QList<NoteTypeRow> all = rows(today_);
    if (row < 0 || row >= all.size())
        return;
    typeidx_ = row;
    type_ = all[row].type;
    modified_ = true;
}

void NoteTypeState::cancel()
{
    type_ = oldType_;
    typeidx_ = oldTypeidx_;
}

// ---- Background list ----------------------------------------------------------

BackgroundState::BackgroundState(int idx) : idx_(qBound(0, idx, kRows - 1)), oldIdx_(idx_) {}

void BackgroundState::reopen()
{
    // Saved with the row, so cancelling a second visit keeps a pick made and kept in the first.
    oldIdx_ = idx_;
    oldPicked_ = picked_;
}

void BackgroundState::select(int row)
{
    if (row < 0 || row >= kRows)
        return;
    idx_ = row;
    picked_ = true;
}

void BackgroundState::cancel()
{
    idx_ = oldIdx_;
    picked_ = oldPicked_;
}

// ---- Font picker --------------------------------------------------------------

FontState::FontState(int fontidx, int fontsize)
    : fontidx_(clampIdx(fontidx)), fontsize_(clampSize(fontsize)), preFontIdx_(fontidx_), preFontSize_(fontsize_)
{
}

void FontState::resetFontIdx(int fontidx, int fontsize)
{
    fontidx_ = preFontIdx_ = clampIdx(fontidx);
    fontsize_ = preFontSize_ = clampSize(fontsize);
}

void FontState::selectRows(int fontRow, int sizeRow)
{
    fontidx_ = clampIdx(fontRow);
    // Size row 4 gives 14. A row of -1 gives 9, which is below the range and becomes 10.
    fontsize_ = clampSize(sizeRow + kMinSize);
}

void FontState::cancel()
{
    fontidx_ = preFontIdx_;
    fontsize_ = preFontSize_;
}

// ---- Theme screen ---------------------------------------------------------------

ThemeState::ThemeState(int themetype, int bgidx, int fontidx, int fontsize)
    : type_(themetype), bgidx_(bgidx), fontidx_(fontidx), fontsize_(fontsize), oldType_(themetype),
      oldBgidx_(bgidx), oldFontidx_(fontidx), oldFontsize_(fontsize)
{
}

void ThemeState::selectType(int row)
{
    if (row != 0 && row != 1)
        return;
    type_ = row;
    modified_ = true;
}

BackgroundState& ThemeState::openBackground()
{
    // Background 3 opens on row 4, while -1 and -2 both end on row 0 through the clamp. Later
    // openings go on from the list's own row.
    if (!bg_)
        bg_ = std::make_unique<BackgroundState>(bgidx_ + 1);
    else
        bg_->reopen();
    modified_ = true;
    return *bg_;
}

FontState& ThemeState::openFont()
{
    if (!font_)
        font_ = std::make_unique<FontState>(fontidx_, fontsize_);
    // Also replaces the Cancel values, so a cancel returns to the values of this opening, not of
    // an earlier one.
    font_->resetFontIdx(fontidx_, fontsize_);
    modified_ = true;
    return *font_;
}

void ThemeState::comeBack()
{
    // Row 4 gives background 3, row 0 gives -2. The font needs no such test: openFont() loaded it
    // with the theme's values, and a cancel returns to them.
    if (bg_ && bg_->picked())
        bgidx_ = BackgroundState::bgidxForRow(bg_->idx());
    if (font_) {
        fontidx_ = font_->fontidx();
        fontsize_ = font_->fontsize();
    }
}

void ThemeState::cancel()
{
    type_ = oldType_;
    bgidx_ = oldBgidx_;
    fontidx_ = oldFontidx_;
    fontsize_ = oldFontsize_;
}

// ---- Icon grid ----------------------------------------------------------------------

IconState::IconState(int iconIdx) : iconIdx_(iconIdx), oldIconIdx_(iconIdx) {}

void IconState::select(int index)
{
    if (index < 0 || index >= kIcons)
        return;
    iconIdx_ = index;
    modified_ = true;
}

void IconState::cancel() { iconIdx_ = oldIconIdx_; }

QRect IconState::buttonFrame(int index)
{
    // Index 6 is column 2 of row 1, so its frame starts at (160, 80).
    return QRect((index % 4) * 80, (index / 4) * 80, 79, 79);
}

// ---- Colour list ----------------------------------------------------------------------

ColorState::ColorState(int colorIdx) : colorIdx_(colorIdx), oldColorIdx_(colorIdx) {}

void ColorState::reopen()
{
    oldColorIdx_ = colorIdx_;
    oldModified_ = modified_;
}

void ColorState::select(int row)
{
    if (row < 0 || row >= kColors)
        return;
    colorIdx_ = row + 1;
    modified_ = true;
}

void ColorState::cancel()
{
    colorIdx_ = oldColorIdx_;
    // The flag returns to its value at the opening, so a cancelled visit neither adds a change nor
    // hides an earlier one.
    modified_ = oldModified_;
}

} // namespace FolderPickers
