/*
 * Carries a note's title into a line edit and back, as text or as placeholder, so reading needs
 * both parts just as show set them.
 */
#include "editor/screen/TitleFieldLook.h"

#include "editor/content/TitleHint.h"
#include "editor/screen/EditorTheme.h"

#include <QLineEdit>
#include <QPalette>

namespace TitleFieldLook {

void show(QLineEdit* field, const QString& title)
{
    const TitleHint::Shown shown = TitleHint::shown(title);
    field->setText(shown.text);
    field->setPlaceholderText(shown.hint);
}

QString read(const QLineEdit* field) { return TitleHint::read(field->text(), field->placeholderText()); }

void paint(QLineEdit* field, int bgidx, bool onEditingField)
{
    const EditorTheme::TitleColors c = EditorTheme::titleColors(bgidx, onEditingField);
    // Starting from the field's own palette leaves its other colour roles untouched.
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, c.text);
    pal.setColor(QPalette::PlaceholderText, c.hint);
    field->setPalette(pal);
}

} // namespace TitleFieldLook
