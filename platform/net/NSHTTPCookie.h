#pragma once
// One HTTP cookie, the Set-Cookie parser and the matching rules of RFC 6265.
//
// The domain carries the cookie's reach: with a leading dot (".example.com") the cookie goes to
// that host and every host under it; without one ("www.example.com") to that host only. A
// Set-Cookie with a Domain attribute gives the dotted form, one without it the request's host.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/URLComponents.h"

struct NSHTTPCookie {
    // The sizes a cookie may have (RFC 6265bis, as browsers keep them): its name and value
    // together, its domain (a host name's), its path (an attribute's value).
    static constexpr size_t kMaxNameAndValueBytes = 4096;
    static constexpr size_t kMaxDomainBytes = 255;
    static constexpr size_t kMaxPathBytes = 1024;

    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
    std::optional<NSDate> expiresDate;  // none: a session cookie, never written to disk
    bool secure = false;                // sent over https only
    bool HTTPOnly = false;

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    bool isHostOnly() const { return domain.empty() || domain.front() != '.'; }
    bool isExpiredAt(NSDate now) const { return expiresDate && *expiresDate <= now; }
    // A name and value that can travel in a Cookie header, and a domain; each within its size.
    bool isValid() const;
    // Same name, domain and path: storing one replaces the other.
    bool hasSameIdentityAs(const NSHTTPCookie& other) const;

    // Domain, path and secure rules for a request to `url` (expiry is the store's business).
    bool matchesURL(const yv::URLComponents& url) const;
    bool matchesURL(const std::string& url) const;

    // Parses one Set-Cookie value received from `url` at `now`. An expired cookie (Max-Age <= 0,
    // an Expires in the past) comes back with its past date: storing it deletes the stored one.
    // Dates beyond what NSDate holds (Expires in 9999, a huge Max-Age) saturate at its end.
    // Empty for values the rules reject (no "=", empty name, a name and value over
    // kMaxNameAndValueBytes, a Domain the host is not under, a Domain that is a public suffix
    // other than the host itself, which gives a host-only cookie). A Domain or Path attribute
    // over its size is ignored, as one without a value is.
    static std::optional<NSHTTPCookie> cookieWithSetCookieString(std::string_view setCookie,
                                                                 const yv::URLComponents& url, NSDate now);
    // Every cookie of the answer's Set-Cookie fields, in order.
    static std::vector<NSHTTPCookie> cookiesWithResponseHeaderFields(const yv::HTTPHeaderFields& headers,
                                                                     const std::string& url);
    // "a=1; b=2"
    static std::string requestHeaderValueWithCookies(const std::vector<NSHTTPCookie>& cookies);

    // The cookie-date algorithm of RFC 6265 section 5.1.1 (all the usual HTTP date forms).
    static std::optional<NSDate> parseCookieDate(std::string_view text);
    // True for a public suffix ("com", "co.uk", "github.io"; lower-case, without a leading
    // dot), by the Public Suffix List of the system's libpsl.
    static bool isPublicSuffix(const std::string& domain);
    // The site a domain belongs to (lower-case, without a leading dot): its registrable domain
    // ("example.co.uk" for "a.example.co.uk"), or the domain itself when it is an address, a
    // public suffix or has no registrable part.
    static std::string siteOfDomain(const std::string& domain);
    // RFC 6265 domain-match of a host and a domain without its leading dot.
    static bool domainMatches(const std::string& host, const std::string& domain);
    // RFC 6265 path-match of a request path and a cookie path.
    static bool pathMatches(const std::string& requestPath, const std::string& cookiePath);
    // The directory of a request path, the default cookie path.
    static std::string defaultPath(const std::string& requestPath);
};
