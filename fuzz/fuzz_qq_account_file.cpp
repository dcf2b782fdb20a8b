// Fuzzes the QQ stand-in's account file (Library/QQLoginClient/accounts.json): the input is the
// file's bytes, read by a new QQLoginClient through the calls the login manager makes at start
// (the last account, the password and signature checks). Beyond "no crash, no sanitizer report"
// (a field of the wrong type once threw out of the reader):
// - the last account is the file's text "lastAccount", or none;
// - no account counts as signed in without its secrets in the keychain (the file alone never
//   signs anyone in);
// - clearing an account keeps the file readable and the last account as it was.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Sandbox.h"

namespace {
constexpr uint32_t kAppId = 100000001;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = yvfuzz::freshFolder("Library/QQLoginClient");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    yvfuzz::writeFile(folder + "/accounts.json", bytes);
    YV_FUZZ_CHECK(folder == yv::Sandbox::library() + "/QQLoginClient", folder);

    const auto file = nlohmann::json::parse(bytes, nullptr, false);
    std::optional<std::string> last;
    std::vector<std::string> accounts;
    if (file.is_object()) {
        if (auto it = file.find("lastAccount"); it != file.end() && it->is_string()) last = it->get<std::string>();
        if (auto it = file.find("accounts"); it != file.end() && it->is_object())
            for (auto a = it->begin(); a != it->end(); ++a) accounts.push_back(a.key());
    }
    if (last) accounts.push_back(*last);
    accounts.push_back("100001");

    auto client = std::make_shared<yv::QQLoginClient>("1.0.0.0");
    YV_FUZZ_CHECK(client->lastAccount() == last);
    for (const auto& account : accounts) {
        // No keychain item was ever stored in this sandbox.
        YV_FUZZ_CHECK(!client->hasStoredPassword(account), account);
        YV_FUZZ_CHECK(client->needsPassword(account, kAppId), account);
        for (uint32_t sig : {yv::QQLoginClient::kSigSKEY, yv::QQLoginClient::kSigLSKEY, 0u, 0xFFFFFFFFu})
            YV_FUZZ_CHECK(!client->hasValidSignature(account, kAppId, sig), account);
    }
    client->clearAccountData(accounts.front());
    auto again = std::make_shared<yv::QQLoginClient>("1.0.0.0");
    YV_FUZZ_CHECK(again->lastAccount() == last);
    return 0;
}
