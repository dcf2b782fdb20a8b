/*
 * Answers connection questions by probing the configured host afresh on each call, so two calls in
 * a row may disagree if the network changes between them.
 */
#include "Yovenaiphone/data/YVNetWorkStatus.h"

#include "platform/foundation/Config.h"
#include "platform/net/Reachability.h"

namespace {
std::shared_ptr<Reachability> probe() {
    return Reachability::reachabilityWithHostName(yv::AppConfig::shared().reachabilityHost);
}
}  // namespace

bool YVNetWorkStatus::isConnectionAvailable() {
    auto r = probe();
    const NetworkStatus status = r->currentReachabilityStatus();
    if (status != NetworkStatus::ReachableViaWiFi && status != NetworkStatus::ReachableViaWWAN) return false;
    // A reachable status can still mean that a connection must first be set up, which counts as
    // unavailable here; the two type checks below ignore this.
    return !r->connectionRequired();
}

bool YVNetWorkStatus::bConnectWithWifi() {
    return probe()->currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi;
}

bool YVNetWorkStatus::bConnectWithWWAN() {
    return probe()->currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN;
}
