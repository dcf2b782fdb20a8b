#include "KazelPassport/KZALog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/LogRedaction.h"

namespace {
std::function<void(const std::string&)>& observer() {
    static std::function<void(const std::string&)> o;
    return o;
}
bool toStandardError() {
    static const bool on = [] {
        const char* v = std::getenv("YV_DEBUG_LOG");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}
}  // namespace

namespace yv::KZALog {
void write(const std::string& rawLine) {
    // A line may carry what a failure's description or an address holds: its secrets are hidden
    // before anyone sees it, as in the application's log.
    if (!toStandardError() && !observer()) return;
    const std::string line = redactSecrets(rawLine);
    if (toStandardError()) std::fprintf(stderr, "KazelPassport: %s\n", line.c_str());
    if (observer()) observer()(line);
}
void setObserver(std::function<void(const std::string&)> o) { observer() = std::move(o); }
}  // namespace yv::KZALog
