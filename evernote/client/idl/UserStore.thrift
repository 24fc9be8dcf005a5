// The note service's account interface (the one operation this program uses).

include "Types.thrift"
include "Errors.thrift"

namespace cpp edam

service UserStore {
  Types.User getUser(1: string authenticationToken)
    throws (1: Errors.EDAMUserException userException,
            2: Errors.EDAMSystemException systemException)
}
