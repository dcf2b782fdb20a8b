#include "platform/net/NSHTTPCookieStorage.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/foundation/Base64.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/net/SaturatingDate.h"

namespace {
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<NSHTTPCookieStorage>& sharedSlot() {
    static auto* s = new std::shared_ptr<NSHTTPCookieStorage>();  // outlives worker threads at exit
    return *s;
}
}  // namespace

std::shared_ptr<NSHTTPCookieStorage> NSHTTPCookieStorage::sharedHTTPCookieStorage() {
    std::lock_guard lk(sharedMutex());
    auto& s = sharedSlot();
    if (!s) s = std::make_shared<NSHTTPCookieStorage>(defaultFilePath());
    return s;
}

void NSHTTPCookieStorage::resetSharedHTTPCookieStorage() {
    std::shared_ptr<NSHTTPCookieStorage> old;
    std::lock_guard lk(sharedMutex());
    old.swap(sharedSlot());
}

std::string NSHTTPCookieStorage::defaultFilePath() { return yv::Sandbox::library() + "/Cookies/Cookies.json"; }

NSHTTPCookieStorage::NSHTTPCookieStorage(std::string filePath) : path_(std::move(filePath)) { load(); }

namespace {
// Text fields are written as JSON text when they are UTF-8 and as "<key>Base64" otherwise, so
// every byte of a cookie comes back as it was stored (JSON text would turn them into U+FFFD).
void putText(nlohmann::json& j, const char* key, const std::string& text) {
    if (yv::Text::isValidUTF8(text))
        j[key] = text;
    else
        j[std::string(key) + "Base64"] = yv::Base64::encode(text);
}

// The field `key` of a stored cookie: absent gives `fallback`, a field of the wrong type fails.
bool getText(const nlohmann::json& j, const char* key, std::string& out, const char* fallback) {
    if (auto it = j.find(std::string(key) + "Base64"); it != j.end()) {
        if (!it->is_string()) return false;
        auto bytes = yv::Base64::decode(it->get_ref<const std::string&>());
        if (!bytes) return false;
        out.assign(bytes->begin(), bytes->end());
        return true;
    }
    auto it = j.find(key);
    if (it == j.end()) {
        out = fallback;
        return true;
    }
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool getBool(const nlohmann::json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// One stored cookie; empty when an entry is damaged (wrong types, no expiry, invalid cookie).
std::optional<std::pair<NSHTTPCookie, uint64_t>> readEntry(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    NSHTTPCookie c;
    if (!getText(j, "name", c.name, "") || !getText(j, "value", c.value, "") || !getText(j, "domain", c.domain, "") ||
        !getText(j, "path", c.path, "/") || !getBool(j, "secure", c.secure) || !getBool(j, "httpOnly", c.HTTPOnly))
        return std::nullopt;
    auto expires = j.find("expires");
    if (expires == j.end() || !expires->is_number()) return std::nullopt;
    c.expiresDate = yv::saturatingDateFromSeconds(expires->get<double>());
    uint64_t order = 0;
    if (auto o = j.find("order"); o != j.end()) {
        if (!o->is_number_unsigned()) return std::nullopt;
        order = o->get<uint64_t>();
    }
    if (!c.isValid()) return std::nullopt;
    return std::make_pair(std::move(c), order);
}
}  // namespace

void NSHTTPCookieStorage::load() {
    if (path_.empty()) return;
    auto text = yv::Files::read(path_);
    if (!text) return;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) {
        // Kept aside, not overwritten by the next save: it may hold the user's sign-in.
        yv::DamagedFiles::setAside(path_, "NSHTTPCookieStorage", doc.is_discarded() ? "not JSON" : "not a JSON list");
        return;
    }
    std::vector<Entry> loaded;
    size_t damaged = 0;
    for (const auto& j : doc) {
        auto entry = readEntry(j);
        if (!entry) {
            ++damaged;
            continue;
        }
        loaded.push_back({std::move(entry->first), entry->second});
    }
    if (damaged > 0)
        std::fprintf(stderr, "cookies: %zu damaged cookie%s in %s skipped\n", damaged, damaged == 1 ? "" : "s",
                     path_.c_str());
    std::stable_sort(loaded.begin(), loaded.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    std::lock_guard lk(mu_);
    for (auto& e : loaded) {
        e.order = nextOrder_++;
        entries_.push_back(std::move(e));
    }
    dropExpiredLocked();
}

void NSHTTPCookieStorage::dropExpiredLocked() const {
    NSDate now = NSDateNow();
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cookie.isExpiredAt(now); }),
        entries_.end());
}

void NSHTTPCookieStorage::saveLocked() const {
    if (path_.empty()) return;
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& e : entries_) {
        if (e.cookie.isSessionOnly() || e.inMemoryOnly) continue;
        nlohmann::json j = nlohmann::json::object();
        putText(j, "name", e.cookie.name);
        putText(j, "value", e.cookie.value);
        putText(j, "domain", e.cookie.domain);
        putText(j, "path", e.cookie.path);
        j["expires"] = NSDateSeconds(*e.cookie.expiresDate);
        j["secure"] = e.cookie.secure;
        j["httpOnly"] = e.cookie.HTTPOnly;
        j["order"] = e.order;
        doc.push_back(std::move(j));
    }
    // Cookies carry sign-in tickets: readable by the user only.
    if (!yv::Files::writeAtomically(path_, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), 0600))
        std::fprintf(stderr, "cookies: cannot write %s\n", path_.c_str());
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookies() const {
    std::lock_guard lk(mu_);
    dropExpiredLocked();
    std::vector<NSHTTPCookie> out;
    for (const auto& e : entries_) out.push_back(e.cookie);
    return out;
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookiesForURL(const std::string& url) const {
    auto u = yv::URLComponents::parse(url);
    if (!u) return {};
    std::vector<const Entry*> hits;
    std::lock_guard lk(mu_);
    dropExpiredLocked();
    for (const auto& e : entries_)
        if (e.cookie.matchesURL(*u)) hits.push_back(&e);
    std::stable_sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie.path.size() != b->cookie.path.size()) return a->cookie.path.size() > b->cookie.path.size();
        return a->order < b->order;
    });
    std::vector<NSHTTPCookie> out;
    for (const auto* e : hits) out.push_back(e->cookie);
    return out;
}

std::optional<std::string> NSHTTPCookieStorage::cookieHeaderForURL(const std::string& url) const {
    auto list = cookiesForURL(url);
    if (list.empty()) return std::nullopt;
    return NSHTTPCookie::requestHeaderValueWithCookies(list);
}

void NSHTTPCookieStorage::setCookieLocked(const NSHTTPCookie& cookie, bool inMemoryOnly, bool& changed) {
    if (!cookie.isValid()) return;
    NSHTTPCookie c = cookie;
    c.domain = yv::Text::toLower(c.domain);
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cookie.hasSameIdentityAs(c); });
    if (c.isExpiredAt(NSDateNow())) {
        if (it != entries_.end()) {
            entries_.erase(it);
            changed = true;
        }
        return;
    }
    if (it != entries_.end()) {
        it->cookie = c;
        it->inMemoryOnly = inMemoryOnly;
    } else {
        entries_.push_back({c, nextOrder_++, inMemoryOnly});
    }
    changed = true;
}

void NSHTTPCookieStorage::setCookie(const NSHTTPCookie& cookie) { setCookies({cookie}); }

void NSHTTPCookieStorage::setCookies(const std::vector<NSHTTPCookie>& cookies) {
    std::lock_guard lk(mu_);
    bool changed = false;
    for (const auto& c : cookies) setCookieLocked(c, false, changed);
    if (changed) saveLocked();
}

void NSHTTPCookieStorage::setCookiesInMemoryOnly(const std::vector<NSHTTPCookie>& cookies) {
    std::lock_guard lk(mu_);
    bool changed = false;
    for (const auto& c : cookies) setCookieLocked(c, true, changed);
    // The write takes a cookie of the same identity that the file held out of it.
    if (changed) saveLocked();
}

void NSHTTPCookieStorage::setCookiesFromResponseHeaderFields(const yv::HTTPHeaderFields& headers,
                                                             const std::string& url) {
    auto list = NSHTTPCookie::cookiesWithResponseHeaderFields(headers, url);
    if (!list.empty()) setCookies(list);
}

void NSHTTPCookieStorage::deleteCookie(const NSHTTPCookie& cookie) {
    std::lock_guard lk(mu_);
    auto before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.cookie.hasSameIdentityAs(cookie); }),
                   entries_.end());
    if (entries_.size() != before) saveLocked();
}

void NSHTTPCookieStorage::removeAllCookies() {
    std::lock_guard lk(mu_);
    entries_.clear();
    saveLocked();
}
