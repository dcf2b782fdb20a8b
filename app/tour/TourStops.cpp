#include "app/tour/TourStops.h"

namespace yv::tour {

std::vector<StopList> allStopLists() {
    // Login first: the launch of a fresh installation shows its first-time screen. Asking a
    // question signs in, and the user centre's stops sign out before they start. The campaign
    // stops come last: they sign in.
    return {
        {"login", loginStops(), nullptr, true},
        {"shell", shellStops()},
        {"cover", coverStops(), prepareCover},
        {"robot", robotStops()},
        {"robot-more", robotMoreStops()},
        {"answertab", answertabStops()},
        {"detail", detailStops(), prepareDetail},
        {"publish", publishStops(), preparePublish},
        {"usercenter", usercenterStops(), prepareUsercenter},
        {"usercenter-settings", usercenterSettingsStops(), prepareUsercenterSettings},
        {"games", gamesStops(), prepareGames},
        {"riddles-poems", riddlesAndPoemsStops(), prepareRiddlesAndPoems},
        {"campaign", campaignStops()},
    };
}

}  // namespace yv::tour
