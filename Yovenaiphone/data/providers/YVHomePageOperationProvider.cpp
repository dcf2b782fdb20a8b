/*
 * Makes the cover page request with an empty parameter map; under its rule start() refreshes
 * whether or not a stored answer is wanted.
 */
#include "Yovenaiphone/data/providers/YVHomePageOperationProvider.h"

#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"

std::shared_ptr<YVHomePageOperationProvider> YVHomePageOperationProvider::createWithOperation() {
    return std::make_shared<YVHomePageOperationProvider>(
        "frontcover", TMParams{}, &YVHomePageOperationContainerObject::classInfo(), YVStartRule::Refresh);
}
