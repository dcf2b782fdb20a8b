#pragma once
// The account library's device identifier: a random UUID made on first use and kept in the user
// defaults under "UUID".
#include <string>

class KZADeviceUUID {
public:
    // The stored text; when there is none, a new upper-case UUID ("8-4-4-4-12") is stored and
    // written through at once.
    static std::string UUID();
};
