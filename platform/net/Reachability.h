#pragma once
// Whether a host can be reached, read synchronously.
//
// Linux cannot tell Wi-Fi from cellular data: any network interface that is up (other than
// loopback) counts as Wi-Fi. Without one, a host that resolves to loopback addresses only is
// still reachable (as Wi-Fi); anything else is not reachable. Tests force a status instead.
#include <memory>
#include <optional>
#include <string>

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability {
public:
    // A monitor for one host name (or address), or for the internet in general.
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    NetworkStatus currentReachabilityStatus() const;
    // True when a connection would first have to be set up (an on-demand link). Never on Linux
    // unless forced.
    bool connectionRequired() const;
    const std::string& hostName() const { return host_; }

    // Every monitor reports `status` (and `connectionRequired`) until cleared.
    static void setForcedStatus(NetworkStatus status, bool connectionRequired = false);
    static void clearForcedStatus();
    static std::optional<NetworkStatus> forcedStatus();

    explicit Reachability(std::string hostName) : host_(std::move(hostName)) {}

private:
    std::string host_;
};
