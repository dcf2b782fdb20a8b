/*
 * Returns the device identifier kept in the user defaults, making and storing one only when none
 * is there, so later calls give the same text.
 */
#include "KazelPassport/KZADeviceUUID.h"

#include "KazelPassport/KZALog.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSUserDefaults.h"

std::string KZADeviceUUID::UUID() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (auto stored = defaults.stringForKey("UUID")) return *stored;
    std::string made = makeUUIDString();
    defaults.setString(made, "UUID");
    defaults.synchronize();
    yv::KZALog::write("identifierNumber=" + made);
    return made;
}
