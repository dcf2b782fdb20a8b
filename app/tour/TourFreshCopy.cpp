#include "app/tour/TourFreshCopy.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"

namespace yv::tour {
namespace {
constexpr double kFreshCopyWait = 10.0;  // wall seconds
// The copy offers an update whatever the service was started with: the tour's first stop is the
// update alert, and people start the service without the offer.
constexpr const char* kFreshCopyPath = "/demo/fresh-copy?offerUpdate=1";

// A copy's address as the demo service answers it: "http://" and a loopback host and port, nothing
// else (the answer of another server is not taken for one).
bool looksLikeCopy(const std::string& text) {
    const std::string prefix = "http://127.0.0.1:";
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 5) return false;
    for (size_t i = prefix.size(); i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
}  // namespace

std::string freshCopyOf(const std::string& service, std::string* note) {
    NSURLRequest request(service + kFreshCopyPath, kFreshCopyWait);
    request.HTTPMethod = "POST";
    auto operation = HTTPRequestOperation::operationWithRequest(request);
    std::optional<std::string> copy;
    bool done = false;
    operation->setCompletionBlockWithSuccess(
        [&](const std::shared_ptr<HTTPRequestOperation>&, std::vector<uint8_t>& body) {
            const std::string text(body.begin(), body.end());
            if (looksLikeCopy(text)) copy = text;
            done = true;
        },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const NSError&) { done = true; });
    operation->start();
    RunLoop::main().runUntil([&] { return done; }, kFreshCopyWait + 1);
    if (!done) operation->cancel();
    if (note)
        *note = copy ? "touring a fresh copy of the demo data at " + *copy + " (the data of " + service + " stays)"
                     : "no fresh copy of the data from " + service + ": touring it as it is";
    return copy.value_or(service);
}

}  // namespace yv::tour
