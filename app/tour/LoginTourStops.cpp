#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of login and accounts, from the home screen. None until its screens are built.
std::vector<Stop> loginStops() { return {}; }

}  // namespace yv::tour
