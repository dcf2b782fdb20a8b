#pragma once
// Text helpers of the account library: MD5 and the parameters of addresses.
#include <map>
#include <optional>
#include <string>

class KZAPNSStringHelper {
public:
    // 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes up to a first zero byte;
    // nothing for nothing.
    static std::optional<std::string> md5(const std::optional<std::string>& text);
    // "a=1&b=2" as a dictionary: pieces split at "&", each at "="; only pieces of exactly two
    // parts count (key as it stands, value percent-decoded); a later key replaces an earlier
    // one. A value whose escapes do not decode to UTF-8 is left out.
    static std::map<std::string, std::string> parseURLParams(const std::string& query);
    // base, "?" and "key=value" pairs joined by "&", unescaped, in key order; the base alone
    // without a dictionary.
    static std::string generateURL(const std::string& base,
                                   const std::optional<std::map<std::string, std::string>>& params);
    // The text after the first `needle` up to the next "&", percent-decoded; nothing when the
    // needle does not occur.
    static std::optional<std::string> getStringFromUrl(const std::string& url, const std::string& needle);
};
