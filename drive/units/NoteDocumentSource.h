#pragma once
// What the DOCX writer needs of a stored note to build its Drive document:
// the note with its text and attachments, as the shared store holds them.

#include "model/Data_Note.h"
#include "toolkit/text/FunctionText.h"

// The note alone when there is no store.
DocxNoteSource noteDocumentSource(const Data_Note& note);
