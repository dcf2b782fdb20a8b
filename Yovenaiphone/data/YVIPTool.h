#pragma once
// The device's Wi-Fi address.
#include <string>
#include <vector>

class YVIPTool {
public:
    // The IPv4 address of the Wi-Fi interface "en0" in dotted decimal form, or "error" when the
    // interface list cannot be read or holds no IPv4 address on "en0".
    static std::string getIPAddress();

    // One entry of the system's interface list.
    struct InterfaceAddress {
        std::string name;
        int family = 0;       // AF_INET, AF_INET6, ...
        std::string address;  // the address as text
    };
    // The rule on a list already read: every IPv4 entry of "en0" replaces the result, so the last
    // one wins; "error" when there is none.
    static std::string addressFromInterfaces(const std::vector<InterfaceAddress>& interfaces);
};
