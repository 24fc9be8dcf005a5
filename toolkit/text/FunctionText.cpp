/*
 * Stores the services record by value for the footer conversions.
 */
#include "toolkit/text/FunctionText.h"

FunctionText::FunctionText() = default;

void FunctionText::setNoteInfoServices(const NoteInfoServices& services)
{
    services_ = services;
}
