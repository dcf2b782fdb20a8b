// Fuzzes the file that identifies this installation to the service, the vendor identifier
// (Library/vendor-identifier, a UUID text): the input is the file's bytes, read by
// identifierForVendor. Beyond "no crash, no sanitizer report":
// - the identifier is a UUID: the file's own when it holds one (blanks after it aside),
//   otherwise a new one, with the file set aside;
// - a second reading gives the same.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Sandbox.h"

namespace {
bool isUUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string library = yvfuzz::freshFolder("Library");
    YV_FUZZ_CHECK(library == yv::Sandbox::library(), library);
    const std::string vendor(reinterpret_cast<const char*>(data), size);
    yvfuzz::writeFile(library + "/vendor-identifier", vendor);

    const std::string id = identifierForVendor();
    YV_FUZZ_CHECK(isUUID(id), id);
    std::string trimmed = vendor;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
    if (isUUID(trimmed)) YV_FUZZ_CHECK(id == trimmed, id + " for " + trimmed);
    YV_FUZZ_CHECK(identifierForVendor() == id, "a second reading differs");
    return 0;
}
