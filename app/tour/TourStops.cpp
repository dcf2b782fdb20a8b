#include "app/tour/TourStops.h"

namespace yv::tour {

std::vector<std::vector<Stop>> allStopLists() {
    return {shellStops(),   coverStops(),      robotStops(), answertabStops(), detailStops(),
            publishStops(), usercenterStops(), gamesStops(), loginStops()};
}

}  // namespace yv::tour
