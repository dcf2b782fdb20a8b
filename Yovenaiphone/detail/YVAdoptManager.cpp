#include "Yovenaiphone/detail/YVAdoptManager.h"

namespace {
std::shared_ptr<YVAdoptManager>& adoptManagerSlot() {
    static std::shared_ptr<YVAdoptManager> instance;
    return instance;
}
}  // namespace

// The same request as the detail screens' adopter, always sent to the service (an adoption
// answered from the URL cache would report a success the service never saw); only the
// announcement differs.
YVAdoptManager::YVAdoptManager() { announcesSuccess = false; }

std::shared_ptr<YVAdoptManager> YVAdoptManager::sharedManager() {
    auto& instance = adoptManagerSlot();
    if (!instance) instance = std::make_shared<YVAdoptManager>();
    return instance;
}

void YVAdoptManager::resetForTesting() { adoptManagerSlot().reset(); }
