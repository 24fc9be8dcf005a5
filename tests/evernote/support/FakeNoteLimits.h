#pragma once
// The published limits the fake note service holds every write to, each
// refused with the service's own answer: EDAMUserException BAD_DATA_FORMAT
// naming the field for a length or pattern, LIMIT_REACHED for a size or
// count, ENML_VALIDATION for content that is no note document.

#include "edam/Types_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FakeNoteLimits {

// UTF-8 text checked against a published length range and pattern.
bool fits(const std::string& text, int minLength, int maxLength, const std::string& pattern);

void checkNoteTitle(const std::string& title);        // "Note.title"
void checkTagName(const std::string& name);           // "Tag.name"
void checkNotebookName(const std::string& name);      // "Notebook.name"
// The content's length ("Note.content") and its root element (ENML_VALIDATION).
void checkNoteContent(const std::string& content);
// Every "en-media" element of the content carries its hash and type (both
// required by the markup's document type), and names the type of the
// resource of that hash: the same mime, else ENML_VALIDATION.
void checkNoteMedia(const std::string& content, const std::vector<edam::Resource>& resources);
// Tags and resources per note, each resource's size and the note's size
// (content length plus resource bytes) against the account's limits.
void checkNoteSize(const edam::Note& note, const edam::AccountLimits& limits);

} // namespace FakeNoteLimits
