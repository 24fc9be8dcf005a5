#pragma once
// The editor's title field: a placeholder title shown as a hint (TitleHint),
// and colours that stay readable on the white field shown while editing.

class QLineEdit;
class QString;

namespace TitleFieldLook {

// Shows a note's title: a hint title as the field's placeholder.
void show(QLineEdit* field, const QString& title);
// The title the field stands for (its hint when empty).
QString read(const QLineEdit* field);
// Colours for the paper, on the editing field or on the paper itself.
void paint(QLineEdit* field, int bgidx, bool onEditingField);

} // namespace TitleFieldLook
