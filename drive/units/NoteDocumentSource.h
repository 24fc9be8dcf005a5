#pragma once
// What the DOCX writer needs of a stored note to build its Drive document:
// the note with its text and attachments, as the store holds them.

#include "model/Data_Note.h"
#include "store/ports/DriveStore.h"
#include "toolkit/text/FunctionText.h"

DocxNoteSource noteDocumentSource(DriveStore& store, const Data_Note& note);
