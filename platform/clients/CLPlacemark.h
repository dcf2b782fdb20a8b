#pragma once
// A named place as reverse geocoding gives it.
#include <optional>
#include <string>

#include "platform/clients/CLLocation.h"

struct CLPlacemark {
    std::string name;                // "北京市海淀区中关村"
    std::string thoroughfare;        // street
    std::string subLocality;         // district
    std::string locality;            // city
    std::string administrativeArea;  // province or municipality
    std::string country;
    std::string ISOcountryCode;
    std::optional<CLLocation> location;
};
