#pragma once
// Setting a model object's fields by name from a text (restore, transfer):
// a text field takes the text unchanged; a number field takes the decimal
// integer at the start of the text (leading blanks and a sign allowed), 0
// when the text does not start with one, clamped to 32 bits.

#include <QLatin1String>
#include <QString>
#include <cstddef>

namespace FieldText {

int leadingInt(const QString& text);

template <class T>
struct TextField {
    const char* name;
    QString T::*field;
};

template <class T>
struct IntField {
    const char* name;
    int T::*field;
};

// Sets the field called name; false, with nothing changed, when neither table
// has it.
template <class T, std::size_t NT, std::size_t NI>
bool setByName(T& object, const QString& name, const QString& text, const TextField<T> (&texts)[NT],
               const IntField<T> (&ints)[NI])
{
    for (const TextField<T>& f : texts) {
        if (name == QLatin1String(f.name)) {
            object.*(f.field) = text;
            return true;
        }
    }
    for (const IntField<T>& f : ints) {
        if (name == QLatin1String(f.name)) {
            object.*(f.field) = leadingInt(text);
            return true;
        }
    }
    return false;
}

} // namespace FieldText
