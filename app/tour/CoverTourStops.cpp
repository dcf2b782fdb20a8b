#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the cover page, from the home screen. None until its screens are built.
std::vector<Stop> coverStops() { return {}; }

}  // namespace yv::tour
