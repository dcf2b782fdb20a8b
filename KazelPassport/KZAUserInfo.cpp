/*
 * Creates the shared record on first use and returns it afterwards.
 */
#include "KazelPassport/KZAUserInfo.h"

std::shared_ptr<KZAUserInfo> KZAUserInfo::shareUserInfo() {
    static const auto shared = std::make_shared<KZAUserInfo>();
    return shared;
}
