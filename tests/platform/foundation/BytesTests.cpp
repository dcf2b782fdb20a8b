// Base64, MD5 digests and secure random bytes: results stored files and the service rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/SecureRandom.h"

namespace {
std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(Base64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe\x10", 4), "AP/+EA=="},  // '+' and '/', a zero byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yv::Base64::encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(yv::Base64::decode(c.text), bytesOf(c.bytes)) << c.text;
    }
}

TEST(Base64, DecodingIgnoresWhitespaceAndRefusesWhatIsNotBase64) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"Zm9v\nYmFy", "foobar"}, {" Zm9v YmE= \r\n", "fooba"}, {"  ", ""},
        {"Zg=", std::nullopt},                             // not whole groups of four
        {"Zm9vY", std::nullopt},  {"Zg=a", std::nullopt},  // padding only at the end
        {"Z===", std::nullopt},                            // at most two padding characters
        {"====", std::nullopt},   {"Zm9!", std::nullopt},  // outside the alphabet
        {"-_8=", std::nullopt},                            // the URL alphabet is not this one
    };
    for (const Case& c : cases) {
        const auto decoded = yv::Base64::decode(c.text);
        if (c.bytes)
            EXPECT_EQ(decoded, bytesOf(*c.bytes)) << c.text;
        else
            EXPECT_FALSE(decoded) << c.text;
    }
}

TEST(Digest, MD5OfEveryByte) {
    struct Case {
        std::string bytes, hex;
    };
    std::string large;
    for (int i = 0; i < 300; ++i)
        for (int b = 0; b < 256; ++b) large.push_back(static_cast<char>(b));
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string("ab\0cd", 5), "5d622b3d4d8cc07754fd386e7f29326e"},  // zero bytes are hashed
        {large, "97ab7d414a0df5138afc887ee74a0aff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yv::Digest::md5Hex(c.bytes), c.hex) << c.bytes.size();
        const auto raw = yv::Digest::md5(c.bytes);
        EXPECT_EQ(raw[0], std::stoi(c.hex.substr(0, 2), nullptr, 16));
        EXPECT_EQ(raw[15], std::stoi(c.hex.substr(30, 2), nullptr, 16));
    }
}

TEST(SecureRandom, FillsTheWholeBuffer) {
    // Larger than one kernel call is sure to give: the tail must be filled too.
    std::vector<uint8_t> a(1 << 20), b(1 << 20);
    ASSERT_TRUE(yv::SecureRandom::fill(a.data(), a.size()));
    ASSERT_TRUE(yv::SecureRandom::fill(b.data(), b.size()));
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::any_of(a.end() - 64, a.end(), [](uint8_t v) { return v != 0; }));
    EXPECT_TRUE(yv::SecureRandom::fill(nullptr, 0));
}
