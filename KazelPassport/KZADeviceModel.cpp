/*
 * Maps a hardware machine string to a model name. An exact table is tried first; a string it lacks
 * is judged by its family and the number before the comma, so newer devices get the name of the
 * latest known model in their family. What fits neither comes back unchanged.
 */
#include "KazelPassport/KZADeviceModel.h"

#include <cstdlib>
#include <optional>

#include "KazelPassport/KZALog.h"
#include "platform/foundation/Bundle.h"

namespace {
struct Row {
    std::string_view machine;
    std::string_view name;
};
// clang-format off
constexpr Row kModels[] = {
    {"i386", "Simulator"},        {"x86_64", "Simulator"},
    {"iPhone1,1", "iPhone1G"},    {"iPhone1,2", "iPhone3G"},    {"iPhone2,1", "iPhone3GS"},
    {"iPhone3,1", "iPhone4"},     {"iPhone3,2", "iPhone4"},     {"iPhone3,3", "iPhone4"},
    {"iPhone4,1", "iPhone4S"},    {"iPhone5,1", "iPhone5"},
    {"iPod1,1", "iPod1stGen"},    {"iPod2,1", "iPod2ndGen"},    {"iPod3,1", "iPod3rdGen"},
    {"iPod4,1", "iPod4thGen"},
    {"iPad1,1", "iPadWiFi"},      {"iPad1,2", "iPad3G"},
    {"iPad2,1", "iPad2"},         {"iPad2,2", "iPad2"},         {"iPad2,3", "iPad2"},
};
// clang-format on

// The number after the family name in the part before the first ",": the part without the
// family, read as a leading integer (0 when it does not start with one, as the platform reads).
std::optional<long> familyNumber(std::string_view part, std::string_view family) {
    // The family is cut out and the text on both sides joined: "iPhone7" leaves "7". No value
    // means another family, which differs from a number of 0.
    size_t at = part.find(family);
    if (at == std::string_view::npos) return std::nullopt;
    std::string rest(part.substr(0, at));
    rest += part.substr(at + family.size());
    return std::strtol(rest.c_str(), nullptr, 10);
}
}  // namespace

std::string KZADeviceModel::modelForMachine(std::string_view machine) {
    // The table must come first because it tells apart what the number cannot: "iPhone1,2" is
    // "iPhone3G". Spelling differs too: "iPhone4,1" gives "iPhone4S", while an unlisted
    // "iPhone4,2" falls through to "iPhone4s".
    for (const Row& r : kModels)
        if (r.machine == machine) return std::string(r.name);
    const std::string_view part = machine.substr(0, machine.find(','));
    if (auto n = familyNumber(part, "iPhone")) {
        if (*n == 3) return "iPhone4";
        if (*n == 4) return "iPhone4s";
        if (*n == 5) return "iPhone5";
        // Open-ended: "iPhone10,3" is cut to "iPhone10", read as 10 and named "iPhone5s".
        if (*n >= 6) return "iPhone5s";
    }
    if (auto n = familyNumber(part, "iPod")) {
        if (*n == 4) return "iPod4thGen";
        if (*n >= 5) return "iPod5thGen";
    }
    if (auto n = familyNumber(part, "iPad")) {
        if (*n == 1) return "iPad3G";
        if (*n == 2) return "iPad2";
        if (*n >= 3) return "new iPad";
    }
    // Also reached by a known family with an unmatched number, such as "iPhone2,2".
    return std::string(machine);
}

std::string KZADeviceModel::getDeviceModel() {
    const std::string machine = yv::DeviceProfile::current().machine;
    yv::KZALog::write("deviceModel:" + machine);
    return modelForMachine(machine);
}
