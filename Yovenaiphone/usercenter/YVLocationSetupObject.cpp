#include "Yovenaiphone/usercenter/YVLocationSetupObject.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"

// clang-format off
TM_PROPERTIES(YVLocationSetupObject,
    TM_OF(name, "NSString*"),
    TM_LIST_OF(location, "YVLocationSetupObject*"))
// clang-format on

std::shared_ptr<YVLocationSetupObject> YVLocationSetupObject::readTree(std::string_view bytes) {
    // The tree is an application resource, not an answer: it is entered in the class registry
    // by its one reader, which needs it for the nested lists, instead of the answers' list.
    TMClassRegistry::registerClass(classInfo());
    auto root = std::make_shared<YVLocationSetupObject>();
    auto serializer = TMXMLSerializer::createWithRootObjectClass(classInfo());
    if (!serializer) return root;
    if (auto error = serializer->deserializeIntoObject(bytes, *root))
        TMLogError("locations.xml: %s", error->localizedDescription.c_str());
    return root;
}
