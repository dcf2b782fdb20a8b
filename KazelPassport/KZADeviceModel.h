#pragma once
// The device's model name as the account service knows it, from the hardware machine string.
#include <string>
#include <string_view>

class KZADeviceModel {
public:
    // The name for this device's machine string (the device profile's "hw.machine").
    static std::string getDeviceModel();
    // The name for a machine string: the exact table first, then the family and its number
    // before the first ","; otherwise the machine string itself.
    static std::string modelForMachine(std::string_view machine);
};
