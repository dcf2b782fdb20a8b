#pragma once
// The tour on a demo service that people have used: it tours a fresh copy of the demo data that
// the service starts for it (DemoService.h, "POST /demo/fresh-copy"), so it finds every list as
// seeded however the service was used, and what it posts stays out of the service's own data. The
// copy offers an update (the tour's first stop is the update alert), though the service itself,
// as people start it, offers none. A server that gives no copy (another server, or one that
// cannot) is toured as it is.
#include <string>

namespace yv::tour {

// The address to tour for `service` ("http://host:port"): its fresh copy's, or `service` itself.
// `note` (when given) says which, in one line. Runs the main run loop until the answer is in
// (10 seconds of wall time at most).
std::string freshCopyOf(const std::string& service, std::string* note = nullptr);

}  // namespace yv::tour
