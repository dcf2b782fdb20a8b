#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the answer robot, from the home screen. None until its screens are built.
std::vector<Stop> robotStops() { return {}; }

}  // namespace yv::tour
