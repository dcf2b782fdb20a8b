#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the games and campaigns, from the home screen. None until its screens are built.
std::vector<Stop> gamesStops() { return {}; }

}  // namespace yv::tour
