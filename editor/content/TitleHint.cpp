/*
 * Splits a title into field text and grey hint and joins them again: read applied to both parts of
 * shown gives the same title back, an empty one included.
 */
#include "editor/content/TitleHint.h"

#include "editor/content/NoteContent.h"
#include "editor/content/NoteEditSession.h"

namespace TitleHint {

bool isHint(const QString& title)
{
    // Built on the first call and kept for the rest of the run.
    static const QString noTitle = NoteContent::makeTitle(QString());
    return title.isEmpty() || title == NoteEditSession::placeholderTitle() || title == noTitle;
}

Shown shown(const QString& title)
{
    if (isHint(title))
        return {QString(), title};
    return {title, QString()};
}

QString read(const QString& text, const QString& hint) { return text.isEmpty() ? hint : text; }

} // namespace TitleHint
