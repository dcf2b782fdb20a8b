/*
 * Checks the exact XML text that TMXMLSerializer writes and that parsing this text restores the
 * model. The fixture builds a serializer rooted at TAnswer. The tests fill model objects,
 * serialize them, compare whole strings or search for fragments, and in several cases feed the
 * bytes to deserializeIntoObject. Writing follows the object passed in, so the same serializer
 * also writes TResult, TUser and TLocation roots. Reading a TUser root is done with a second
 * serializer created for that class.
 */
#include <gtest/gtest.h>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "platform/foundation/Clock.h"
#include "tests/TMCommon/TestModels.h"
#include "tests/support/TestEnvironment.h"

using namespace tmtest;

namespace {
class XMLWriter : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so tests can use serializer without
    // a null check.
    void SetUp() override {
        registerTestModels();
        serializer = TMXMLSerializer::createWithRootObjectClass(TAnswer::classInfo());
        ASSERT_TRUE(serializer);
    }
    // Clears words before parsing so that the list can hold only what came from the bytes. A parse
    // error is reported with EXPECT, so the object is still returned and the caller's checks run
    // too.
    std::shared_ptr<TAnswer> readBack(const std::string& bytes) {
        auto back = std::make_shared<TAnswer>();
        back->words.clear();
        auto err = serializer->deserializeIntoObject(bytes, *back);
        EXPECT_FALSE(err.has_value()) << bytes << " -> " << (err ? err->localizedDescription : "");
        return back;
    }
    std::shared_ptr<TMXMLSerializer> serializer;
};

// With words cleared, total is the only element left to write, which gives tests a minimal TAnswer
// to build on.
std::shared_ptr<TAnswer> emptyAnswer() {
    auto a = std::make_shared<TAnswer>();
    a->words.clear();
    return a;
}
}  // namespace

TEST_F(XMLWriter, WritesElementsWithoutPrologueOrWhitespace) {
    auto r = std::make_shared<TResult>();
    r->message = "ok";
    EXPECT_EQ(serializer->serialize(*r), "<TResult><status>0</status><message>ok</message></TResult>");
    EXPECT_EQ(serializer->serializeWithRootName(r.get(), std::string("result")),
              "<result><status>0</status><message>ok</message></result>");

    // Integer, floating and boolean values are always written; absent texts never.
    auto u = std::make_shared<TUser>();
    // 2^40 + 3 is 1099511627779, which does not fit in 32 bits, so a narrowing conversion would
    // show up in the text.
    u->level = (int64_t(1) << 40) + 3;
    // Needs unsigned formatting: the same bits printed as signed would give -1.
    u->uin = UINT64_MAX;
    u->score = 2.5;
    u->kind = TKind::Answer;
    u->tags = {"a", "b"};
    u->counts = {-1};
    // Set here but missing from the expected string, while readOnly below is written.
    u->avatar = "not supported";
    u->readOnly = "read only";
    EXPECT_EQ(serializer->serializeWithRootName(u.get(), std::string("user")),
              "<user><level>1099511627779</level><uin>18446744073709551615</uin><vip>false</vip>"
              "<score>2.5000</score><kind>2</kind><tags>a</tags><tags>b</tags><counts>-1</counts>"
              "<readOnly>read only</readOnly></user>");
}

TEST_F(XMLWriter, WritesTheIdAttributeAndDropsEmptyObjects) {
    auto a = emptyAnswer();
    EXPECT_EQ(serializer->serialize(*a), "<TAnswer><total>0</total></TAnswer>");

    a->user = std::make_shared<TUser>();
    a->user->dataID = "123456789";
    a->user->nick = "n";
    // A nested object with nothing but absent texts (its id alone does not count) leaves nothing.
    auto bare = std::make_shared<TLocation>();
    bare->dataID = "5";
    auto named = std::make_shared<TLocation>();
    named->name = "x";
    // Only the middle entry has content, so the list of three is written as one location element
    // and reads back with size 1.
    a->location = {bare, named, std::make_shared<TLocation>()};
    std::string xml = serializer->serializeWithRootName(a.get(), std::string("YVLoginInfoObject"));
    EXPECT_NE(xml.find("<user id=\"123456789\"><nick>n</nick>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<location><name>x</name></location>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<location id"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("dataID"), std::string::npos) << xml;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(xml.rfind("<YVLoginInfoObject>", 0), 0u) << xml;

    auto back = readBack(xml);
    ASSERT_TRUE(back->user);
    EXPECT_EQ(back->user->dataID, "123456789");
    EXPECT_EQ(back->user->nick, "n");
    ASSERT_EQ(back->location.size(), 1u);
    EXPECT_EQ(back->location[0]->name, "x");

    // Without an id no attribute is written.
    a->user->dataID.reset();
    EXPECT_NE(serializer->serialize(*a).find("<user><nick>n</nick>"), std::string::npos);

    // A root for which nothing can be written gives no bytes; so does no object.
    EXPECT_EQ(serializer->serialize(*std::make_shared<TLocation>()), "");
    // The cast gives the null a concrete type, so the overload taking a pointer is called rather
    // than the one taking a reference.
    EXPECT_EQ(serializer->serialize(static_cast<const TMSerializable*>(nullptr)), "");
    EXPECT_EQ(serializer->serialize(*std::make_shared<TEmpty>()), "");
}

TEST_F(XMLWriter, ListsOfObjectsAreConsecutiveElementsWithoutWrapper) {
    auto root = std::make_shared<TLocation>();
    for (const char* n : {"北京", "上海"}) {
        auto l = std::make_shared<TLocation>();
        l->name = n;
        root->location.push_back(l);
    }
    auto child = std::make_shared<TLocation>();
    child->dataID = "11";
    child->name = "海淀";
    // The child goes into the first city's own list, so its element must nest inside that city's
    // and not follow it. Its id is written because the name gives it content.
    root->location[0]->location.push_back(child);
    EXPECT_EQ(serializer->serialize(*root),
              "<TLocation><location><name>北京</name><location id=\"11\"><name>海淀</name></location></location>"
              "<location><name>上海</name></location></TLocation>");
}

TEST_F(XMLWriter, TextsReadBackExactlyAsWritten) {
    struct Case {
        std::string text;
        std::string readBack;  // what an XML 1.0 document can carry
        const char* written;   // expected escaping inside the element, when checked
    };
    // Control characters, U+FFFE, U+FFFF and malformed UTF-8 are dropped, while the text around
    // them stays. A carriage return is written as &#13; because XML parsers turn a literal one
    // into a newline. Some literals are split because a hex escape takes every hex digit after it:
    // \x01 followed by "be" would be read as one escape. The NUL case passes its length, 5, since
    // the string would otherwise end at the NUL.
    const Case cases[] = {
        {"&", "&", "&amp;"},
        {"<", "<", "&lt;"},
        {">", ">", "&gt;"},
        {"]]>", "]]>", "]]&gt;"},
        {"a]]>b<![CDATA[c]]>", "a]]>b<![CDATA[c]]>", "a]]&gt;b&lt;![CDATA[c]]&gt;"},
        {"&amp; &#13;", "&amp; &#13;", "&amp;amp; &amp;#13;"},
        {"\"q\" 'a'", "\"q\" 'a'", "\"q\" 'a'"},
        {"a\rb", "a\rb", "a&#13;b"},
        {"a\r\nb", "a\r\nb", "a&#13;\nb"},
        {"line\nnext\ttab", "line\nnext\ttab", nullptr},
        {"  spaced  ", "  spaced  ", nullptr},
        {"", "", nullptr},
        {"中文🙂", "中文🙂", nullptr},
        {"\x01"
         "bell\x07\x1f"
         "end",
         "bellend", "bellend"},
        {std::string("nul\0x", 5), "nulx", nullptr},
        {"del\x7f", "del\x7f", nullptr},
        {"\xef\xbf\xbe\xef\xbf\xbf|\xef\xbf\xbd", "|\xef\xbf\xbd", nullptr},
        {"bad\xc3", "bad", nullptr},
        {"sur\xed\xa0\x80rogate", "surrogate", nullptr},
        {"\xff\xfe", "", nullptr},
    };
    for (const auto& c : cases) {
        auto a = emptyAnswer();
        a->title = c.text;
        a->user = std::make_shared<TUser>();
        a->user->dataID = c.text;
        a->user->nick = c.text;
        // Two equal entries show that duplicates are kept. For texts that end up empty, two empty
        // strings must still come back, so empty list elements may not be skipped.
        a->user->tags = {c.text, c.text};
        std::string xml = serializer->serialize(*a);
        if (c.written) {
            EXPECT_NE(xml.find(std::string("<title>") + c.written + "</title>"), std::string::npos) << xml;
        }
        auto back = readBack(xml);
        EXPECT_EQ(back->title, c.readBack) << c.text;
        // Guards the dereferences below; a failure here ends the whole test, including the
        // remaining cases.
        ASSERT_TRUE(back->user) << c.text;
        EXPECT_EQ(back->user->dataID, c.readBack) << c.text;
        EXPECT_EQ(back->user->nick, c.readBack) << c.text;
        EXPECT_EQ(back->user->tags, (std::vector<std::string>{c.readBack, c.readBack})) << c.text;
    }
}

TEST_F(XMLWriter, IdAttributeKeepsQuotesAndWhitespace) {
    auto a = emptyAnswer();
    a->user = std::make_shared<TUser>();
    // Attributes need more escaping than element text: parsers normalize literal tabs and newlines
    // in attribute values to spaces, and a bare double quote would end the value.
    a->user->dataID = "a\"b\tc\nd\re <&>";
    std::string xml = serializer->serialize(*a);
    EXPECT_NE(xml.find("<user id=\"a&quot;b&#9;c&#10;d&#13;e &lt;&amp;&gt;\">"), std::string::npos) << xml;
    EXPECT_EQ(readBack(xml)->user->dataID, "a\"b\tc\nd\re <&>");
}

TEST_F(XMLWriter, NumbersBooleansAndDatesRoundTrip) {
    testenv::clock()->set(1700000000);
    auto u = std::make_shared<TUser>();
    u->level = INT64_MIN;
    // The round trip uses the largest value a signed 64-bit integer also holds; UINT64_MAX is
    // checked only for writing, in the first test.
    u->uin = uint64_t(INT64_MAX);
    u->vip = true;
    u->score = static_cast<double>(0.1f);
    u->kind = TKind::Question;
    // This is 04:00:00 UTC on 5 March 2014, hence 12:00:00 at +0800 in the expected text.
    u->birthday = NSDateFromSeconds(1393992000);
    // Zero seconds is a real date and must not be treated as absent.
    u->dates = {NSDateFromSeconds(0), NSDateFromSeconds(1700000000)};
    // Both values are exact in binary and within four decimals, so writing loses nothing.
    u->ratios = {1.5, -0.25};
    u->flags = {true, false};
    u->ids = {7, uint64_t(INT64_MAX)};
    std::string xml = serializer->serialize(*u);
    EXPECT_NE(xml.find("<birthday>Wed Mar 05  12:00:00 +0800 2014</birthday>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<score>0.1000</score>"), std::string::npos) << xml;

    auto s = TMXMLSerializer::createWithRootObjectClass(TUser::classInfo());
    auto back = std::make_shared<TUser>();
    // The call returns an optional error, so false means success.
    ASSERT_FALSE(s->deserializeIntoObject(xml, *back));
    EXPECT_EQ(back->level, INT64_MIN);
    EXPECT_EQ(back->uin, uint64_t(INT64_MAX));
    EXPECT_TRUE(back->vip);
    // The text is 0.1000, and parsing that as a double gives 0.1, which differs from 0.1f widened
    // to double. Equality therefore requires the value to be read back with float precision.
    EXPECT_EQ(back->score, static_cast<double>(0.1f));
    EXPECT_EQ(back->kind, TKind::Question);
    EXPECT_EQ(back->birthday, u->birthday);
    EXPECT_EQ(back->dates, u->dates);
    EXPECT_EQ(back->ratios, u->ratios);
    EXPECT_EQ(back->flags, u->flags);
    EXPECT_EQ(back->ids, u->ids);

    // With the format a provider sets, dates are written in that format.
    s->setTmDateFormatter(std::make_shared<yv::DateFormatter>("yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US"));
    EXPECT_NE(s->serialize(*u).find("<birthday>2014-03-05 12:00:00</birthday>"), std::string::npos);
    EXPECT_EQ(TMXMLSerializer::serializeFloat(-2.0), "-2.0000");
    // Large values stay in fixed notation with four decimals, without an exponent.
    EXPECT_EQ(TMXMLSerializer::serializeFloat(1e20), "100000000000000000000.0000");
}
