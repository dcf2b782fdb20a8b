/*
 * Turns Set-Cookie lines into cookies and decides which requests they may go to. A line is split
 * into its name-value pair and attributes, dates go through the token scanner, and a requested
 * domain is checked against the public suffix list and the request's host before the result must
 * pass the validity check. Matching runs the other way: from a stored cookie's domain, path and
 * secure flag to a URL. The leading dot of the domain ties both halves together, since parsing
 * writes it and matching reads it. The one shared state is the suffix list, loaded at its first
 * use.
 */
#include "platform/net/NSHTTPCookie.h"

#include <cctype>
#include <chrono>
#include <ctime>

#include "platform/foundation/Text.h"
#include "platform/net/NetLibraries.h"
#include "platform/net/SaturatingDate.h"

namespace {
// RFC 6265 section 5.2 keeps a name or value as it came, trimmed of blanks and tabs at its
// ends: blanks and tabs inside stay. Control characters (other than that tab) could split a
// header or hide a part of it, ";" would end the cookie, "=" in a name would move its value.
enum class CookieText { Name, Value, Path, Domain };
// The kinds differ in what they let through: a space passes in a name, value or path, a tab in a
// name or value only, and "=" in a value or path. Bytes from 0x80 up pass for every kind, so text
// that is not ASCII is kept.
bool hasForbiddenCharacter(std::string_view s, CookieText kind) {
    for (unsigned char c : s) {
        if (c == '\t' && (kind == CookieText::Name || kind == CookieText::Value)) continue;
        if (c < 0x20 || c == 0x7f || c == ';') return true;
        if ((kind == CookieText::Name || kind == CookieText::Domain) && c == '=') return true;
        if (kind == CookieText::Domain && c == ' ') return true;
    }
    return false;
}

std::string_view trimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The ranges leave out digits, letters and ":" (0x3A), so "10:18:14" stays one token, while "-"
// and "," separate: "06-Nov-94" becomes three tokens.
bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Leading digits of a token: between min and max of them, then anything not a digit.
bool leadingDigits(std::string_view tok, size_t minD, size_t maxD, int& value, size_t& used) {
    size_t n = 0;
    while (n < tok.size() && std::isdigit(static_cast<unsigned char>(tok[n]))) ++n;
    // A run that is too long fails as a whole and is not cut: "2021" asked for 1 to 2 digits is no
    // day 20. The outputs are untouched on failure, and the callers' limit of 4 digits keeps the
    // sum far inside an int.
    if (n < minD || n > maxD) return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) value = value * 10 + (tok[i] - '0');
    used = n;
    return true;
}
}  // namespace

bool NSHTTPCookie::isValid() const {
    if (name.size() + value.size() > kMaxNameAndValueBytes || domain.size() > kMaxDomainBytes ||
        path.size() > kMaxPathBytes)
        return false;
    // A lone "." would be a dotted domain with nothing behind the dot, which no host can match.
    return !name.empty() && !domain.empty() && domain != "." && !hasForbiddenCharacter(name, CookieText::Name) &&
           !hasForbiddenCharacter(value, CookieText::Value) && !hasForbiddenCharacter(path, CookieText::Path) &&
           !hasForbiddenCharacter(domain, CookieText::Domain);
}

bool NSHTTPCookie::hasSameIdentityAs(const NSHTTPCookie& o) const {
    // Only the domain ignores case. Its leading dot counts, so ".example.com" and "example.com"
    // are two cookies that can be stored side by side.
    return name == o.name && path == o.path && yv::Text::toLower(domain) == yv::Text::toLower(o.domain);
}

// The comparison is exact, so the domain must come in lower case, as the callers here pass it.
bool NSHTTPCookie::domainMatches(const std::string& host, const std::string& domain) {
    if (domain.empty()) return false;
    if (host == domain) return true;
    if (host.size() <= domain.size()) return false;
    if (host.compare(host.size() - domain.size(), domain.size(), domain) != 0) return false;
    // The suffix must start at a label. For "example.com" (11 characters), "a.example.com" has its
    // dot at index 13 - 11 - 1 = 1 and passes, while "badexample.com" has "d" at index 2 and
    // fails.
    if (host[host.size() - domain.size() - 1] != '.') return false;
    return !yv::URLComponents::isIPAddress(host);
}

bool NSHTTPCookie::pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (cookiePath.empty() || requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    // The request path is longer than the cookie path here, so the index is in range. Cookie path
    // "/foo" covers "/foo/bar" but not "/foobar"; "/foo/" needs no further test.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string NSHTTPCookie::defaultPath(const std::string& requestPath) {
    if (requestPath.empty() || requestPath[0] != '/') return "/";
    // Everything before the last slash is kept: "/a/b" gives "/a", "/a/" gives "/a" and "/a" gives
    // "/".
    auto slash = requestPath.rfind('/');
    if (slash == 0) return "/";
    return requestPath.substr(0, slash);
}

bool NSHTTPCookie::matchesURL(const yv::URLComponents& url) const {
    std::string d = yv::Text::toLower(domain);
    // An empty domain counts as host-only, so the other branch has a leading dot to strip.
    if (isHostOnly()) {
        if (url.host != d) return false;
    } else if (!domainMatches(url.host, d.substr(1))) {
        return false;
    }
    // A URL without a path asks for the root, so it is matched as "/".
    if (!pathMatches(url.path.empty() ? "/" : url.path, path)) return false;
    if (secure && url.scheme != "https" && url.scheme != "wss") return false;
    return true;
}

bool NSHTTPCookie::matchesURL(const std::string& url) const {
    auto u = yv::URLComponents::parse(url);
    return u && matchesURL(*u);
}

// Each token fills at most one field, tried in the order time, day, month, year, and the first
// token to fit a field keeps it. In "Wed, 09 Jun 2021 10:18:14 GMT", "Wed" and "GMT" fit nothing,
// "09" is the day, "Jun" the month, and "2021" is too long for a day and becomes the year.
std::optional<NSDate> NSHTTPCookie::parseCookieDate(std::string_view text) {
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        size_t start = i;
        while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        std::string_view tok = text.substr(start, i - start);
        // Delimiters at the end of the text leave an empty last token.
        if (tok.empty()) continue;
        int v;
        size_t used;
        if (!foundTime) {
            // hms-time = 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT ( non-digit *OCTET )
            int h, m, s;
            size_t u1, u2, u3;
            if (leadingDigits(tok, 1, 2, h, u1) && u1 < tok.size() && tok[u1] == ':' &&
                leadingDigits(tok.substr(u1 + 1), 1, 2, m, u2) && u1 + 1 + u2 < tok.size() && tok[u1 + 1 + u2] == ':' &&
                leadingDigits(tok.substr(u1 + 2 + u2), 1, 2, s, u3)) {
                foundTime = true;
                hour = h;
                minute = m;
                second = s;
                continue;
            }
        }
        // Once the day is found, a second two-digit number falls through to the year: in
        // "06-Nov-94", 6 is the day and 94 the year.
        if (!foundDay && leadingDigits(tok, 1, 2, v, used)) {
            foundDay = true;
            day = v;
            continue;
        }
        if (!foundMonth && tok.size() >= 3) {
            // Three letters decide, so "June" and "JUN" both give 6.
            std::string three = yv::Text::toLower(tok.substr(0, 3));
            bool hit = false;
            for (int k = 0; k < 12; ++k)
                if (three == months[k]) {
                    foundMonth = true;
                    month = k + 1;
                    hit = true;
                    break;
                }
            if (hit) continue;
        }
        if (!foundYear && leadingDigits(tok, 2, 4, v, used)) {
            foundYear = true;
            year = v;
            continue;
        }
    }
    // Short years are widened before the range check: 94 becomes 1994 and 21 becomes 2021. A
    // three-digit year such as 150 stays as it is and fails the 1601 limit.
    if (foundYear && year >= 70 && year <= 99) year += 1900;
    if (foundYear && year >= 0 && year <= 69) year += 2000;
    if (!foundTime || !foundDay || !foundMonth || !foundYear) return std::nullopt;
    // The month needs no check, as the table gives only 1 to 12.
    if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                       std::chrono::day(static_cast<unsigned>(day))};
    // Catches days the month lacks, such as 31 April or 29 February outside a leap year.
    if (!ymd.ok()) return std::nullopt;
    // Counted in seconds, which hold every year up to 9999; the date saturates where NSDate ends
    // (the common "Expires=... 9999" stays far in the future instead of wrapping into the past).
    const double days = static_cast<double>(sys_days(ymd).time_since_epoch().count());
    // No zone is read from the text, so the fields count as UTC. 2 January 1970 at 00:00:01 gives
    // 1 * 86400 + 1 = 86401.
    return yv::saturatingDateFromSeconds(days * 86400 + hour * 3600 + minute * 60 + second);
}

namespace {
const psl_ctx_t* publicSuffixList() {
    // A static local is initialised once, even when several threads arrive together, and the list
    // is then kept for the life of the process.
    static const psl_ctx_t* psl = [] {
        // The newest of the library's built-in list and the system's (publicsuffix package).
        const psl_ctx_t* p = yv::pslLibrary().psl_latest(nullptr);
        // The built-in list can be null too, so users of this pointer test it first.
        return p ? p : yv::pslLibrary().psl_builtin();
    }();
    return psl;
}
}  // namespace

bool NSHTTPCookie::isPublicSuffix(const std::string& domain) {
    const psl_ctx_t* psl = publicSuffixList();
    return psl && yv::pslLibrary().psl_is_public_suffix(psl, domain.c_str());
}

std::string NSHTTPCookie::siteOfDomain(const std::string& domain) {
    std::string d = yv::Text::toLower(domain);
    if (!d.empty() && d.front() == '.') d.erase(0, 1);
    // The list's default rule would make "0.1" the site of every address ending in it.
    if (d.empty() || yv::URLComponents::isIPAddress(d)) return d;
    const psl_ctx_t* psl = publicSuffixList();
    // libpsl answers with a pointer into the string it was given, or null when there is no
    // registrable part. The answer is therefore copied while d is still alive.
    const char* site = psl ? yv::pslLibrary().psl_registrable_domain(psl, d.c_str()) : nullptr;
    return site ? std::string(site) : d;
}

std::optional<NSHTTPCookie> NSHTTPCookie::cookieWithSetCookieString(std::string_view line, const yv::URLComponents& url,
                                                                    NSDate now) {
    auto semi = line.find(';');
    std::string_view pair = line.substr(0, semi);
    // The first "=" splits the pair, so "a=b=c" is name "a" with value "b=c".
    auto eq = pair.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = trimView(pair.substr(0, eq)), value = trimView(pair.substr(eq + 1));
    if (name.empty() || name.size() + value.size() > kMaxNameAndValueBytes) return std::nullopt;
    NSHTTPCookie c;
    c.name = std::string(name);
    c.value = std::string(value);

    // The two expiry sources are kept apart until all attributes are read, so that Max-Age wins
    // whichever comes first.
    std::optional<NSDate> expires, maxAgeExpiry;
    std::optional<std::string> domainAttr, pathAttr;
    std::string_view rest = semi == std::string_view::npos ? std::string_view{} : line.substr(semi + 1);
    while (!rest.empty()) {
        auto next = rest.find(';');
        std::string_view av = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        auto aeq = av.find('=');
        // Without "=", aeq is npos and substr takes the whole attribute, so a bare "Secure" still
        // gives its key.
        std::string key = yv::Text::toLower(trimView(av.substr(0, aeq)));
        std::string_view val = aeq == std::string_view::npos ? std::string_view{} : trimView(av.substr(aeq + 1));
        // RFC 6265bis: an attribute value over 1024 bytes is ignored (Domain and Path are
        // checked against their own sizes below; no date or number is that long).
        if (val.size() > kMaxPathBytes) continue;
        if (key == "expires") {
            // An unreadable date leaves an earlier Expires in force.
            if (auto d = parseCookieDate(val)) expires = d;
        } else if (key == "max-age") {
            if (val.empty()) continue;
            bool neg = val.front() == '-';
            std::string_view digits = neg ? val.substr(1) : val;
            if (digits.empty()) continue;
            bool ok = true;
            for (char ch : digits) ok = ok && std::isdigit(static_cast<unsigned char>(ch));
            if (!ok) continue;
            // The cap comes before the conversion because std::stoll throws on a number too large
            // for its type; up to 12 digits always fit.
            long long secs = digits.size() > 12 ? 999999999999LL : std::stoll(std::string(digits));
            // Zero or a negative age becomes the epoch, a past date that makes the store delete
            // its cookie of the same identity.
            if (neg || secs <= 0)
                maxAgeExpiry = NSDateFromSeconds(0);
            else
                maxAgeExpiry = yv::saturatingDateFromSeconds(NSDateSeconds(now) + static_cast<double>(secs));
        } else if (key == "domain") {
            std::string d = yv::Text::toLower(val);
            if (!d.empty() && d.front() == '.') d.erase(0, 1);
            // Strictly less, because a dot is put in front later: 254 bytes and the dot make the
            // 255 that isValid allows.
            if (!d.empty() && d.size() < kMaxDomainBytes) domainAttr = d;
        } else if (key == "path") {
            // The last Path decides: one that is empty or does not start with "/" also cancels an
            // earlier one, and the default path applies.
            if (!val.empty() && val.front() == '/')
                pathAttr = std::string(val);
            else
                pathAttr.reset();
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "httponly") {
            c.HTTPOnly = true;
        }
    }
    c.expiresDate = maxAgeExpiry ? maxAgeExpiry : expires;
    // RFC 6265 section 5.3, steps 5 and 6: a Domain that is a public suffix ("com", "co.uk")
    // would reach every site under it; it is refused, unless it is the request's host itself,
    // which then gets a host-only cookie.
    if (domainAttr && isPublicSuffix(*domainAttr)) {
        if (*domainAttr != url.host) return std::nullopt;
        domainAttr.reset();
    }
    if (domainAttr) {
        // A Domain the host is not under refuses the whole cookie, not just the attribute.
        if (!domainMatches(url.host, *domainAttr)) return std::nullopt;
        c.domain = "." + *domainAttr;
    } else {
        c.domain = url.host;
    }
    c.path = pathAttr ? *pathAttr : defaultPath(url.path);
    // The pair's characters are first checked here, along with the domain and path, so a control
    // character in the value refuses the cookie at this point.
    if (!c.isValid()) return std::nullopt;
    return c;
}

std::vector<NSHTTPCookie> NSHTTPCookie::cookiesWithResponseHeaderFields(const yv::HTTPHeaderFields& headers,
                                                                        const std::string& url) {
    std::vector<NSHTTPCookie> out;
    const auto lines = headers.values("Set-Cookie");
    if (lines.empty()) return out;  // most answers: no need to read the URL
    auto u = yv::URLComponents::parse(url);
    if (!u) return out;
    // One time for all lines, so equal Max-Age values in one answer expire together.
    NSDate now = NSDateNow();
    for (const auto& line : lines)
        if (auto c = cookieWithSetCookieString(line, *u, now)) out.push_back(std::move(*c));
    return out;
}

// Joins the cookies in the order given, without matching, sorting or a size limit; those are up to
// the caller. An empty list gives an empty string.
std::string NSHTTPCookie::requestHeaderValueWithCookies(const std::vector<NSHTTPCookie>& cookies) {
    std::string out;
    for (const auto& c : cookies) {
        if (!out.empty()) out += "; ";
        out += c.name + "=" + c.value;
    }
    return out;
}
