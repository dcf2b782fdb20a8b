#pragma once
// The tour's stop lists, by subsystem, each subsystem's in its own file (a long one split in two
// lists, so that each list stays short). allStopLists() names them and joins them in this order:
// login (the first-time screens of the launch), the shell (launch, tabs, links), the cover page,
// the answer robot (two lists), the answer tab and highlights, the question detail, asking and
// answering, the user centre (two lists), the games (two lists), the campaigns.
#include <vector>

#include "app/tour/TourStop.h"

namespace yv::tour {

std::vector<Stop> shellStops();
std::vector<Stop> coverStops();
std::vector<Stop> robotStops();
std::vector<Stop> robotMoreStops();
std::vector<Stop> answertabStops();
std::vector<Stop> detailStops();
std::vector<Stop> publishStops();
std::vector<Stop> usercenterStops();
std::vector<Stop> usercenterSettingsStops();
std::vector<Stop> gamesStops();
std::vector<Stop> riddlesAndPoemsStops();
std::vector<Stop> campaignStops();
std::vector<Stop> loginStops();

// The preparations of the lists that need one (see StopList::prepare).
void prepareCover(Driver& d);
void prepareDetail(Driver& d);
void preparePublish(Driver& d);
void prepareGames(Driver& d);
void prepareRiddlesAndPoems(Driver& d);
void prepareUsercenter(Driver& d);
void prepareUsercenterSettings(Driver& d);

std::vector<StopList> allStopLists();

}  // namespace yv::tour
