#pragma once
// The libexif calls the picture descriptions make, from a module loaded at
// the first picture read or marked (ProgramModule.h), so that libexif stays
// out of the program's start. The module links libexif only.

#include <libexif/exif-data.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-mem.h>

struct ExifCalls {
    decltype(&::exif_data_new) exif_data_new;
    decltype(&::exif_data_unset_option) exif_data_unset_option;
    decltype(&::exif_data_load_data) exif_data_load_data;
    decltype(&::exif_data_save_data) exif_data_save_data;
    decltype(&::exif_data_unref) exif_data_unref;
    decltype(&::exif_content_get_entry) exif_content_get_entry;
    decltype(&::exif_content_add_entry) exif_content_add_entry;
    decltype(&::exif_content_remove_entry) exif_content_remove_entry;
    decltype(&::exif_mem_new_default) exif_mem_new_default;
    decltype(&::exif_mem_alloc) exif_mem_alloc;
    decltype(&::exif_mem_unref) exif_mem_unref;
    decltype(&::exif_entry_new_mem) exif_entry_new_mem;
    decltype(&::exif_entry_unref) exif_entry_unref;
};

namespace ExifModule {
// The calls, loaded at the first use; null when the module cannot be loaded
// (the reason is logged): pictures then read as having no description and
// are left unmarked, as when their metadata cannot be parsed.
const ExifCalls* calls();
// Tests: calls() gives c until restore() (null: as if the module were missing).
void replaceForTesting(const ExifCalls* c);
void restore();
} // namespace ExifModule

// The module's one entry point.
using ExifCallsEntry = const ExifCalls* (*)();
inline constexpr const char* kExifCallsEntry = "vq_exif_calls";
