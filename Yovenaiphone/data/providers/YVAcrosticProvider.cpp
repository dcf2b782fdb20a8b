/*
 * Makes the "poem" request from the caller's map and answer class, neither of which is checked
 * here.
 */
#include "Yovenaiphone/data/providers/YVAcrosticProvider.h"

std::shared_ptr<YVAcrosticProvider> YVAcrosticProvider::createWithParamsAndDataObjectClass(
    const TMParams& params, const TMClassInfo* dataObjectClass) {
    return std::make_shared<YVAcrosticProvider>("poem", params, dataObjectClass, YVStartRule::Refresh);
}
