/*
 * Keeps settings as a JSON object in memory, read from a file on first use and written back by
 * synchronize. Lookups try the stored values and then the registered defaults, and the typed
 * getters convert a copy after the lock is released. Dates and bytes, for which JSON has no type,
 * are stored as one-key wrapper objects. mu_ guards the values and writeMu_ orders the file
 * writes; where both are held, writeMu_ is taken first.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/Sandbox.h"

using nlohmann::json;

namespace {
yv::Locked<std::unique_ptr<NSUserDefaults>>& standardPtr() {
    static yv::Locked<std::unique_ptr<NSUserDefaults>> p;
    return p;
}

int64_t saturate(double d) {
    if (std::isnan(d)) return 0;
    // The bound is 2^63, since the largest int64_t has no exact double and would round up to it.
    // Casting a value at or beyond it would be undefined. Values in range lose their fraction: 3.9
    // gives 3 and -3.9 gives -3.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

std::optional<double> numberFromText(const std::string& s) {
    const char* b = s.c_str();
    char* e = nullptr;
    double d = std::strtod(b, &e);
    // strtod stops at the first character it cannot use, so "12abc" gives 12; only text with no
    // leading number, such as "abc", gives nothing.
    if (e == b) return std::nullopt;
    return d;
}
}  // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    return *standardPtr().withLocked([](std::unique_ptr<NSUserDefaults>& p) {
        // Made on first use under the lock, so threads arriving together get the same object. The
        // path is fixed at that moment, so the sandbox and bundle must be set up before.
        if (!p)
            p = std::make_unique<NSUserDefaults>(yv::Sandbox::preferences() + "/" +
                                                 yv::BundleInfo::main().bundleIdentifier + ".json");
        return p.get();
    });
}

// Destroys the shared object, so references from standardUserDefaults() must not be used
// afterwards. It does not call synchronize; the next use makes a new object that reads the file
// again.
void NSUserDefaults::resetStandardUserDefaults() {
    standardPtr().withLocked([](std::unique_ptr<NSUserDefaults>& p) { p.reset(); });
}

NSUserDefaults::NSUserDefaults(std::string filePath) : path_(std::move(filePath)) {}

// The caller must hold mu_.
void NSUserDefaults::loadLocked() const {
    if (loaded_) return;
    // Set before reading, so a missing or damaged file is not tried again on every lookup.
    loaded_ = true;
    values_ = json::object();
    auto text = yv::Files::read(path_);
    if (!text) return;
    // With exceptions off, text that is not JSON comes back as a discarded value instead of
    // throwing.
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        ++damagedReports_;
        yv::DamagedFiles::setAside(path_, "NSUserDefaults", parsed.is_discarded() ? "not JSON" : "not a dictionary");
        return;
    }
    values_ = std::move(parsed);
}

std::optional<json> NSUserDefaults::lookupLocked(const std::string& key) const {
    loadLocked();
    // A stored value hides the registered one; once it is removed, the registered one shows again.
    if (auto it = values_->find(key); it != values_->end()) return *it;
    if (auto it = registered_->find(key); it != registered_->end()) return *it;
    return std::nullopt;
}

std::optional<json> NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lk(mu_);
    return lookupLocked(key);
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        auto s = v->get<std::string>();
        // Other words fall through to the number test: "1" and "12abc" are true, while "no" has no
        // number and is false.
        if (s == "YES" || s == "yes" || s == "true" || s == "TRUE" || s == "Y" || s == "y") return true;
        auto n = numberFromText(s);
        return n && *n != 0;
    }
    return false;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    // Integers skip the route through double, which would lose digits above 2^53.
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number()) return saturate(v->get<double>());
    if (v->is_string()) {
        auto n = numberFromText(v->get<std::string>());
        return n ? saturate(*n) : 0;
    }
    return 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) return numberFromText(v->get<std::string>()).value_or(0);
    return 0;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_boolean()) return std::string(v->get<bool>() ? "1" : "0");
    // Numbers keep their JSON spelling: 5 gives "5" and a stored 2.0 gives "2.0".
    if (v->is_number()) return v->dump();
    return std::nullopt;
}

std::optional<NSDate> NSUserDefaults::dateForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_object() || !v->contains("$date") || !(*v)["$date"].is_number()) return std::nullopt;
    return NSDateFromSeconds((*v)["$date"].get<double>());
}

std::optional<std::vector<uint8_t>> NSUserDefaults::dataForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_object() || !v->contains("$data") || !(*v)["$data"].is_string()) return std::nullopt;
    return yv::Base64::decode((*v)["$data"].get<std::string>());
}

std::optional<json> NSUserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    // The wrappers for dates and bytes are objects too, so they are kept out here. A caller's own
    // dictionary with a top-level "$date" or "$data" key is therefore not returned either.
    if (!v || !v->is_object() || v->contains("$date") || v->contains("$data")) return std::nullopt;
    return v;
}

std::optional<json> NSUserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_array()) return std::nullopt;
    return v;
}

void NSUserDefaults::setObject(const json& value, const std::string& key) {
    std::lock_guard lk(mu_);
    // Must come before the change: a later first load would replace values_ and lose it.
    loadLocked();
    if (value.is_null())
        values_->erase(key);
    else
        values_[key] = value;
    dirty_ = true;
}

// The argument's C++ type picks the JSON type, so a bool is stored as true or false rather than as
// 1 or 0.
void NSUserDefaults::setBool(bool value, const std::string& key) { setObject(value, key); }
void NSUserDefaults::setInteger(int64_t value, const std::string& key) { setObject(value, key); }
void NSUserDefaults::setDouble(double value, const std::string& key) { setObject(value, key); }
void NSUserDefaults::setString(const std::string& value, const std::string& key) { setObject(value, key); }
void NSUserDefaults::setDate(NSDate value, const std::string& key) { setObject(encodeDate(value), key); }
void NSUserDefaults::setData(const std::vector<uint8_t>& value, const std::string& key) {
    setObject(encodeData(value), key);
}

// setObject treats null as a removal.
void NSUserDefaults::removeObjectForKey(const std::string& key) { setObject(nullptr, key); }

// Defaults stay in memory and do not mark the store dirty, so they must be registered again in
// each run. Registering a key again replaces its earlier default and leaves other keys alone.
void NSUserDefaults::registerDefaults(const json& defaults) {
    if (!defaults.is_object()) return;
    std::lock_guard lk(mu_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) registered_[it.key()] = it.value();
}

json NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lk(mu_);
    loadLocked();
    json all = *registered_;
    // Stored values go on top: defaults {a: 1, b: 2} with a stored b of 3 give {a: 1, b: 3}.
    for (auto it = values_->begin(); it != values_->end(); ++it) all[it.key()] = it.value();
    return all;
}

bool NSUserDefaults::synchronize() {
    // One writer at a time, from snapshot to rename: a writer that took an older snapshot can
    // never rename it over a newer one. Readers of the values only wait for the snapshot.
    std::lock_guard writing(writeMu_);
    std::string text;
    {
        std::lock_guard lk(mu_);
        loadLocked();
        // A caller that waited for another writer gets here after that write. If it succeeded and
        // nothing changed since, there is nothing left to do; if it failed, dirty_ is set again
        // and this caller retries.
        if (!dirty_) return true;
        // Malformed UTF-8 in a string is written as U+FFFD; the default handler would throw and
        // nothing would be saved.
        text = values_->dump(1, ' ', false, json::error_handler_t::replace);
        // Cleared together with the snapshot, so a change made during the write marks the store
        // dirty again and is kept for the next call.
        dirty_ = false;
    }
    if (yv::Files::writeAtomically(path_, text, 0600)) return true;
    std::lock_guard lk(mu_);
    dirty_ = true;  // the next synchronize tries again
    return false;
}

// dateForKey and dataForKey look for these exact keys, so both sides must change together, and
// files already written depend on them.
json NSUserDefaults::encodeDate(NSDate d) { return json{{"$date", NSDateSeconds(d)}}; }
json NSUserDefaults::encodeData(const std::vector<uint8_t>& d) { return json{{"$data", yv::Base64::encode(d)}}; }
