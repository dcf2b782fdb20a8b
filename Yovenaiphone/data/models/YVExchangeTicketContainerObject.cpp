#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVExchangeTicketContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(ticket, "YVExchangeTicketObject*"))

TM_PROPERTIES(YVExchangeTicketObject,
    TM_OF(secret, "NSString*"),
    TM_OF(uid, "NSString*"),
    TM_OF(encodedUid, "NSString*"))
