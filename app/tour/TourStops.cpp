#include "app/tour/TourStops.h"

namespace yv::tour {

std::vector<std::vector<Stop>> allStopLists() {
    // Login first: the launch of a fresh installation shows its first-time screen. The campaign
    // stops come last: they sign in.
    return {loginStops(),  shellStops(),   coverStops(),      robotStops(), answertabStops(),
            detailStops(), publishStops(), usercenterStops(), gamesStops(), campaignStops()};
}

}  // namespace yv::tour
