/*
 * Reads XML documents into model objects and checks the objects, the returned errors and the list
 * of skipped elements. A test creates a serializer for a root class, hands it a document and an
 * empty object, and then looks at what was assigned; mapped values are set while the parser runs,
 * so a document that breaks off still leaves its earlier values behind. The later tests nest
 * elements very deeply or use documents of several megabytes, to check limits, memory use and
 * reading in pieces.
 */
#include <expat.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <nlohmann/json.hpp>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/TMCommon/LogCapture.h"
#include "tests/TMCommon/TestModels.h"
#include "tests/support/TestEnvironment.h"

using namespace tmtest;

namespace {
// A failed read says so in Chinese (users may see the description); the parser's English detail
// and the place stay in userInfo.
void expectXMLReadFailure(const NSError& err) {
    EXPECT_EQ(err.localizedDescription, kTMXMLReadFailedDescription);
    EXPECT_EQ(err.userInfo["NSLocalizedDescription"], kTMXMLReadFailedDescription);
    // The key is asserted before it is read, because indexing a constant JSON object requires that
    // the key exists.
    ASSERT_TRUE(err.userInfo.contains("NSDebugDescription"));
    EXPECT_FALSE(err.userInfo["NSDebugDescription"].get<std::string>().empty());
    EXPECT_TRUE(err.userInfo.contains("NSXMLParserErrorLineNumber"));
}

class XMLReader : public ::testing::Test {
protected:
    void SetUp() override { registerTestModels(); }

    // Reads `xml` into a new object of class T; fails the test on a parse error.
    template <class T>
    std::shared_ptr<T> read(const std::string& xml, std::shared_ptr<TMXMLSerializer>* keep = nullptr) {
        // Each call uses a new serializer; a test that wants to question it afterwards, for
        // instance about skipped elements, receives it through `keep`. The checks are EXPECT and
        // not ASSERT because the function returns a value.
        auto s = TMXMLSerializer::createWithRootObjectClass(T::classInfo());
        EXPECT_TRUE(s);
        auto obj = std::make_shared<T>();
        auto err = s->deserializeIntoObject(xml, *obj);
        EXPECT_FALSE(err.has_value()) << xml << " -> " << (err ? err->localizedDescription : "");
        if (keep) *keep = s;
        return obj;
    }
    // The root element may have any name, since the class comes from the serializer and the
    // object; "u" is just short.
    std::shared_ptr<TUser> user(const std::string& inner) { return read<TUser>("<u>" + inner + "</u>"); }
};
}  // namespace

TEST_F(XMLReader, ConvertsIntegers) {
    struct Case {
        const char* text;
        int64_t level;
        uint64_t uin;
    };
    // Leading blanks are skipped, then an optional sign and digits are read up to the first other
    // character, and no digits give 0. Values out of range stop at the ends of int64_t. The
    // unsigned property goes through the same signed conversion: "-5" becomes 2^64 - 5, while the
    // largest unsigned value stops at INT64_MAX.
    const Case cases[] = {
        {"12", 12, 12},
        {"  12abc", 12, 12},
        {"\n\t 7", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {"+5", 5, 5},
        {"-5", -5, static_cast<uint64_t>(-5)},
        {"- 5", 0, 0},
        {"1.9", 1, 1},
        {"9223372036854775807", INT64_MAX, static_cast<uint64_t>(INT64_MAX)},
        {"9223372036854775808", INT64_MAX, static_cast<uint64_t>(INT64_MAX)},
        {"99999999999999999999999", INT64_MAX, static_cast<uint64_t>(INT64_MAX)},
        {"-9223372036854775808", INT64_MIN, static_cast<uint64_t>(INT64_MIN)},
        {"-99999999999999999999999", INT64_MIN, static_cast<uint64_t>(INT64_MIN)},
        {"18446744073709551615", INT64_MAX, static_cast<uint64_t>(INT64_MAX)},
        {"0x1F", 0, 0},
    };
    for (const auto& c : cases) {
        auto u = user(std::string("<level>") + c.text + "</level><uin>" + c.text + "</uin><kind>" + c.text + "</kind>");
        EXPECT_EQ(u->level, c.level) << "'" << c.text << "'";
        EXPECT_EQ(u->uin, c.uin) << "'" << c.text << "'";
        // Both sides pass through TKind, so the comparison also holds if the enumeration is
        // narrower than 64 bits and cuts off a large value.
        EXPECT_EQ(static_cast<int64_t>(u->kind), static_cast<int64_t>(static_cast<TKind>(c.level))) << c.text;
        EXPECT_EQ(TMXMLSerializer::deserializeInteger(c.text), c.level);
    }
}

TEST_F(XMLReader, ConvertsFloatsInSinglePrecision) {
    struct Case {
        const char* text;
        double value;
    };
    // Values are rounded to single precision and widened again, so "123456789" is stored as
    // 123456792. An exponent without digits is ignored, which makes "1e+" equal to 1. Too large a
    // number stops at FLT_MAX, even one beyond double such as "1e400", and too small a one becomes
    // 0. A zero before a huge exponent has to stay 0 and not run to the maximum.
    const Case cases[] = {
        {"3.5", 3.5},
        {"0.1", static_cast<double>(0.1f)},
        {"  -2.25xyz", -2.25},
        {"2.5e2", 250},
        {"2.5E+2", 250},
        {"1e", 1},
        {"1e+", 1},
        {".5", 0.5},
        {"5.", 5},
        {"+.25", 0.25},
        {".", 0},
        {"e5", 0},
        {"abc", 0},
        {"", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"1e50", FLT_MAX},
        {"-1e50", -FLT_MAX},
        {"1e400", FLT_MAX},
        {"1e-50", 0},
        {"1e-400", 0},
        {"0.000e999999999999", 0},
        {"123456789", static_cast<double>(123456789.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMXMLSerializer::deserializeFloat(c.text), c.value) << "'" << c.text << "'";
        auto u = user(std::string("<score>") + c.text + "</score>");
        EXPECT_EQ(u->score, c.value) << c.text;
    }
}

TEST_F(XMLReader, ConvertsBooleansAndTexts) {
    struct Case {
        const char* text;
        bool value;
    };
    // Just the word "true" counts, in any mix of cases and without surrounding blanks. "1" and
    // "yes" are false, and an unknown word is no error.
    for (const auto& c :
         {Case{"true", true}, Case{"TRUE", true}, Case{"tRuE", true}, Case{"1", false}, Case{"yes", false},
          Case{" true", false}, Case{"true ", false}, Case{"", false}, Case{"truex", false}, Case{"false", false}}) {
        auto u = user(std::string("<vip>") + c.text + "</vip>");
        EXPECT_EQ(u->vip, c.value) << "'" << c.text << "'";
    }
    // Text is taken whole: untrimmed, entities and character references resolved.
    struct TextCase {
        const char* xml;
        const char* value;
    };
    // A comment or processing instruction splits the text into several deliveries, which have to
    // be joined: "a", "b" and "c" become "abc". Both numeric references name the same character,
    // 4E2D in hexadecimal being 20013. The referenced carriage return has to survive the
    // normalising of line ends.
    for (const auto& c : {TextCase{"<nick>  a b  </nick>", "  a b  "}, TextCase{"<nick></nick>", ""},
                          TextCase{"<nick/>", ""}, TextCase{"<nick>\n x \n</nick>", "\n x \n"},
                          TextCase{"<nick>&amp;&lt;&gt;&quot;&apos;&#x4E2D;&#20013;&#13;</nick>", "&<>\"'中中\r"},
                          TextCase{"<nick>a<!-- note -->b<?pi x?>c</nick>", "abc"}}) {
        auto u = user(c.xml);
        ASSERT_TRUE(u->nick.has_value()) << c.xml;
        EXPECT_EQ(*u->nick, c.value) << c.xml;
    }
}

TEST_F(XMLReader, ReadsDatesWithTheFormatOrThePresent) {
    // Fixes the present, which stands in for every date that cannot be read.
    testenv::clock()->set(1700000000);
    auto s = TMXMLSerializer::createWithRootObjectClass(TUser::classInfo());
    struct Case {
        std::shared_ptr<yv::DateFormatter> format;  // null: the default
        const char* text;
        double seconds;
    };
    auto plain = std::make_shared<yv::DateFormatter>("yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US");
    // The whole text has to match the format. A missing time, trailing words or an empty text give
    // the present, so the property is set in every case and never stays empty.
    const Case cases[] = {
        {nullptr, "Wed Nov 15  06:13:20 +0800 2023", 1700000000},
        {nullptr, "Thu Jan 01  08:00:00 +0800 1970", 0},
        {nullptr, "2023-11-15 06:13:20", 1700000000},  // not the default format: the present
        {plain, "2014-03-05 12:00:00", 1393992000},
        {plain, "2014-03-05", 1700000000},
        {plain, "2014-03-05 12:00:00 later", 1700000000},
        {plain, "", 1700000000},
    };
    for (const auto& c : cases) {
        // The serializer is reused, so each case must set the format; null brings the default
        // back.
        s->setTmDateFormatter(c.format);
        auto u = std::make_shared<TUser>();
        // The same text feeds a single date and a list entry, to show that both paths convert
        // alike and that an unreadable date still adds its entry.
        std::string xml = std::string("<u><birthday>") + c.text + "</birthday><dates>" + c.text + "</dates></u>";
        ASSERT_FALSE(s->deserializeIntoObject(xml, *u));
        ASSERT_TRUE(u->birthday.has_value());
        EXPECT_DOUBLE_EQ(NSDateSeconds(*u->birthday), c.seconds) << c.text;
        ASSERT_EQ(u->dates.size(), 1u);
        EXPECT_DOUBLE_EQ(NSDateSeconds(u->dates[0]), c.seconds) << c.text;
    }
    // The default is made on first use and kept.
    s->setTmDateFormatter(nullptr);
    auto f = s->getTMDateFormatter();
    // The pattern has two blanks before the hour, as do the texts in the default format above.
    EXPECT_EQ(f->pattern(), "EEE MMM dd  HH:mm:ss Z yyyy");
    EXPECT_EQ(f->timeZone(), "GMT+8");
    EXPECT_EQ(f->locale(), "en_US");
    EXPECT_EQ(s->getTMDateFormatter(), f);
}

TEST_F(XMLReader, AttributesFillPrimitivePropertiesOfObjectElements) {
    // The capture has to exist before the document is read, or the warning would be missed.
    LogCapture log;
    auto a = read<TAnswer>(
        "<answer id=\"9\" total=\"3\" title=\"t\" result=\"x\" unknown=\"u\">"
        "<result status=\"0\" message=\"m\"/>"
        "<user id=\"42\" level=\" 12abc\" vip=\"TRUE\" tags=\"first\" nick=\"n\"><tags>second</tags></user>"
        "<flagged new=\"true\" id=\"7\"/>"
        "<users id=\"1\" new=\"true\"/>"
        "<total level=\"5\">4</total>"
        "</answer>");
    EXPECT_EQ(a->dataID, "9");
    EXPECT_EQ(a->total, 4);  // the element comes later and replaces the attribute's value
    EXPECT_EQ(a->title, "t");
    // The attribute result="x" names an object property and cannot fill it from text. It is
    // ignored with a warning and does not keep the later element from supplying the object.
    ASSERT_TRUE(a->result);
    EXPECT_EQ(a->result->status, 0);
    EXPECT_EQ(a->result->message, "m");
    ASSERT_TRUE(a->user);
    EXPECT_EQ(a->user->dataID, "42");
    // Attribute values go through the same conversions as element texts, so " 12abc" gives 12.
    EXPECT_EQ(a->user->level, 12);
    EXPECT_TRUE(a->user->vip);
    EXPECT_EQ(a->user->nick, "n");
    // An attribute that names a list adds one entry. It comes before those of the elements,
    // because the start tag is handled before its content.
    EXPECT_EQ(a->user->tags, (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(a->flagged);
    EXPECT_TRUE(a->flagged->dataNew);  // "new" fills dataNew where it is declared
    EXPECT_EQ(a->flagged->dataID, "7");
    ASSERT_EQ(a->users.size(), 1u);  // no dataNew in TUser: ignored
    EXPECT_EQ(a->users[0]->dataID, "1");
    EXPECT_TRUE(log.contains("WARN attribute name found with a non primitive property."));

    // A status attribute fills the record exactly as a status element does.
    auto byAttribute = read<TResult>("<result status=\"0\"/>");
    auto byElement = read<TResult>("<result><status>0</status></result>");
    auto byAttribute7 = read<TResult>("<result status=\"7\"/>");
    auto byElement7 = read<TResult>("<result><status>7</status></result>");
    EXPECT_EQ(byAttribute->status, byElement->status);
    EXPECT_EQ(byAttribute7->status, 7);
    EXPECT_EQ(byElement7->status, 7);
    EXPECT_FALSE(byAttribute->message.has_value());
}

TEST_F(XMLReader, TextOfMixedContentCDATAAndSkippedChildren) {
    struct Case {
        const char* inner;
        const char* nick;
    };
    // Inside a text element, nested elements lose their meaning but keep their characters: the "5"
    // in a level element ends up in the nick. CDATA sections are left out entirely, so a text made
    // of nothing else reads as empty.
    const Case cases[] = {
        {"<nick>a<c>c</c>d</nick>", "acd"},
        {"<nick>a<level>5</level>d</nick>", "a5d"},  // a property name inside a text element is skipped
        {"<nick><![CDATA[hidden]]></nick>", ""},
        {"<nick>a<![CDATA[<b>hidden</b>]]>b</nick>", "ab"},
        {"<nick>x<u><v>y</v></u>z</nick>", "xyz"},
    };
    for (const auto& c : cases) {
        auto u = user(c.inner);
        EXPECT_EQ(u->nick, c.nick) << c.inner;
        // The level must keep its initial 0, which shows that the nested element was not taken for
        // the property of the same name.
        EXPECT_EQ(u->level, 0) << c.inner;
    }
    // Text of an object element, and text before a text element, is not part of any value.
    auto a = read<TAnswer>("<answer>stray<title>t</title>more<user>u<nick>n</nick>v</user>tail</answer>");
    EXPECT_EQ(a->title, "t");
    EXPECT_EQ(a->user->nick, "n");
}

TEST_F(XMLReader, ListsFollowDocumentOrderAndKeepTheInitialisersList) {
    struct Case {
        const char* inner;
        std::vector<std::string> tags;
        std::vector<int64_t> counts;
    };
    // Different lists may alternate in the document, and each keeps its own order. A text that
    // does not convert adds the default value instead of being dropped, so "3", "1", "x" give 3,
    // 1, 0.
    const Case cases[] = {
        {"<tags>a</tags><tags>b</tags><tags>c</tags>", {"a", "b", "c"}, {}},
        {"<tags>only</tags>", {"only"}, {}},
        {"", {}, {}},
        {"<counts>3</counts><tags>x</tags><counts>1</counts><counts>x</counts><tags></tags>", {"x", ""}, {3, 1, 0}},
    };
    for (const auto& c : cases) {
        auto u = user(c.inner);
        EXPECT_EQ(u->tags, c.tags) << c.inner;
        EXPECT_EQ(u->counts, c.counts) << c.inner;
    }
    auto u = user(
        "<ratios>0.5</ratios><ratios>x</ratios><flags>true</flags><flags>no</flags>"
        "<ids>-1</ids><ids>5</ids>");
    EXPECT_EQ(u->ratios, (std::vector<double>{0.5, 0}));
    EXPECT_EQ(u->flags, (std::vector<bool>{true, false}));
    // List entries follow the rule for single unsigned values: "-1" is read as signed and becomes
    // UINT64_MAX.
    EXPECT_EQ(u->ids, (std::vector<uint64_t>{UINT64_MAX, 5}));

    // Lists of objects, and a list the initialiser filled: entries are added after its own.
    auto a = read<TAnswer>(
        "<answer><users><nick>a</nick></users><user><nick>single</nick></user>"
        "<users><nick>b</nick></users><words>w</words></answer>");
    // The single user between the two list entries has a property of its own and neither ends nor
    // joins the list.
    ASSERT_EQ(a->users.size(), 2u);
    EXPECT_EQ(a->users[0]->nick, "a");
    EXPECT_EQ(a->users[1]->nick, "b");
    EXPECT_EQ(a->user->nick, "single");
    EXPECT_EQ(a->words, (std::vector<std::string>{"preset", "w"}));
    EXPECT_EQ(read<TAnswer>("<answer/>")->words, (std::vector<std::string>{"preset"}));

    // A later occurrence of a single value replaces the earlier one.
    auto twice = read<TAnswer>(
        "<answer><title>1</title><user><nick>a</nick></user><title>2</title>"
        "<user><level>3</level></user></answer>");
    EXPECT_EQ(twice->title, "2");
    // The second user element builds a new object instead of updating the first, so the earlier
    // nick is gone.
    EXPECT_FALSE(twice->user->nick.has_value());
    EXPECT_EQ(twice->user->level, 3);
}

TEST_F(XMLReader, SelfReferencingListsNest) {
    auto root = read<TLocation>(
        "<list><location id=\"1\"><name>北京</name><location id=\"11\"><name>海淀</name></location>"
        "<location id=\"12\"><name>朝阳</name></location></location><location id=\"2\"><name>上海</name>"
        "</location></list>");
    // An object has to be added to the one that encloses it. If inner locations were added to the
    // root, its list would hold four entries instead of two.
    ASSERT_EQ(root->location.size(), 2u);
    EXPECT_EQ(root->location[0]->name, "北京");
    ASSERT_EQ(root->location[0]->location.size(), 2u);
    EXPECT_EQ(root->location[0]->location[1]->dataID, "12");
    EXPECT_EQ(root->location[0]->location[1]->name, "朝阳");
    EXPECT_EQ(root->location[1]->dataID, "2");
    EXPECT_TRUE(root->location[1]->location.empty());
}

TEST_F(XMLReader, SkipsUnmappedAndUnsupportedSubtrees) {
    std::shared_ptr<TMXMLSerializer> s;
    // The unknown element contains names that the answer does map, so a reader that skipped just
    // the one tag would take "inner" and 9 from it. Names are compared whole and with their case,
    // which is why neither "q:title" nor "Title" fills the title.
    auto a = read<TAnswer>(
        "<whatever xmlns:q=\"urn:x\">"
        "<unknown><title>inner</title><total>9</total><user><nick>x</nick></user></unknown>"
        "<q:title>prefixed</q:title><Title>case</Title>"
        "<title>real</title>"
        "<user><avatar>AAAA<nick>no</nick></avatar><nickStar>5</nickStar><clientNote>c</clientNote>"
        "<ghost>g</ghost><nick>yes</nick></user>"
        "</whatever>",
        &s);
    EXPECT_EQ(a->title, "real");
    EXPECT_EQ(a->total, 0);
    EXPECT_EQ(a->user->nick, "yes");
    EXPECT_FALSE(a->user->avatar.has_value());
    EXPECT_FALSE(a->user->nickStar.has_value());
    // The member exists but is not declared as a property, so the document cannot overwrite the
    // value set by the model.
    EXPECT_EQ(a->user->clientNote, "client");
    // A skipped subtree is listed once, by its outermost name, in document order; the nick inside
    // avatar does not appear. Elements declared with an unsupported type, such as avatar, are
    // listed just like unknown ones.
    EXPECT_EQ(s->skippedElements(),
              (std::vector<std::string>{"unknown", "q:title", "Title", "avatar", "nickStar", "clientNote", "ghost"}));

    // The list is of the last parse only.
    auto b = std::make_shared<TAnswer>();
    ASSERT_FALSE(s->deserializeIntoObject("<a><title>x</title></a>", *b));
    EXPECT_TRUE(s->skippedElements().empty());

    // A class without declarations accepts any answer and maps nothing.
    auto e = read<TEmpty>("<r><title>x</title></r>");
    EXPECT_FALSE(e->title.has_value());
}

TEST_F(XMLReader, WarnsAboutPropertiesItCannotSet) {
    LogCapture log;
    auto u = user("<readOnly>x</readOnly>");
    // The property is declared with a supported type but has no way to be set, so the text is
    // dropped with a warning and the parse still succeeds.
    EXPECT_FALSE(u->readOnly.has_value());
    EXPECT_TRUE(log.contains("WARN No setter found. setReadOnly:"));
    // The name is built by raising the first letter and adding a colon; the rest stays as it is,
    // so "dataID" keeps its final capitals.
    EXPECT_EQ(TMXMLSerializer::setterName("dataID"), "setDataID:");
    EXPECT_EQ(TMXMLSerializer::setterName("x"), "setX:");
}

TEST_F(XMLReader, TruncatedAndBrokenDocumentsKeepWhatWasAssigned) {
    const std::string full =
        "<answer><total>5</total><title>t</title><user id=\"7\"><nick>n</nick></user>"
        "<users><nick>u1</nick></users><users><nick>u2</nick></users><result status=\"3\"/></answer>";
    struct Case {
        size_t cut;  // bytes kept
        int64_t total;
        std::optional<std::string> title;
        bool user;
        size_t users;
    };
    // A value is assigned when its end tag is complete. Twenty bytes reach "</to", so the 5 has
    // been read but total is still 0. Adding 8 to the position of the first "</users>" puts the
    // cut just behind that tag, and one user is in the list. Without the last byte everything has
    // been assigned and the call still reports an error.
    const Case cases[] = {
        {0, 0, std::nullopt, false, 0},
        {8, 0, std::nullopt, false, 0},
        {20, 0, std::nullopt, false, 0},  // inside the first value
        {full.find("<title>"), 5, std::nullopt, false, 0},
        {full.find("<user ") + 10, 5, "t", false, 0},  // inside a start tag
        {full.find("</user>") - 2, 5, "t", false, 0},  // the user is assigned only when it ends
        {full.find("<users>"), 5, "t", true, 0},
        {full.find("</users><users>") + 8, 5, "t", true, 1},
        {full.size() - 1, 5, "t", true, 2},
    };
    // One serializer handles all the cuts, so an element left open by a failed parse must not leak
    // into the next document.
    auto s = TMXMLSerializer::createWithRootObjectClass(TAnswer::classInfo());
    for (const auto& c : cases) {
        auto a = std::make_shared<TAnswer>();
        auto err = s->deserializeIntoObject(std::string_view(full).substr(0, c.cut), *a);
        ASSERT_TRUE(err.has_value()) << c.cut;
        EXPECT_EQ(err->domain, "NSXMLParserErrorDomain");
        EXPECT_NE(err->code, 0);
        expectXMLReadFailure(*err);
        EXPECT_EQ(a->total, c.total) << c.cut;
        EXPECT_EQ(a->title, c.title) << c.cut;
        EXPECT_EQ(a->user != nullptr, c.user) << c.cut;
        EXPECT_EQ(a->users.size(), c.users) << c.cut;
    }
    // Not XML at all, or not well formed.
    for (const char* bad :
         {"", "hello", "{\"result\":0}", "<a><b></a>", "<a>&undefined;</a>", "<a x='1' x='2'/>", "<a>\x01</a>",
          "<a>\xff\xfe</a>", "<a></a><b/>", "<?xml version=\"1.0\" encoding=\"NOPE-7\"?><a/>"}) {
        auto a = std::make_shared<TAnswer>();
        auto err = s->deserializeIntoObject(bad, *a);
        ASSERT_TRUE(err.has_value()) << bad;
        EXPECT_EQ(err->domain, "NSXMLParserErrorDomain") << bad;
        expectXMLReadFailure(*err);
    }
}

TEST_F(XMLReader, NeverReadsExternalEntities) {
    // The file really exists and has content, so a reader that opened it would show the text in
    // the title. A missing file could not be told apart from one that was left unread.
    const std::string secret = testenv::sandbox() + "/secret.txt";
    FILE* f = std::fopen(secret.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("TOPSECRET", f);
    std::fclose(f);
    auto s = TMXMLSerializer::createWithRootObjectClass(TAnswer::classInfo());
    // Covers three routes to an outside file: an entity used in the text, a parameter entity
    // inside the document type, and an external document type. In each the reference contributes
    // nothing and the parse goes on, so the total that follows is still read.
    for (const std::string& xml :
         {"<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret + "\">]><a><title>[&x;]</title><total>2</total></a>",
          "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><a><title>[]</title><total>2</total></a>",
          "<!DOCTYPE a SYSTEM \"file://" + secret + "\"><a><title>[]</title><total>2</total></a>"}) {
        auto a = std::make_shared<TAnswer>();
        auto err = s->deserializeIntoObject(xml, *a);
        EXPECT_FALSE(err.has_value()) << xml << (err ? err->localizedDescription : "");
        EXPECT_EQ(a->title, "[]") << xml;
        EXPECT_EQ(a->total, 2);
    }
    // Internal entities are the document's own and are expanded; runaway expansion is refused.
    auto a = std::make_shared<TAnswer>();
    EXPECT_FALSE(s->deserializeIntoObject("<!DOCTYPE a [<!ENTITY w \"word\">]><a><title>&w;!</title></a>", *a));
    EXPECT_EQ(a->title, "word!");
    // Every level repeats the one before it ten times. e0 has 10 characters and e1 has 100, so e11
    // would have 10^12, out of a document of less than a thousand bytes. The parser has to give up
    // long before that.
    std::string bomb = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxx\">";
    for (int i = 1; i <= 11; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><a><title>&e11;</title></a>";
    auto b = std::make_shared<TAnswer>();
    auto err = s->deserializeIntoObject(bomb, *b);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->domain, "NSXMLParserErrorDomain");
}

TEST_F(XMLReader, ReadsTheEncodingTheDocumentDeclares) {
    // Writes the byte order mark and then each unit with its low byte first. The result contains
    // zero bytes, which is why documents are passed with their length and not as C strings.
    auto utf16le = [](std::u16string_view text) {
        std::string out = "\xff\xfe";
        for (char16_t c : text) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        return out;
    };
    struct Case {
        std::string bytes;
        const char* title;
    };
    // Whatever the source encoding, the model holds UTF-8. The two GBK characters D6D0 and CEC4
    // become "中文", and the four-byte GB18030 sequence is U+0080, which is C2 80 in UTF-8.
    const Case cases[] = {
        {"<a><title>中文</title></a>", "中文"},
        {"<?xml version=\"1.0\"?><a><title>中文</title></a>", "中文"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><title>中文</title></a>", "中文"},
        {"<?xml version=\"1.0\" encoding=\"GBK\"?><a><title>\xd6\xd0\xce\xc4</title></a>", "中文"},
        {"<?xml version='1.0' encoding='gb2312'?><a><title>\xd6\xd0\xce\xc4</title></a>", "中文"},
        {"<?xml version=\"1.0\" encoding=\"GB18030\"?><a><title>\x81\x30\x81\x30</title></a>", "\xc2\x80"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><title>caf\xe9</title></a>", "café"},
        {"\xef\xbb\xbf<a><title>bom</title></a>", "bom"},
        {utf16le(u"<a><title>\u4e2d</title></a>"), "\xe4\xb8\xad"},
    };
    for (const auto& c : cases) {
        auto a = read<TAnswer>(c.bytes);
        EXPECT_EQ(a->title, c.title) << c.bytes;
    }
}

TEST_F(XMLReader, RootOfAnotherClassIsReadThroughItsOwnClass) {
    LogCapture log;
    auto s = TMXMLSerializer::createWithRootObjectClass(TAnswer::classInfo());
    auto r = std::make_shared<TResult>();
    // The serializer was made for TAnswer, but the properties are taken from the class of the
    // object handed in, so the status of a TResult is found.
    EXPECT_FALSE(s->deserializeIntoObject("<r><status>4</status><title>x</title></r>", *r));
    EXPECT_EQ(r->status, 4);
}

TEST_F(XMLReader, LimitsOnlyTheDepthOfObjectsBeingBuilt) {
    // Locations nested so that `objects` objects are built (the root list counts as one), each
    // with a name; the innermost name is "deepest".
    auto nestedObjects = [](int objects) {
        std::string xml = "<list><name>top</name>";
        // For three objects the first round writes a plain location and the second one the
        // location with the name; the list element is the third object.
        for (int i = 1; i < objects; ++i) xml += i + 1 == objects ? "<location><name>deepest</name>" : "<location>";
        for (int i = 1; i < objects; ++i) xml += "</location>";
        return xml + "</list>";
    };
    auto s = TMXMLSerializer::createWithRootObjectClass(TLocation::classInfo());
    auto depthOf = [](std::shared_ptr<TLocation> l) {
        // The root counts as one object, in line with how nestedObjects counts.
        int objects = 1;
        for (; !l->location.empty(); l = l->location[0]) ++objects;
        return std::make_pair(objects, l->name.value_or(""));
    };

    auto atLimit = std::make_shared<TLocation>();
    // The limit is inclusive: exactly kTMXMLMaximumDepth objects are accepted, and the next case
    // shows that one more is refused.
    EXPECT_FALSE(s->deserializeIntoObject(nestedObjects(kTMXMLMaximumDepth), *atLimit));
    EXPECT_EQ(depthOf(atLimit), std::make_pair(kTMXMLMaximumDepth, std::string("deepest")));

    // Deeper object trees (which could not even be destroyed safely) are refused; what was read
    // before stays.
    for (int objects : {kTMXMLMaximumDepth + 1, 300000}) {
        auto deep = std::make_shared<TLocation>();
        auto err = s->deserializeIntoObject(nestedObjects(objects), *deep);
        ASSERT_TRUE(err.has_value()) << objects;
        EXPECT_EQ(err->domain, "NSXMLParserErrorDomain");
        EXPECT_EQ(err->code, kTMXMLErrorExcessiveDepth);
        expectXMLReadFailure(*err);
        // The root's name was complete before the nesting went too far, and a refusal does not
        // take back what has been assigned.
        EXPECT_EQ(deep->name, "top");
    }
}

TEST_F(XMLReader, SkippedSubtreesOfAnyDepthAreRead) {
    // `levels` nested elements named `tag`, holding `inner` at the bottom.
    auto nest = [](const std::string& tag, int levels, const std::string& inner) {
        std::string xml;
        for (int i = 0; i < levels; ++i) xml += "<" + tag + ">";
        xml += inner;
        for (int i = 0; i < levels; ++i) xml += "</" + tag + ">";
        return xml;
    };
    // Far deeper than the object limit, so a reader that counted elements instead of objects, or
    // called itself once per level, would not get through.
    const int deep = 300000;
    struct Case {
        const char* name;
        std::string xml;
        std::string expectedName;
        int expectedObjects;
    };
    // Each document ends with a name that lies behind the deep part, so the reader must leave the
    // subtree at the right level to find it. In the last case the root and kTMXMLMaximumDepth - 1
    // locations use up the limit, and the unmapped elements below them add nothing to the count.
    const Case cases[] = {
        {"unmapped subtree, then a mapped element",
         "<list>" + nest("extra", deep, "<name>inside is skipped</name>") + "<name>after</name></list>", "after", 1},
        {"elements inside a primitive element keep their text",
         "<list><name>a" + nest("b", deep, "c") + "d</name></list>", "acd", 1},
        {"unmapped subtree under objects at the limit",
         "<list>" + nest("location", kTMXMLMaximumDepth - 1, nest("location2", deep, "") + "<name>in</name>") +
             "<name>root</name></list>",
         "root", kTMXMLMaximumDepth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = read<TLocation>(c.xml);
        EXPECT_EQ(l->name, c.expectedName);
        int objects = 1;
        auto inner = l;
        for (; !inner->location.empty(); inner = inner->location[0]) ++objects;
        EXPECT_EQ(objects, c.expectedObjects);
    }
}

// ---- the reader's own memory and documents read in pieces ----------------------------------

namespace {
// Heap bytes in use as glibc counts them (nothing under an allocator that replaces it).
size_t readerTestHeapInUse() {
    // Small blocks are counted in the first number and large ones, which glibc maps separately, in
    // the second. A buffer as large as the document would probably be found in the second alone.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The most heap the process held while a document was being read: every assignment of a
// HeapProbe member samples it.
size_t readerTestHeapPeak = 0;
// Has no content; its purpose is to be assigned to, so that each probe element in a document runs
// the sampling code.
struct HeapProbe {};
// Found by argument-dependent lookup from the accessors the declaration table makes.
[[maybe_unused]] void assign(HeapProbe&, TMValue&&) {
    // Keeps the highest sample so far, so a test must reset the peak before it measures. The
    // converted value is not needed.
    readerTestHeapPeak = std::max(readerTestHeapPeak, readerTestHeapInUse());
}

class ProbedRoot : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> title;
    // Declared as an integer, so the text takes the usual path of conversion and assignment and
    // ends in the sampling assign above.
    HeapProbe probe;
    TM_SERIALIZABLE(ProbedRoot)
};
// clang-format off
TM_PROPERTIES(ProbedRoot, TM_OF(dataID, "NSString*"), TM_OF(title, "NSString*"), TM_OF(probe, "NSInteger"))
// clang-format on

std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}
}  // namespace

// The parser copies what it is handed into a buffer of its own: a document handed over whole
// would cost a second copy of itself (rounded up to a power of two) on every read, beside the
// models. What the reader holds for itself stays small whatever the document's size.
TEST_F(XMLReader, HoldsLittleMoreThanTheModelsWhateverTheDocumentsSize) {
    {
        // Two megabytes that are certainly in use: if the count does not show at least as much, it
        // says nothing about this heap. The block ends right after, which frees the memory before
        // the measurement.
        std::vector<char> calibration(2 << 20, 1);
        if (readerTestHeapInUse() < calibration.size()) GTEST_SKIP() << "the allocator in use does not count the heap";
    }
    // About 4 MB of comments (which build nothing) between assignments that sample the heap.
    const std::string xml = "<r>" + repeated("<!--" + std::string(4000, 'x') + "--><probe>1</probe>", 1000) + "</r>";
    auto s = TMXMLSerializer::createWithRootObjectClass(ProbedRoot::classInfo());
    auto root = std::make_shared<ProbedRoot>();
    // Taken after the document, the serializer and the root exist, so none of them counts as the
    // reader's use. The peak starts at the same value, so the later subtraction cannot go below
    // zero.
    const size_t before = readerTestHeapInUse();
    readerTestHeapPeak = before;
    ASSERT_FALSE(s->deserializeIntoObject(xml, *root));
    // A buffer that held the whole document would need about 4 MB, roughly eight times the 512 KB
    // allowed here.
    EXPECT_LT(readerTestHeapPeak - before, size_t(512) << 10) << "for a document of " << xml.size() << " bytes";
}

// Documents go to the parser in pieces: tokens and characters that pieces cut, tokens longer
// than a piece, and failures far into a document read as they would in one piece.
TEST_F(XMLReader, LargeDocumentsReadAsInOnePiece) {
    const std::string id = repeated("0123456789", 150000);                // a 1.5 MB attribute value
    const std::string chinese = repeated("中文", 250000);                 // 1.5 MB of 3-byte characters
    // Dashes and letters alternate because two dashes in a row are not allowed inside an XML
    // comment.
    const std::string comment = "<!--" + repeated("-x", 750000) + "-->";  // a 1.5 MB token that builds nothing
    // About 1.5 MB in 150 separate comments. They push the title deep into the document and let
    // piece borders fall between and inside many tokens.
    const std::string comments = repeated("<!--" + std::string(10000, 'c') + "-->", 150);
    struct Case {
        const char* name;
        std::string xml;
        std::optional<std::string> dataID, title;
    };
    // The expected values are built from the same repeated pieces as the documents, so a character
    // lost or doubled at a border shows. In the entity case 13 bytes of input give 6 bytes of
    // text, and a border may also fall inside "&amp;".
    const Case cases[] = {
        {"attribute", "<r id=\"" + id + "\"><title>t</title></r>", id, "t"},
        {"text", "<r><title>" + chinese + "</title></r>", std::nullopt, chinese},
        {"text with entities", "<r><title>" + repeated("a&amp;中&lt;", 200000) + "</title></r>", std::nullopt,
         repeated("a&中<", 200000)},
        {"comment and CDATA", "<r>" + comment + "<title>a<![CDATA[" + chinese + "]]>b</title></r>", std::nullopt, "ab"},
        {"tokens across pieces", "<r>" + comments + "<title>" + id + "</title>" + comments + "</r>", std::nullopt, id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = read<ProbedRoot>(c.xml);
        EXPECT_EQ(r->dataID, c.dataID);
        EXPECT_EQ(r->title, c.title);
    }

    // UTF-16 with characters of two code units, which pieces cut in the middle.
    std::u16string wide = u"<r><title>";
    // Each of these characters is a surrogate pair of four bytes. After the mark and ten units of
    // markup the pairs start at byte 22, so a border at any later multiple of four, such as 4096,
    // falls between the two halves of a pair.
    for (int i = 0; i < 200000; ++i) wide += u"\U00020000";
    wide += u"</title></r>";
    std::string utf16 = "\xff\xfe";
    for (char16_t unit : wide) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    EXPECT_EQ(read<ProbedRoot>(utf16)->title, repeated("\xf0\xa0\x80\x80", 200000));

    // A failure after many lines is placed where it is, and what came before is kept.
    const int lines = 100000;
    const std::string bad = "<r>\n" + repeated("<title>x</title>\n", lines) + "<title>&nope;</title></r>";
    auto s = TMXMLSerializer::createWithRootObjectClass(ProbedRoot::classInfo());
    auto r = std::make_shared<ProbedRoot>();
    auto err = s->deserializeIntoObject(bad, *r);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->code, XML_ERROR_UNDEFINED_ENTITY);
    // The position has to be counted over the whole document and not from the start of the current
    // piece. The column counts from 0, so the 7 characters of "<title>" put the entity at column
    // 7.
    EXPECT_EQ(err->userInfo["NSXMLParserErrorLineNumber"], lines + 2);
    EXPECT_EQ(err->userInfo["NSXMLParserErrorColumn"], 7);
    // The last title never ends, so the value of the one before it remains.
    EXPECT_EQ(r->title, "x");
}
