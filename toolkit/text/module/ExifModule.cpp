// The libexif module: the calls of ExifCalls.h, linking libexif only, so
// that nothing of the program's own state is duplicated in it.

#include "toolkit/text/ExifCalls.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const ExifCalls* vq_exif_calls()
{
    static const ExifCalls calls{
        &::exif_data_new, &::exif_data_unset_option, &::exif_data_load_data, &::exif_data_save_data,
        &::exif_data_unref, &::exif_content_get_entry, &::exif_content_add_entry,
        &::exif_content_remove_entry, &::exif_mem_new_default, &::exif_mem_alloc, &::exif_mem_unref,
        &::exif_entry_new_mem, &::exif_entry_unref,
    };
    return &calls;
}
