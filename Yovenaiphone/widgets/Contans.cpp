#include "Yovenaiphone/widgets/Contans.h"

#include <cstdlib>

#include "platform/foundation/Bundle.h"

bool Contans::isSystemVersionAbove(float version) const {
    // strtof takes the leading number and stops at the first character that cannot continue it.
    float current = std::strtof(yv::DeviceProfile::current().systemVersion.c_str(), nullptr);
    return current > version;
}

double Contans::navigationBarHeight() const { return isSystemVersionAbove(7.0f) ? 64 : 44; }
