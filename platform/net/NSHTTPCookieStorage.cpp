#include "platform/net/NSHTTPCookieStorage.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"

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

void NSHTTPCookieStorage::load() {
    if (path_.empty()) return;
    auto text = yv::Files::read(path_);
    if (!text) return;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) {
        std::fprintf(stderr, "cookies: damaged cookie file %s ignored\n", path_.c_str());
        return;
    }
    std::vector<Entry> loaded;
    for (const auto& j : doc) {
        if (!j.is_object()) continue;
        NSHTTPCookie c;
        c.name = j.value("name", "");
        c.value = j.value("value", "");
        c.domain = j.value("domain", "");
        c.path = j.value("path", "/");
        if (!j.contains("expires") || !j["expires"].is_number()) continue;
        c.expiresDate = NSDateFromSeconds(j["expires"].get<double>());
        c.secure = j.value("secure", false);
        c.HTTPOnly = j.value("httpOnly", false);
        if (!c.isValid()) continue;
        loaded.push_back({c, j.value("order", uint64_t{0})});
    }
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
        if (e.cookie.isSessionOnly()) continue;
        doc.push_back({{"name", e.cookie.name},
                       {"value", e.cookie.value},
                       {"domain", e.cookie.domain},
                       {"path", e.cookie.path},
                       {"expires", NSDateSeconds(*e.cookie.expiresDate)},
                       {"secure", e.cookie.secure},
                       {"httpOnly", e.cookie.HTTPOnly},
                       {"order", e.order}});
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

void NSHTTPCookieStorage::setCookieLocked(const NSHTTPCookie& cookie, bool& changed) {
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
    } else {
        entries_.push_back({c, nextOrder_++});
    }
    changed = true;
}

void NSHTTPCookieStorage::setCookie(const NSHTTPCookie& cookie) { setCookies({cookie}); }

void NSHTTPCookieStorage::setCookies(const std::vector<NSHTTPCookie>& cookies) {
    std::lock_guard lk(mu_);
    bool changed = false;
    for (const auto& c : cookies) setCookieLocked(c, changed);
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
