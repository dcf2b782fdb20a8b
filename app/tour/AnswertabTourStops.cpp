#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the answer tab, the highlights hub and search, from the home screen. None until its screens are built.
std::vector<Stop> answertabStops() { return {}; }

}  // namespace yv::tour
