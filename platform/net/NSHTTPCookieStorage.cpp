#include "platform/net/NSHTTPCookieStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/foundation/Base64.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Threads.h"
#include "platform/net/SaturatingDate.h"

namespace {
// A cookie's identity: its name, its domain in lower case and its path.
using Identity = std::tuple<std::string, std::string, std::string>;

Identity identityOf(const NSHTTPCookie& c) { return {c.name, yv::Text::toLower(c.domain), c.path}; }

// The domain a cookie is filed under for look-ups: its own, lower case, without the dot. A
// request to "a.b.example.com" looks under that name and each name it ends in.
std::string lookupDomainOf(const NSHTTPCookie& c) {
    std::string d = yv::Text::toLower(c.domain);
    if (!d.empty() && d.front() == '.') d.erase(0, 1);
    return d;
}
}  // namespace

// Every cookie by its number (the order it was first stored in), with the indexes that keep
// storing, looking up, evicting and expiring from walking all of them.
struct NSHTTPCookieStorage::State {
    struct Entry {
        NSHTTPCookie cookie;
        uint64_t used = 0;  // when it was last stored or sent, on the store's tick
        bool inMemoryOnly = false;
        std::string site;
        std::string lookupDomain;
    };
    // The cookies of one site that may be evicted, least recently used first, and how many the
    // site holds in all (the application's own included).
    struct Site {
        std::map<uint64_t, uint64_t> byUse;  // used -> number
        size_t count = 0;
    };

    std::map<uint64_t, Entry> entries;
    std::map<Identity, uint64_t> byIdentity;
    std::unordered_map<std::string, std::set<uint64_t>> byDomain;
    std::unordered_map<std::string, Site> sites;
    std::map<uint64_t, uint64_t> byUse;              // every evictable cookie, used -> number
    std::set<std::pair<NSDate, uint64_t>> byExpiry;  // lasting cookies
    uint64_t nextNumber = 1, tick = 1;

    // What waits for the file: `changes` counts the changes, `written` the count last written.
    uint64_t changes = 0, written = 0;
    bool writing = false;  // one write at a time: the writer's or a caller's
    bool stopping = false;
    std::thread writer;

    void remove(uint64_t number) {
        auto it = entries.find(number);
        if (it == entries.end()) return;
        Entry& e = it->second;
        byIdentity.erase(identityOf(e.cookie));
        if (auto d = byDomain.find(e.lookupDomain); d != byDomain.end()) {
            d->second.erase(number);
            if (d->second.empty()) byDomain.erase(d);
        }
        if (auto s = sites.find(e.site); s != sites.end()) {
            s->second.byUse.erase(e.used);
            if (--s->second.count == 0) sites.erase(s);
        }
        byUse.erase(e.used);
        if (e.cookie.expiresDate) byExpiry.erase({*e.cookie.expiresDate, number});
        entries.erase(it);
    }

    // Files a cookie that is in none of the indexes yet.
    void file(uint64_t number, Entry& e) {
        byIdentity[identityOf(e.cookie)] = number;
        byDomain[e.lookupDomain].insert(number);
        Site& site = sites[e.site];
        ++site.count;
        if (!e.inMemoryOnly) {
            site.byUse[e.used] = number;
            byUse[e.used] = number;
        }
        if (e.cookie.expiresDate) byExpiry.insert({*e.cookie.expiresDate, number});
    }

    void touch(uint64_t number, Entry& e) {
        if (!e.inMemoryOnly) {
            sites[e.site].byUse.erase(e.used);
            byUse.erase(e.used);
        }
        e.used = tick++;
        if (!e.inMemoryOnly) {
            sites[e.site].byUse[e.used] = number;
            byUse[e.used] = number;
        }
    }

    // Drops the cookies expired by `now` (the file's go as it is read).
    void dropExpired(NSDate now) {
        while (!byExpiry.empty() && byExpiry.begin()->first <= now) remove(byExpiry.begin()->second);
    }

    // Evicts the least recently used cookies of the site, then of the store, while over the
    // limits; true when one went.
    bool evict(const std::string& siteName) {
        bool evicted = false;
        if (auto s = sites.find(siteName); s != sites.end()) {
            while (s->second.count > kMaxCookiesPerSite && !s->second.byUse.empty()) {
                remove(s->second.byUse.begin()->second);  // never its last: the site stays
                evicted = true;
            }
        }
        while (entries.size() > kMaxCookies && !byUse.empty()) {
            remove(byUse.begin()->second);
            evicted = true;
        }
        return evicted;
    }

    struct Stored {
        bool changed = false;
        bool replacedOneOfTheFile = false;  // a lasting cookie kept in the file
    };
    // Stores a cookie (or deletes the one it replaces when it is expired), evicting what the
    // limits ask for. A replaced cookie keeps its number.
    Stored store(const NSHTTPCookie& cookie, bool inMemoryOnly, NSDate now) {
        Stored out;
        if (!cookie.isValid()) return out;
        NSHTTPCookie c = cookie;
        c.domain = yv::Text::toLower(c.domain);
        const auto same = byIdentity.find(identityOf(c));
        if (same != byIdentity.end()) {
            const Entry& old = entries.at(same->second);
            out.replacedOneOfTheFile = !old.inMemoryOnly && !old.cookie.isSessionOnly();
        }
        if (c.isExpiredAt(now)) {
            if (same != byIdentity.end()) {
                remove(same->second);
                out.changed = true;
            }
            return out;
        }
        out.changed = true;
        if (same != byIdentity.end()) {
            // Same domain, so the same site: taken out of every index and filed again.
            const uint64_t number = same->second;
            std::string site = entries.at(number).site, lookupDomain = entries.at(number).lookupDomain;
            remove(number);
            Entry& e = entries[number];
            e.cookie = std::move(c);
            e.used = tick++;
            e.inMemoryOnly = inMemoryOnly;
            e.site = std::move(site);
            e.lookupDomain = std::move(lookupDomain);
            file(number, e);
            return out;
        }
        const uint64_t number = nextNumber++;
        Entry& e = entries[number];
        e.cookie = std::move(c);
        e.used = tick++;
        e.inMemoryOnly = inMemoryOnly;
        e.site = NSHTTPCookie::siteOfDomain(e.cookie.domain);
        e.lookupDomain = lookupDomainOf(e.cookie);
        file(number, e);
        evict(e.site);
        return out;
    }

    // The live cookies that match the URL, in the order of their numbers.
    using Match = std::pair<uint64_t, Entry*>;
    std::vector<Match> matching(const yv::URLComponents& url) {
        std::vector<Match> out;
        std::string_view host = url.host;
        for (;;) {
            if (auto d = byDomain.find(std::string(host)); d != byDomain.end())
                for (uint64_t number : d->second) {
                    Entry& e = entries.at(number);
                    if (e.cookie.matchesURL(url)) out.emplace_back(number, &e);
                }
            const size_t dot = host.find('.');
            if (dot == std::string_view::npos) break;
            host.remove_prefix(dot + 1);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Longer paths first, then the earlier stored (RFC 6265 section 5.4).
    static void sortForHeader(std::vector<Match>& matches) {
        std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
            return a.second->cookie.path.size() > b.second->cookie.path.size();
        });
    }
};

namespace {
yv::Locked<std::shared_ptr<NSHTTPCookieStorage>>& sharedSlot() {
    static auto* s = new yv::Locked<std::shared_ptr<NSHTTPCookieStorage>>();  // outlives worker threads at exit
    return *s;
}

// What waits for the shared store's file is written as the process ends normally.
void flushSharedAtExit() {
    auto shared = sharedSlot().withLocked([](const std::shared_ptr<NSHTTPCookieStorage>& s) { return s; });
    if (shared) shared->flush();
}
}  // namespace

std::shared_ptr<NSHTTPCookieStorage> NSHTTPCookieStorage::sharedHTTPCookieStorage() {
    static const bool flushesAtExit = std::atexit(flushSharedAtExit) == 0;
    (void)flushesAtExit;
    return sharedSlot().withLocked([](std::shared_ptr<NSHTTPCookieStorage>& s) {
        if (!s) s = std::make_shared<NSHTTPCookieStorage>(defaultFilePath());
        return s;
    });
}

void NSHTTPCookieStorage::resetSharedHTTPCookieStorage() {
    auto old = sharedSlot().withLocked([](std::shared_ptr<NSHTTPCookieStorage>& s) { return std::exchange(s, {}); });
    // Its holders may keep it, but the next store reads the file: it must be whole by then.
    if (old) old->flush();
}

std::string NSHTTPCookieStorage::defaultFilePath() { return yv::Sandbox::library() + "/Cookies/Cookies.json"; }

NSHTTPCookieStorage::NSHTTPCookieStorage(std::string filePath, std::chrono::milliseconds writeDelay)
    : path_(std::move(filePath)), writeDelay_(writeDelay), state_(std::make_unique<yv::Locked<State>>()) {
    load();
}

NSHTTPCookieStorage::~NSHTTPCookieStorage() {
    auto writer = state_->withLocked([](State& s) {
        s.stopping = true;
        return std::move(s.writer);
    });
    if (writer.joinable()) writer.join();
    writeChanges();
}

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

bool getCount(const nlohmann::json& j, const char* key, uint64_t& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number_unsigned()) return false;
    out = it->get<uint64_t>();
    return true;
}

struct ReadEntry {
    NSHTTPCookie cookie;
    uint64_t order = 0, used = 0;
};

// One stored cookie; empty when an entry is damaged (wrong types, no expiry, invalid cookie).
std::optional<ReadEntry> readEntry(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    ReadEntry r;
    NSHTTPCookie& c = r.cookie;
    if (!getText(j, "name", c.name, "") || !getText(j, "value", c.value, "") || !getText(j, "domain", c.domain, "") ||
        !getText(j, "path", c.path, "/") || !getBool(j, "secure", c.secure) || !getBool(j, "httpOnly", c.HTTPOnly))
        return std::nullopt;
    auto expires = j.find("expires");
    if (expires == j.end() || !expires->is_number()) return std::nullopt;
    c.expiresDate = yv::saturatingDateFromSeconds(expires->get<double>());
    if (!getCount(j, "order", r.order)) return std::nullopt;
    r.used = r.order;  // written before uses were
    if (!getCount(j, "used", r.used)) return std::nullopt;
    if (!c.isValid()) return std::nullopt;
    return r;
}
}  // namespace

void NSHTTPCookieStorage::load() {
    if (path_.empty()) return;
    bool tooLarge = false;
    auto text = yv::Files::read(path_, kMaxFileBytes, &tooLarge);
    if (tooLarge) {
        yv::DamagedFiles::setAside(path_, "NSHTTPCookieStorage",
                                   "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return;
    }
    if (!text) return;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    text.reset();
    if (!doc.is_array()) {
        // Kept aside, not overwritten by the next save: it may hold the user's sign-in.
        yv::DamagedFiles::setAside(path_, "NSHTTPCookieStorage", doc.is_discarded() ? "not JSON" : "not a JSON list");
        return;
    }
    std::vector<ReadEntry> loaded;
    size_t damaged = 0;
    for (const auto& j : doc) {
        auto entry = readEntry(j);
        if (!entry) {
            ++damaged;
            continue;
        }
        loaded.push_back(std::move(*entry));
    }
    doc = nullptr;
    if (damaged > 0)
        std::fprintf(stderr, "cookies: %zu damaged cookie%s in %s skipped\n", damaged, damaged == 1 ? "" : "s",
                     path_.c_str());
    // The numbers and uses of the file count again from 1, in the file's order: what was used
    // last stays the last used, whatever numbers the file held.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const ReadEntry& a, const ReadEntry& b) { return a.order < b.order; });
    std::vector<size_t> byUse(loaded.size());
    for (size_t i = 0; i < byUse.size(); ++i) byUse[i] = i;
    std::stable_sort(byUse.begin(), byUse.end(), [&](size_t a, size_t b) { return loaded[a].used < loaded[b].used; });
    std::vector<uint64_t> useRank(loaded.size());
    for (size_t rank = 0; rank < byUse.size(); ++rank) useRank[byUse[rank]] = rank;

    const NSDate now = NSDateNow();
    const size_t before = loaded.size();
    size_t kept = 0;
    state_->withLocked([&](State& s) {
        const uint64_t firstTick = s.tick;
        for (size_t i = 0; i < loaded.size(); ++i) {
            NSHTTPCookie& c = loaded[i].cookie;
            c.domain = yv::Text::toLower(c.domain);
            if (c.isExpiredAt(now)) continue;
            const Identity id = identityOf(c);
            if (auto same = s.byIdentity.find(id); same != s.byIdentity.end())
                s.remove(same->second);  // the later wins
            const uint64_t number = s.nextNumber++;
            State::Entry& e = s.entries[number];
            e.cookie = std::move(c);
            e.used = firstTick + useRank[i];
            e.site = NSHTTPCookie::siteOfDomain(e.cookie.domain);
            e.lookupDomain = lookupDomainOf(e.cookie);
            s.file(number, e);
        }
        s.tick = firstTick + loaded.size();
        // A file of before the limits: trimmed, and written so.
        std::vector<std::string> over;
        for (const auto& [name, site] : s.sites)
            if (site.count > kMaxCookiesPerSite) over.push_back(name);
        for (const auto& name : over) s.evict(name);
        s.evict({});
        kept = s.entries.size();
        if (kept < before) changed(s, Write::Deferred);
    });
    if (kept < before)
        std::fprintf(stderr, "cookies: %zu of %zu cookies in %s kept (expired or over the limits)\n", kept, before,
                     path_.c_str());
}

void NSHTTPCookieStorage::changed(State& s, Write write) const {
    ++s.changes;
    if (path_.empty() || write == Write::Now || s.stopping) return;
    if (!s.writer.joinable()) s.writer = yv::startThread("yv-cookie-write", [this] { writerLoop(); });
}

void NSHTTPCookieStorage::writerLoop() const {
    const auto& state = std::as_const(*state_);
    for (;;) {
        const bool done = state.withLockedWhen([](const State& s) { return s.stopping || s.changes != s.written; },
                                               [](const State& s) { return s.stopping; });
        if (done) return;  // the destructor writes what is left
        // Changes that come together (the cookies of the answers of one moment) go in one write.
        state.withLockedWhen(
            writeDelay_, [](const State& s) { return s.stopping; }, [](const State&) {});
        writeChanges();
    }
}

void NSHTTPCookieStorage::writeChanges() const {
    if (path_.empty()) return;
    struct Snapshot {
        uint64_t changes = 0;
        std::vector<std::pair<NSHTTPCookie, uint64_t>> cookies;  // with their uses
        std::vector<uint64_t> numbers;
    };
    auto snapshot = state_->withLockedWhen([](const State& s) { return !s.writing; },
                                           [](State& s) -> std::optional<Snapshot> {
                                               if (s.changes == s.written) return std::nullopt;
                                               s.writing = true;
                                               Snapshot snap;
                                               snap.changes = s.changes;
                                               for (const auto& [number, e] : s.entries) {
                                                   if (e.cookie.isSessionOnly() || e.inMemoryOnly) continue;
                                                   snap.cookies.emplace_back(e.cookie, e.used);
                                                   snap.numbers.push_back(number);
                                               }
                                               return snap;
                                           });
    if (!snapshot) return;
    nlohmann::json doc = nlohmann::json::array();
    for (size_t i = 0; i < snapshot->cookies.size(); ++i) {
        const auto& [cookie, used] = snapshot->cookies[i];
        nlohmann::json j = nlohmann::json::object();
        putText(j, "name", cookie.name);
        putText(j, "value", cookie.value);
        putText(j, "domain", cookie.domain);
        putText(j, "path", cookie.path);
        j["expires"] = NSDateSeconds(*cookie.expiresDate);
        j["secure"] = cookie.secure;
        j["httpOnly"] = cookie.HTTPOnly;
        j["order"] = snapshot->numbers[i];
        j["used"] = used;
        doc.push_back(std::move(j));
    }
    // Cookies carry sign-in tickets: readable by the user only.
    if (!yv::Files::writeAtomically(path_, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), 0600))
        std::fprintf(stderr, "cookies: cannot write %s\n", path_.c_str());
    // A write that failed is not tried again until the next change: it was reported.
    state_->withLocked([&](State& s) {
        s.writing = false;
        s.written = std::max(s.written, snapshot->changes);
    });
}

void NSHTTPCookieStorage::flush() { writeChanges(); }

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookies() const {
    const NSDate now = NSDateNow();
    return state_->withLocked([&](State& s) {
        s.dropExpired(now);
        std::vector<NSHTTPCookie> out;
        out.reserve(s.entries.size());
        for (const auto& [number, e] : s.entries) out.push_back(e.cookie);
        return out;
    });
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookiesForURL(const std::string& url) const {
    auto u = yv::URLComponents::parse(url);
    if (!u) return {};
    const NSDate now = NSDateNow();
    return state_->withLocked([&](State& s) {
        s.dropExpired(now);
        auto matches = s.matching(*u);
        State::sortForHeader(matches);
        std::vector<NSHTTPCookie> out;
        out.reserve(matches.size());
        for (const auto& [number, e] : matches) out.push_back(e->cookie);
        return out;
    });
}

std::optional<std::string> NSHTTPCookieStorage::cookieHeaderForURL(const std::string& url) {
    auto u = yv::URLComponents::parse(url);
    if (!u) return std::nullopt;
    const NSDate now = NSDateNow();
    return state_->withLocked([&](State& s) -> std::optional<std::string> {
        s.dropExpired(now);
        auto candidates = s.matching(*u);
        if (candidates.empty()) return std::nullopt;
        // Within the header's size: the application's own cookies, then the most recently used,
        // each that still fits.
        std::sort(candidates.begin(), candidates.end(), [](const State::Match& a, const State::Match& b) {
            if (a.second->inMemoryOnly != b.second->inMemoryOnly) return a.second->inMemoryOnly;
            return a.second->used > b.second->used;
        });
        std::vector<State::Match> chosen;
        size_t bytes = 0;
        for (const auto& m : candidates) {
            const NSHTTPCookie& c = m.second->cookie;
            const size_t more = (chosen.empty() ? 0 : 2) + c.name.size() + 1 + c.value.size();
            if (bytes + more > kMaxHeaderValueBytes) continue;
            bytes += more;
            chosen.push_back(m);
        }
        // Sent now: used in the order they were used before.
        std::sort(chosen.begin(), chosen.end(),
                  [](const State::Match& a, const State::Match& b) { return a.second->used < b.second->used; });
        for (const auto& [number, e] : chosen) s.touch(number, *e);
        std::sort(chosen.begin(), chosen.end());
        State::sortForHeader(chosen);
        std::string header;
        header.reserve(bytes);
        for (const auto& [number, e] : chosen) {
            if (!header.empty()) header += "; ";
            header += e->cookie.name;
            header += '=';
            header += e->cookie.value;
        }
        return header;
    });
}

void NSHTTPCookieStorage::setCookie(const NSHTTPCookie& cookie) { setCookies({cookie}); }

void NSHTTPCookieStorage::setCookies(const std::vector<NSHTTPCookie>& cookies) {
    const NSDate now = NSDateNow();
    state_->withLocked([&](State& s) {
        s.dropExpired(now);
        bool any = false;
        for (const auto& c : cookies) any = s.store(c, false, now).changed || any;
        if (any) changed(s, Write::Deferred);
    });
}

void NSHTTPCookieStorage::setCookiesInMemoryOnly(const std::vector<NSHTTPCookie>& cookies) {
    const NSDate now = NSDateNow();
    const bool leftTheFile = state_->withLocked([&](State& s) {
        s.dropExpired(now);
        bool any = false, fromFile = false;
        for (const auto& c : cookies) {
            const auto stored = s.store(c, true, now);
            any = any || stored.changed;
            fromFile = fromFile || stored.replacedOneOfTheFile;
        }
        if (any) changed(s, fromFile ? Write::Now : Write::Deferred);
        return fromFile;
    });
    // A secret that the file held leaves it now, not a moment later.
    if (leftTheFile) writeChanges();
}

void NSHTTPCookieStorage::setCookiesFromResponseHeaderFields(const yv::HTTPHeaderFields& headers,
                                                             const std::string& url) {
    auto list = NSHTTPCookie::cookiesWithResponseHeaderFields(headers, url);
    if (!list.empty()) setCookies(list);
}

void NSHTTPCookieStorage::deleteCookie(const NSHTTPCookie& cookie) {
    const bool removed = state_->withLocked([&](State& s) {
        auto same = s.byIdentity.find(identityOf(cookie));
        if (same == s.byIdentity.end()) return false;
        s.remove(same->second);
        changed(s, Write::Now);
        return true;
    });
    if (removed) writeChanges();
}

void NSHTTPCookieStorage::removeAllCookies() {
    state_->withLocked([&](State& s) {
        std::vector<uint64_t> numbers;
        for (const auto& [number, e] : s.entries) numbers.push_back(number);
        for (uint64_t number : numbers) s.remove(number);
        changed(s, Write::Now);
    });
    writeChanges();
}
