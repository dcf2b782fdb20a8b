#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the user centre, the message box and the settings, from the home screen. None until its screens are
// built.
std::vector<Stop> usercenterStops() { return {}; }

}  // namespace yv::tour
