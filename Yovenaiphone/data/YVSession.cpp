#include "Yovenaiphone/data/YVSession.h"

YVSession& YVSession::current() {
    static YVSession record;  // lives as long as the process, like the login manager
    return record;
}

std::optional<std::string> YVSession::lastUserAccount() const {
    return lastUserAccountSource_ ? lastUserAccountSource_() : std::nullopt;
}

void YVSession::setLastUserAccountSource(yv::Badge<YVLoginManager>,
                                         std::function<std::optional<std::string>()> source) {
    lastUserAccountSource_ = std::move(source);
}
