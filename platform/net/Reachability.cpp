/*
 * Decides whether the network can be used from the machine's own interfaces and, failing those,
 * from what the host name resolves to; it never opens a connection to the host. The sources are
 * asked in a fixed order (forced status, interfaces, name) and the first that settles the matter
 * wins. The forced state is one per process, shared by all monitors behind its lock. A monitor
 * keeps only its host name, so each call looks afresh.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

#include "platform/foundation/Locked.h"

namespace {
// An empty status means that nothing is forced; connectionRequired counts only while a status is
// set.
struct Forced {
    std::optional<NetworkStatus> status;
    bool connectionRequired = false;
};
yv::Locked<Forced>& forced() {
    static yv::Locked<Forced> f;
    return f;
}

bool isLoopback(const sockaddr* sa) {
    if (sa->sa_family == AF_INET) {
        auto a = reinterpret_cast<const sockaddr_in*>(sa);
        return (ntohl(a->sin_addr.s_addr) >> 24) == 127;
    }
    if (sa->sa_family == AF_INET6) {
        auto a = reinterpret_cast<const sockaddr_in6*>(sa);
        return IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) ||
               (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr) && a->sin6_addr.s6_addr[12] == 127);
    }
    return false;
}

bool anyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
        if (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6) up = true;
    }
    freeifaddrs(list);
    return up;
}

bool resolvesToLoopbackOnly(const std::string& host) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    bool all = true;
    for (addrinfo* r = res; r; r = r->ai_next) all = all && r->ai_addr && isLoopback(r->ai_addr);
    freeaddrinfo(res);
    return all;
}
}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    return std::make_shared<Reachability>(hostName);
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>("");
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    if (auto status = forcedStatus()) return *status;
    if (anyInterfaceUp()) return NetworkStatus::ReachableViaWiFi;
    // Asked last because a lookup can block. The general internet monitor has an empty host, which
    // is false here without a lookup.
    if (resolvesToLoopbackOnly(host_)) return NetworkStatus::ReachableViaWiFi;
    return NetworkStatus::NotReachable;
}

bool Reachability::connectionRequired() const {
    return std::as_const(forced()).withLocked([](const Forced& f) { return f.status && f.connectionRequired; });
}

void Reachability::setForcedStatus(NetworkStatus status, bool connectionRequired) {
    forced().withLocked([&](Forced& f) { f = {status, connectionRequired}; });
}

void Reachability::clearForcedStatus() {
    forced().withLocked([](Forced& f) { f = {}; });
}

std::optional<NetworkStatus> Reachability::forcedStatus() {
    return std::as_const(forced()).withLocked([](const Forced& f) { return f.status; });
}
