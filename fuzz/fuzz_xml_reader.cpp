// Fuzzes the XML reader with answers for a small model family that uses every declared type,
// lists, a self-referencing class and an unsupported property. Beyond "no crash, no sanitizer
// report", every input that reads into something must survive the writer: the written
// document reads back without error and writes again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "fuzz/FuzzSupport.h"

namespace {

class FItem : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> name;
    int64_t value = 0;
    std::vector<std::shared_ptr<FItem>> sub;
    TM_SERIALIZABLE(FItem)
};
// clang-format off
TM_PROPERTIES(FItem,
    TM_OF(dataID, "NSString*"),
    TM_OF(name, "NSString *"),
    TM_OF(value, "NSInteger"),
    TM_LIST_OF(sub, "FItem*"))
// clang-format on

class FRoot : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> text;
    int64_t num = 0;
    double f = 0;
    bool b = false;
    std::optional<NSDate> d;
    int e = 0;
    std::shared_ptr<FRoot> child;
    std::vector<std::shared_ptr<FItem>> items;
    std::vector<std::string> words;
    std::vector<int64_t> nums;
    std::vector<double> fs;
    std::vector<bool> bs;
    std::optional<std::string> data;
    TM_SERIALIZABLE(FRoot)
};
// clang-format off
TM_PROPERTIES(FRoot,
    TM_OF(dataID, "NSString*"),
    TM_OF(text, "NSString*"),
    TM_OF(num, "int"),
    TM_OF(f, "CGFloat"),
    TM_OF(b, "BOOL"),
    TM_OF(d, "NSDate*"),
    TM_ENUM(e),
    TM_OF(child, "FRoot"),
    TM_LIST_OF(items, "FItem *"),
    TM_LIST_OF(words, "NSString"),
    TM_LIST_OF(nums, "NSInteger"),
    TM_LIST_OF(fs, "float"),
    TM_LIST_OF(bs, "BOOL"),
    TM_OF(data, "NSData*"))
// clang-format on

std::shared_ptr<TMXMLSerializer> serializer;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A fixed present, so that unparsable dates read the same on every run.
    yvfuzz::setUpProcess();
    TMClassRegistry::registerClass(FItem::classInfo());
    TMClassRegistry::registerClass(FRoot::classInfo());
    serializer = TMXMLSerializer::createWithRootObjectClass(FRoot::classInfo());
    return serializer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto root = std::make_shared<FRoot>();
    serializer->deserializeIntoObject(bytes, *root);

    const std::string once = serializer->serialize(*root);
    if (once.empty()) return 0;
    auto again = std::make_shared<FRoot>();
    if (auto err = serializer->deserializeIntoObject(once, *again)) {
        std::fprintf(stderr, "written document does not read back: %s\n%s\n", err->localizedDescription.c_str(),
                     once.c_str());
        std::abort();
    }
    const std::string twice = serializer->serialize(*again);
    if (twice != once) {
        std::fprintf(stderr, "written document changed on the way back:\n%s\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
