#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of asking and answering, from the home screen. None until its screens are built.
std::vector<Stop> publishStops() { return {}; }

}  // namespace yv::tour
