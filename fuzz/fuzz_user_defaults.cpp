// Fuzzes the user defaults' file: the input is the file's bytes, read by new defaults, and every
// key is read through every typed accessor. Beyond "no crash, no sanitizer report":
// - what was read survives the defaults' own writing: after one more value is set and written,
//   new defaults read the same dictionary, with the new value;
// - the typed accessors agree with the value: a text reads as that text, an integer as that
//   integer, a list and a dictionary as themselves.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/NSUserDefaults.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = yvfuzz::freshFolder("Preferences");
    const std::string path = folder + "/defaults.json";
    yvfuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    nlohmann::json read;
    {
        NSUserDefaults defaults(path);
        read = defaults.dictionaryRepresentation();
        YV_FUZZ_CHECK(read.is_object(), read.dump());
        for (auto it = read.begin(); it != read.end(); ++it) {
            const std::string& key = it.key();
            const nlohmann::json& value = it.value();
            defaults.boolForKey(key);
            const int64_t integer = defaults.integerForKey(key);
            defaults.doubleForKey(key);
            const auto text = defaults.stringForKey(key);
            defaults.dateForKey(key);
            defaults.dataForKey(key);
            const auto dictionary = defaults.dictionaryForKey(key);
            const auto list = defaults.arrayForKey(key);
            if (value.is_string()) YV_FUZZ_CHECK(text && *text == value.get<std::string>(), key);
            if (value.is_number_integer() && !value.is_number_unsigned())
                YV_FUZZ_CHECK(integer == value.get<int64_t>(), key);
            if (value.is_array()) YV_FUZZ_CHECK(list && *list == value, key);
            if (value.is_object() && !value.contains("$date") && !value.contains("$data"))
                YV_FUZZ_CHECK(dictionary && *dictionary == value, key);
        }
        defaults.setString("extra", "fuzz-extra");
        YV_FUZZ_CHECK(defaults.synchronize(), path);
        read["fuzz-extra"] = "extra";
    }

    NSUserDefaults again(path);
    const nlohmann::json back = again.dictionaryRepresentation();
    YV_FUZZ_CHECK(back == read, "written: " + read.dump() + "\nread back: " + back.dump());
    return 0;
}
