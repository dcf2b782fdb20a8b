#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the question detail screens, from the home screen. None until its screens are built.
std::vector<Stop> detailStops() { return {}; }

}  // namespace yv::tour
