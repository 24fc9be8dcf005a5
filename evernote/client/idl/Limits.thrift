// The note service's limits on the fields this program sends (the subset it
// uses). Names and values follow the service's published interface; lengths
// count Unicode characters, sizes bytes. The patterns are PCRE/ICU syntax.

namespace cpp edam

const i32 EDAM_NOTE_TITLE_LEN_MIN = 1;
const i32 EDAM_NOTE_TITLE_LEN_MAX = 255;
const string EDAM_NOTE_TITLE_REGEX =
  "^[^\\p{Cc}\\p{Z}]([^\\p{Cc}\\p{Zl}\\p{Zp}]{0,253}[^\\p{Cc}\\p{Z}])?$";

const i32 EDAM_NOTE_CONTENT_LEN_MIN = 0;
const i32 EDAM_NOTE_CONTENT_LEN_MAX = 5242880;

const i32 EDAM_TAG_NAME_LEN_MIN = 1;
const i32 EDAM_TAG_NAME_LEN_MAX = 100;
const string EDAM_TAG_NAME_REGEX =
  "^[^,\\p{Cc}\\p{Z}]([^,\\p{Cc}\\p{Zl}\\p{Zp}]{0,98}[^,\\p{Cc}\\p{Z}])?$";

const i32 EDAM_NOTEBOOK_NAME_LEN_MIN = 1;
const i32 EDAM_NOTEBOOK_NAME_LEN_MAX = 100;
const string EDAM_NOTEBOOK_NAME_REGEX =
  "^[^\\p{Cc}\\p{Z}]([^\\p{Cc}\\p{Zl}\\p{Zp}]{0,98}[^\\p{Cc}\\p{Z}])?$";

const i32 EDAM_NOTE_TAGS_MAX = 100;
const i32 EDAM_NOTE_RESOURCES_MAX = 1000;

const i64 EDAM_USER_UPLOAD_LIMIT_FREE = 62914560;
const i32 EDAM_NOTE_SIZE_MAX_FREE = 26214400;
const i32 EDAM_RESOURCE_SIZE_MAX_FREE = 26214400;
