// The note service's data types (the subset this program uses). Field ids,
// names and types follow the service's published interface; fields left out
// here are skipped by the decoder when the service sends them.

namespace cpp edam

typedef i32 UserID
typedef string Guid
typedef i64 Timestamp

enum PrivilegeLevel {
  NORMAL = 1,
  PREMIUM = 3,
  VIP = 5,
  MANAGER = 7,
  SUPPORT = 8,
  ADMIN = 9
}

enum QueryFormat {
  USER = 1,
  SEXP = 2
}

enum NoteSortOrder {
  CREATED = 1,
  UPDATED = 2,
  RELEVANCE = 3,
  UPDATE_SEQUENCE_NUMBER = 4,
  TITLE = 5
}

enum PremiumOrderStatus {
  NONE = 0,
  PENDING = 1,
  ACTIVE = 2,
  FAILED = 3,
  CANCELLATION_PENDING = 4,
  CANCELED = 5
}

struct Data {
  1: optional binary bodyHash,
  2: optional i32 size,
  3: optional binary body
}

// The month's upload limit is no longer here: it is AccountLimits.uploadLimit.
struct Accounting {
  2: optional Timestamp uploadLimitEnd,
  3: optional i64 uploadLimitNextMonth,
  4: optional PremiumOrderStatus premiumServiceStatus,
  5: optional string premiumOrderNumber,
  6: optional string premiumCommerceService,
  7: optional Timestamp premiumServiceStart,
  8: optional string premiumServiceSKU,
  9: optional Timestamp lastSuccessfulCharge,
  10: optional Timestamp lastFailedCharge,
  11: optional string lastFailedChargeReason,
  12: optional Timestamp nextPaymentDue,
  13: optional Timestamp premiumLockUntil,
  14: optional Timestamp updated
}

// The limits in effect for the account.
struct AccountLimits {
  1: optional i32 userMailLimitDaily,
  2: optional i64 noteSizeMax,
  3: optional i64 resourceSizeMax,
  4: optional i32 userLinkedNotebookMax,
  5: optional i64 uploadLimit,
  6: optional i32 userNoteCountMax,
  7: optional i32 userNotebookCountMax,
  8: optional i32 userTagCountMax,
  9: optional i32 noteTagCountMax,
  10: optional i32 userSavedSearchesMax,
  11: optional i32 noteResourceCountMax
}

struct User {
  1: optional UserID id,
  2: optional string username,
  3: optional string email,
  4: optional string name,
  6: optional string timezone,
  7: optional PrivilegeLevel privilege,
  9: optional Timestamp created,
  10: optional Timestamp updated,
  11: optional Timestamp deleted,
  13: optional bool active,
  14: optional string shardId,
  16: optional Accounting accounting,
  22: optional AccountLimits accountLimits
}

struct Tag {
  1: optional Guid guid,
  2: optional string name,
  3: optional Guid parentGuid,
  4: optional i32 updateSequenceNum
}

struct SavedSearch {
  1: optional Guid guid,
  2: optional string name,
  3: optional string query,
  4: optional QueryFormat format,
  5: optional i32 updateSequenceNum
}

struct ResourceAttributes {
  1: optional string sourceURL,
  2: optional Timestamp timestamp,
  3: optional double latitude,
  4: optional double longitude,
  5: optional double altitude,
  6: optional string cameraMake,
  7: optional string cameraModel,
  8: optional bool clientWillIndex,
  9: optional string recoType,
  10: optional string fileName,
  11: optional bool attachment
}

struct Resource {
  1: optional Guid guid,
  2: optional Guid noteGuid,
  3: optional Data data,
  4: optional string mime,
  5: optional i16 width,
  6: optional i16 height,
  7: optional i16 duration,
  8: optional bool active,
  9: optional Data recognition,
  11: optional ResourceAttributes attributes,
  12: optional i32 updateSequenceNum,
  13: optional Data alternateData
}

struct NoteAttributes {
  1: optional Timestamp subjectDate,
  10: optional double latitude,
  11: optional double longitude,
  12: optional double altitude,
  13: optional string author,
  14: optional string source,
  15: optional string sourceURL,
  16: optional string sourceApplication,
  17: optional Timestamp shareDate,
  18: optional i64 reminderOrder,
  19: optional Timestamp reminderDoneTime,
  20: optional Timestamp reminderTime,
  21: optional string placeName,
  22: optional string contentClass,
  24: optional string lastEditedBy
}

struct Note {
  1: optional Guid guid,
  2: optional string title,
  3: optional string content,
  4: optional binary contentHash,
  5: optional i32 contentLength,
  6: optional Timestamp created,
  7: optional Timestamp updated,
  8: optional Timestamp deleted,
  9: optional bool active,
  10: optional i32 updateSequenceNum,
  11: optional string notebookGuid,
  12: optional list<Guid> tagGuids,
  13: optional list<Resource> resources,
  14: optional NoteAttributes attributes,
  15: optional list<string> tagNames
}

struct Notebook {
  1: optional Guid guid,
  2: optional string name,
  5: optional i32 updateSequenceNum,
  6: optional bool defaultNotebook,
  7: optional Timestamp serviceCreated,
  8: optional Timestamp serviceUpdated,
  11: optional bool published,
  12: optional string stack
}

struct LinkedNotebook {
  2: optional string shareName,
  3: optional string username,
  4: optional string shardId,
  5: optional string shareKey,
  6: optional string uri,
  7: optional Guid guid,
  8: optional i32 updateSequenceNum,
  9: optional string noteStoreUrl,
  10: optional string webApiUrlPrefix,
  11: optional string stack,
  12: optional i32 businessId
}
