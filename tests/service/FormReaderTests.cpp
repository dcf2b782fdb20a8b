// The demo service's readers of what clients send, on their own: what a part's header names,
// whatever its quoted values hold, and which texts are UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/src/Api.h"
#include "service/src/Form.h"

namespace {
// The tests run demo::parseMultipart and demo::validUTF8 over tables of inputs, with no service
// running. Each PartCase becomes the header of a one-part body, which is parsed into a new Form: a
// part with a filename has to land in form.files, one without in form.fields, and a malformed
// header has to make the parser hand back a problem. The UTF-8 table sets valid texts beside byte
// sequences that break one rule each.
struct PartCase {
    const char* disposition;
    // When false, the fields below are not looked at: the loop goes on once the refusal is
    // checked.
    bool ok;
    const char* name;
    bool isFile;
    const char* filename;
};
}  // namespace

TEST(FormReader, PartHeadersAreReadOutsideTheirQuotedValues) {
    // In the case with "evil", the escaped quotes do not end the filename's value, so it runs to
    // the last quote and takes the name with it; the part is left without a name and is refused.
    const PartCase cases[] = {
        {R"(form-data; name="title")", true, "title", false, ""},
        {R"(form-data; name="pic"; filename="a.jpg")", true, "pic", true, "a.jpg"},
        {R"(form-data; filename="a.jpg"; name="pic")", true, "pic", true, "a.jpg"},
        {R"(form-data; NAME=plain)", true, "plain", false, ""},
        {R"(form-data; name="say \"hi\"")", true, R"(say "hi")", false, ""},
        // A quoted value that looks like another parameter is only a value.
        {R"(form-data; name="a; filename=x.jpg")", true, "a; filename=x.jpg", false, ""},
        {"form-data; name=\"pic\x02; filename=\"; filename=\"a.jpg\"", true, "pic\x02; filename=", true, "a.jpg"},
        {R"(form-data; filename="b; name=\"evil\"")", false, "", false, ""},
        {R"(form-data; name="unterminated)", false, "", false, ""},
        // A line break, escaped or bare, would come back as one wherever the name is written.
        {"form-data; name=\"a\\\nb\"", false, "", false, ""},
        {"form-data; name=\"a\\\rb\"", false, "", false, ""},
        {"form-data; name=\"a\nb\"", false, "", false, ""},
        {"form-data; name=\"pic\"; filename=\"a\\\r.jpg\"", false, "", false, ""},
        {"form-data; name=a\rb", false, "", false, ""},
    };
    for (const auto& c : cases) {
        // The line break before the closing --B-- belongs to the delimiter, so the part's content
        // is "value" with no CR LF after it.
        const std::string body =
            std::string("--B\r\nContent-Disposition: ") + c.disposition + "\r\n\r\nvalue\r\n--B--\r\n";
        demo::Form form;
        // An empty result means the body was read; otherwise it holds the reason, which the next
        // check prints.
        const auto problem = demo::parseMultipart("multipart/form-data; boundary=B", body, form);
        EXPECT_EQ(!problem.has_value(), c.ok) << c.disposition << ": " << problem.value_or("");
        if (!c.ok || problem) continue;
        if (c.isFile) {
            // This has to be an ASSERT, because files[0] is read right after it.
            ASSERT_EQ(form.files.size(), 1u) << c.disposition;
            EXPECT_EQ(form.files[0].name, c.name) << c.disposition;
            EXPECT_EQ(form.files[0].filename, c.filename) << c.disposition;
            EXPECT_TRUE(form.fields.empty()) << c.disposition;
        } else {
            EXPECT_TRUE(form.files.empty()) << c.disposition;
            EXPECT_EQ(form.all(c.name), std::vector<std::string>{"value"}) << c.disposition;
        }
    }
    // The boundary parameter is read the same way.
    demo::Form form;
    // Searching the text for "boundary=" would stop at "wrong" inside the charset's quotes, and no
    // delimiter in the body would match it. The body also ends without a line break after its last
    // delimiter.
    EXPECT_FALSE(demo::parseMultipart(R"(multipart/form-data; charset="x; boundary=wrong"; boundary=B)",
                                      "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--", form));
    EXPECT_EQ(form.value("a"), "1");
}

// Counting continuation bytes is not enough, since the lead byte narrows what may come second: ED
// 9F BF is U+D7FF and good, while ED A0 80 would be U+D800, a surrogate. In the same way F4 8F BF
// BF is U+10FFFF and F4 90 80 80 would be U+110000.
TEST(ServiceText, UTF8IsCheckedAsTheStandardDefinesIt) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "abc", true},
        {"Chinese", "中文", true},
        {"the largest code point", "\xF4\x8F\xBF\xBF", true},
        {"a character beyond the BMP", "\xF0\x9F\x98\x80", true},
        {"the last before the surrogates", "\xED\x9F\xBF", true},
        {"an overlong NUL", std::string("\xC0\x80", 2), false},
        {"an overlong slash", "\xC1\xAF", false},
        {"an overlong in three bytes", "\xE0\x80\xAF", false},
        {"an overlong in four bytes", "\xF0\x80\x80\xAF", false},
        {"a high surrogate", "\xED\xA0\x80", false},
        {"a low surrogate", "\xED\xBF\xBF", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a five-byte form", "\xF8\x88\x80\x80\x80", false},
        {"cut short", "\xE4\xB8", false},
        {"a lone continuation byte", "\x80", false},
    };
    // EXPECT lets the remaining cases run after a failure, and the name is printed because the
    // bytes themselves may not be readable.
    for (const auto& c : cases) EXPECT_EQ(demo::validUTF8(c.text), c.valid) << c.name;
}
