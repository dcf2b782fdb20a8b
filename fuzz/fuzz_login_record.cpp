// Fuzzes the reading of the login record ("login_info_ios"): the reader the login manager makes
// for it (every answer model registered, the record's class as the root) reads the input into a
// record. The login manager itself (what it does with the record read) needs the whole
// application library to link, so the harness stops at the record. Beyond "no crash, no
// sanitizer report", a record that reads without error survives the writer: the written record
// reads back without error and writes again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/services/YVLoginInfoObject.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::shared_ptr<TMXMLSerializer>& recordSerializer() {
    static std::shared_ptr<TMXMLSerializer> serializer;
    return serializer;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    YVRegisterAllModels();
    recordSerializer() = TMXMLSerializer::createWithRootObjectClass(YVLoginInfoObject::classInfo());
    return recordSerializer() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& serializer = recordSerializer();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto record = std::make_shared<YVLoginInfoObject>();
    if (serializer->deserializeIntoObject(bytes, *record)) return 0;  // damaged: the manager sets it aside

    const std::string once = serializer->serialize(*record);
    if (once.empty()) return 0;  // nothing to write: an empty file, which reads as no record
    auto again = std::make_shared<YVLoginInfoObject>();
    if (auto error = serializer->deserializeIntoObject(once, *again))
        yvfuzz::fail("the written record does not read back", error->localizedDescription + "\n" + once);
    const std::string twice = serializer->serialize(*again);
    YV_FUZZ_CHECK(twice == once, "written once:\n" + once + "\nwritten again:\n" + twice);
    return 0;
}
