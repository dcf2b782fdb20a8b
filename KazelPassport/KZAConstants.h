#pragma once
// Device facts the account library's screens lay themselves out by.
#include <cstdint>

class KZAConstants {
public:
    // The first number of the system version ("8.1" -> 8); computed once per process.
    static uint64_t deviceSystemMajorVersion();
    // The device's idiom is the pad's; computed once per process.
    static bool isIPad();
    // The main screen's current mode is none of 320, 480, 768 and 1024 pixels wide.
    static bool isRetina();
    // 0 phone portrait, 1 phone landscape, 2 pad portrait, 3 pad landscape, from the status bar
    // orientation (landscape is 3 or 4).
    static uint64_t currentDeviceType();
    static uint64_t deviceTypeFor(int64_t statusBarOrientation, bool pad);
    static bool isRetinaWidth(double currentModeWidth);
};
