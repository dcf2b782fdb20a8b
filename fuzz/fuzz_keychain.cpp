// Fuzzes the keychain stand-in's file: the input is the file's bytes. Every item the file names
// (a key that is the JSON list [service, account]) is looked up. Beyond "no crash, no sanitizer
// report":
// - an item of text in a file that reads reads as that text;
// - the items survive the keychain's own writing: after one more item is stored, every item read
//   before reads the same, and the new one too; after it is removed, it is gone and the others
//   stay.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Keychain.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = yv::Keychain::filePath();
    // Files an earlier input had set aside go, or their numbered names would pile up.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ec))
        if (entry.path().filename().string().starts_with("keychain.json")) std::filesystem::remove(entry.path(), ec);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    yvfuzz::writeFile(path, bytes);

    // What the file names, as the keychain's keys are made: [service, account].
    struct Item {
        std::string service, account;
    };
    std::vector<Item> items;
    const auto file = nlohmann::json::parse(bytes, nullptr, false);
    if (file.is_object()) {
        for (auto it = file.begin(); it != file.end(); ++it) {
            const auto key = nlohmann::json::parse(it.key(), nullptr, false);
            if (!key.is_array() || key.size() != 2 || !key[0].is_string() || !key[1].is_string()) continue;
            items.push_back({key[0].get<std::string>(), key[1].get<std::string>()});
        }
    }

    std::vector<std::pair<Item, std::optional<std::string>>> read;
    for (const auto& item : items) {
        auto found = yv::Keychain::password(item.service, item.account);
        // The file's key may be written differently from the keychain's own form of the same
        // pair (spaces, escapes): then it is not that item, and nothing is promised for it.
        const std::string canonical = nlohmann::json::array({item.service, item.account})
                                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (auto same = file.find(canonical); same != file.end() && same->is_string())
            YV_FUZZ_CHECK(found && *found == same->get<std::string>(), canonical);
        read.emplace_back(item, found);
    }

    YV_FUZZ_CHECK(yv::Keychain::setPassword("fuzz-service", "fuzz-account", "fuzz-secret"));
    for (const auto& [item, found] : read) {
        if (item.service == "fuzz-service" && item.account == "fuzz-account") continue;
        YV_FUZZ_CHECK(yv::Keychain::password(item.service, item.account) == found, item.service + " / " + item.account);
    }
    YV_FUZZ_CHECK(yv::Keychain::password("fuzz-service", "fuzz-account") == std::optional<std::string>("fuzz-secret"));
    YV_FUZZ_CHECK(yv::Keychain::remove("fuzz-service", "fuzz-account"));
    YV_FUZZ_CHECK(!yv::Keychain::password("fuzz-service", "fuzz-account"));
    for (const auto& [item, found] : read) {
        if (item.service == "fuzz-service" && item.account == "fuzz-account") continue;
        YV_FUZZ_CHECK(yv::Keychain::password(item.service, item.account) == found, item.service + " / " + item.account);
    }
    return 0;
}
