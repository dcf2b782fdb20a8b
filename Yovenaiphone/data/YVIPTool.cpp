/*
 * Reads the system's interface list into plain records and then picks the Wi-Fi address from them.
 * The picking step makes no system call, so it can run on a list built by hand.
 */
#include "Yovenaiphone/data/YVIPTool.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
constexpr const char* kWiFiInterface = "en0";
constexpr const char* kNoAddress = "error";
}  // namespace

std::string YVIPTool::addressFromInterfaces(const std::vector<InterfaceAddress>& interfaces) {
    std::string address = kNoAddress;
    for (const auto& entry : interfaces)
        if (entry.family == AF_INET && entry.name == kWiFiInterface) address = entry.address;
    return address;
}

std::string YVIPTool::getIPAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return kNoAddress;
    std::vector<InterfaceAddress> interfaces;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // getifaddrs may report an interface without an address, and reading its family would then
        // dereference null.
        if (!it->ifa_addr || !it->ifa_name) continue;
        InterfaceAddress entry;
        entry.name = it->ifa_name;
        entry.family = it->ifa_addr->sa_family;
        if (entry.family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
            // If the conversion fails the entry keeps an empty address, yet it still takes part in
            // the choice.
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) entry.address = text;
        }
        interfaces.push_back(std::move(entry));
    }
    // The list belongs to the caller of getifaddrs; the records hold copies of its texts, so they
    // outlive it.
    freeifaddrs(list);
    return addressFromInterfaces(interfaces);
}
