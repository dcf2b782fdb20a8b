#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVExchangeTicketContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(ticket, "YVExchangeTicketObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVExchangeTicketObject,
    TM_OF(secret, "NSString*"),
    TM_OF(uid, "NSString*"),
    TM_OF(encodedUid, "NSString*"))
// clang-format on
