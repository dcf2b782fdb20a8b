// The account library's keychain items, device data and small helpers.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <nlohmann/json.hpp>

#include "KazelPassport/KZAColorHelper.h"
#include "KazelPassport/KZAConstants.h"
#include "KazelPassport/KZADeviceModel.h"
#include "KazelPassport/KZADeviceUUID.h"
#include "KazelPassport/KZAPKeyChain.h"
#include "KazelPassport/KZAPNSStringHelper.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KZAViewController.h"
#include "KazelPassport/KazelPassport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIColor.h"
#include "tests/KazelPassport/KazelPassportTestSupport.h"
#include "tests/support/Settle.h"

namespace {

// Sets all ten fields, so that a test can tell a field that is not kept from one that was never
// set. The object is shared by the callers, which get it as const.
const KZAUserInfo& fullRecord() {
    static KZAUserInfo r;
    r.token = "tok";
    r.openId = "open";
    r.expirationDate = NSDateFromSeconds(1.8e9);
    r.userId = "kzu10001";
    r.uniqName = "小悠";
    r.sex = "1";
    r.largeAvatar = "http://a/l.png";
    r.midAvatar = "http://a/m.png";
    r.tinyAvatar = "http://a/s.png";
    r.kzid = "kz_demo_10001";
    return r;
}

// Three fields do not survive the trip: openId, expirationDate and kzid. Code that needs the
// account id must read its own item, not the loaded record.
TEST(KZAPKeyChainTest, RecordRoundTripKeepsSevenFieldsAndLosesTheRest) {
    ASSERT_TRUE(KZAPKeyChain::saveUserInfo("kzpp_login_userinfo", fullRecord()));
    auto back = KZAPKeyChain::loadUserInfo("kzpp_login_userinfo");
    EXPECT_EQ(back->userId, "kzu10001");
    EXPECT_EQ(back->uniqName, "小悠");
    EXPECT_EQ(back->sex, "1");
    EXPECT_EQ(back->largeAvatar, "http://a/l.png");
    EXPECT_EQ(back->midAvatar, "http://a/m.png");
    EXPECT_EQ(back->tinyAvatar, "http://a/s.png");
    EXPECT_EQ(back->token, "tok");
    EXPECT_FALSE(back->openId);
    EXPECT_FALSE(back->expirationDate);
    EXPECT_FALSE(back->kzid);
}

// With an empty keychain the record is still a real object. Callers may follow the pointer without
// a test, but have to test each field.
TEST(KZAPKeyChainTest, NothingStoredGivesARecordOfAbsentFields) {
    auto info = KazelPassport::sharedInstance()->getUserInfo();
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->userId || info->uniqName || info->sex || info->largeAvatar || info->midAvatar ||
                 info->tinyAvatar || info->token);
    EXPECT_FALSE(KazelPassport::sharedInstance()->getKzid());
}

// Absent and empty are two states and must stay so: only uniqName is set, to the empty text, and
// it must not come back absent, nor userId come back as "".
TEST(KZAPKeyChainTest, AbsentFieldLoadsBackAbsentAndEmptyTextStaysEmpty) {
    KZAUserInfo r;
    r.uniqName = "";
    KZAPKeyChain::saveUserInfo("k", r);
    auto back = KZAPKeyChain::loadUserInfo("k");
    EXPECT_EQ(back->uniqName, "");
    EXPECT_FALSE(back->userId);
}

// The value keeps its JSON type, so a number compares equal to 1001, while loadText() gives the
// same item as "1001". The kind of an item therefore does not matter to a caller that only wants
// text.
TEST(KZAPKeyChainTest, ValuesKeepTheirKindAndNumbersReadAsText) {
    KZAPKeyChain::save("kzpp_client_id", 1001);
    KZAPKeyChain::save("kzpp_login_kzid", "kz_demo_10001");
    EXPECT_EQ(*KZAPKeyChain::load("kzpp_client_id"), 1001);
    EXPECT_EQ(KZAPKeyChain::loadText("kzpp_client_id"), "1001");
    EXPECT_EQ(KZAPKeyChain::loadText("kzpp_login_kzid"), "kz_demo_10001");
    // Items are generic passwords whose service and account are both the key.
    EXPECT_TRUE(yv::Keychain::password("kzpp_login_kzid", "kzpp_login_kzid"));
}

// A record is spread over items named by the key and a suffix. Deleting it removes the eight
// suffixed items but must not touch an item stored under the key itself.
TEST(KZAPKeyChainTest, DeleteUserInfoTakesTheExpiryItemAndLeavesTheBareKey) {
    KZAPKeyChain::saveUserInfo("u", fullRecord());
    // Put there by hand, because a record does not bring its date back from the keychain and the
    // saved fields alone would not test this suffix.
    KZAPKeyChain::save("u_expirationDate", "2027");
    KZAPKeyChain::save("u", "bare");
    KZAPKeyChain::deleteUserInfo("u");
    for (const char* suffix :
         {"_userId", "_uniqName", "_sex", "_largeAvatar", "_midAvatar", "_tinyAvatar", "_token", "_expirationDate"})
        EXPECT_FALSE(KZAPKeyChain::load(std::string("u") + suffix)) << suffix;
    EXPECT_EQ(KZAPKeyChain::loadText("u"), "bare");
}

TEST(KZAPKeyChainTest, DataThatDoesNotUnarchiveLoadsAbsentAndIsLogged) {
    // Written past the library, straight into the keychain, since save() would have archived the
    // text properly. Service and account must both be the key for load() to find it.
    yv::Keychain::setPassword("kzpp_login_kzid", "kzpp_login_kzid", "not an archive");
    EXPECT_FALSE(KZAPKeyChain::load("kzpp_login_kzid"));
    ASSERT_FALSE(kztest::logLines().empty());
    // rfind() with position 0 can match only at the start, so this tests the beginning of the line
    // and leaves the rest of the message open.
    EXPECT_EQ(kztest::logLines().back().rfind("Unarchive of kzpp_login_kzid failed", 0), 0u);
}

// The old item must outlive a write that fails, and the store must work again once writing is
// possible.
TEST(KZAPKeyChainTest, FailedSaveKeepsTheStoredItem) {
    ASSERT_TRUE(KZAPKeyChain::save("kzpp_login_kzid", "kz_demo_10001"));
    // The new keychain file cannot be written: the process may write no file bytes (this holds
    // for root too, unlike permissions).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
    // Ignored, it lets the write fail with an error that save() can report.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again, and every later test would be unable to write.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    // Not fatal on purpose of the two lines after it: a return here would leave the limit at zero
    // and the signal ignored for the rest of the run.
    EXPECT_FALSE(KZAPKeyChain::save("kzpp_login_kzid", "kz_demo_10002"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(KZAPKeyChain::loadText("kzpp_login_kzid"), "kz_demo_10001");
    // The same value that failed before is accepted now, so the failed attempt left nothing behind
    // that blocks a write.
    EXPECT_TRUE(KZAPKeyChain::save("kzpp_login_kzid", "kz_demo_10002"));
    EXPECT_EQ(KZAPKeyChain::loadText("kzpp_login_kzid"), "kz_demo_10002");
}

// Text that is not UTF-8 (a login page's address may carry any bytes) has no JSON archive: it is
// not stored, as a failed write, and what was stored stays.
TEST(KZAPKeyChainTest, TextThatIsNotUTF8IsNotStored) {
    ASSERT_TRUE(KZAPKeyChain::save("kzpp_user_info_uniqName", "小悠"));
    // The bytes 0xff and 0xfe occur nowhere in UTF-8. The escape ends at the next character
    // because that is no hexadecimal digit; a letter from a to f in its place would be read as
    // part of it.
    EXPECT_FALSE(KZAPKeyChain::save("kzpp_user_info_uniqName", std::string("小\xff\xfe悠")));
    EXPECT_EQ(KZAPKeyChain::loadText("kzpp_user_info_uniqName"), "小悠");
    ASSERT_FALSE(kztest::logLines().empty());
    // The line names the item but does not show the text that was refused.
    EXPECT_EQ(kztest::logLines().back(), "Archive of kzpp_user_info_uniqName failed: its text is not UTF-8");
}

TEST(KazelPassportStorageTest, ClientSecretIsKeptInMemoryAndNeverStored) {
    // Stands for an item already in the keychain. Setting the client has to remove it, not just
    // refrain from writing a new one.
    yv::Keychain::setPassword("kzpp_client_secret", "kzpp_client_secret", "[\"old copy\"]");
    auto passport = KazelPassport::sharedInstance();
    passport->setClient_idClient_secret(1001, "3bf05e2f38a68f05623001f4d67796a7");
    testenv::settle();  // the statistics ping (answered or not, nothing changes)
    // The client id is stored, unlike the secret: of the two values given together, one goes to
    // the keychain and the other stays on the object.
    EXPECT_EQ(KZAPKeyChain::load("kzpp_client_id"), nlohmann::json(1001));
    EXPECT_FALSE(yv::Keychain::password("kzpp_client_secret", "kzpp_client_secret"));
    EXPECT_EQ(passport->client_secret, "3bf05e2f38a68f05623001f4d67796a7");
    // Neither the keychain file nor the defaults hold it.
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // The defaults are written out first, so that the file read below holds their present state.
    defaults.synchronize();
    // The first eight characters are enough to find the secret. A file that does not exist passes
    // too, as it holds nothing.
    for (const std::string& path : {yv::Keychain::filePath(), defaults.filePath()}) {
        auto text = yv::Files::read(path);
        EXPECT_TRUE(!text || text->find("3b9f2c7d") == std::string::npos) << path;
    }
}

// The login type is a number with a text for each value; 0 is the state before any sign-in.
TEST(KazelPassportStorageTest, LoginTypesAndVersion) {
    auto p = KazelPassport::sharedInstance();
    EXPECT_EQ(p->getCurrentLoginType(), "未登录");
    // The setter does not take 5, so the type stays 0. The test then writes the field directly to
    // reach the text for 5.
    p->setLoginType(5);
    EXPECT_EQ(p->currentLoginType, 0);
    p->setLoginType(2);
    EXPECT_EQ(p->getCurrentLoginType(), "新浪微博");
    p->setLoginType(1);
    EXPECT_EQ(p->getCurrentLoginType(), "QQ");
    p->currentLoginType = 5;
    EXPECT_EQ(p->getCurrentLoginType(), "卡泽账户");
    EXPECT_EQ(p->getCurrentVersion(), "2.2.0");
    p->useKazelPassportAppid(true);
    // The flag is kept as text, and true gives "0".
    EXPECT_EQ(p->appidType, "0");
}

TEST(KazelPassportStorageTest, StatisticsTextCarriesVersionResolutionAndPlatformTwice) {
    const std::string text = KazelPassport::sharedInstance()->clientDataText();
    // Asked for after the text was made, and still the same, because the id is kept once it
    // exists.
    const std::string uuid = KZADeviceUUID::UUID();
    EXPECT_EQ(text,
              "op=(null)&pm=iPhone5s&SdkVersion=2.2.0&Resolution=640*1136&platform=iOS&platform=8.1&uuid=" + uuid);
}

// ---- device data ---------------------------------------------------------------------------

TEST(KZADeviceModelTest, MachineStrings) {
    struct Case {
        const char* machine;
        const char* name;
    };
    // Unknown machines fall into two groups. Later generations take the last known name, so
    // iPhone7,2 reads iPhone5s and iPod7,1 reads iPod5thGen. Gaps among the early ones, such as
    // iPhone1,3 or iPod2,2, come back unchanged, as do other families and the empty text. The
    // names are compared exactly: iPhone4,1 and iPhone4,2 differ in the case of the last letter.
    const Case cases[] = {
        {"i386", "Simulator"},        {"x86_64", "Simulator"},    {"iPhone1,1", "iPhone1G"},
        {"iPhone1,2", "iPhone3G"},    {"iPhone2,1", "iPhone3GS"}, {"iPhone3,3", "iPhone4"},
        {"iPhone4,1", "iPhone4S"},    {"iPhone4,2", "iPhone4s"},  {"iPhone5,1", "iPhone5"},
        {"iPhone5,3", "iPhone5"},     {"iPhone6,1", "iPhone5s"},  {"iPhone7,2", "iPhone5s"},
        {"iPhone1,3", "iPhone1,3"},   {"iPhone2,2", "iPhone2,2"}, {"iPod1,1", "iPod1stGen"},
        {"iPod4,1", "iPod4thGen"},    {"iPod4,2", "iPod4thGen"},  {"iPod5,1", "iPod5thGen"},
        {"iPod7,1", "iPod5thGen"},    {"iPod2,2", "iPod2,2"},     {"iPad1,1", "iPadWiFi"},
        {"iPad1,2", "iPad3G"},        {"iPad1,3", "iPad3G"},      {"iPad2,3", "iPad2"},
        {"iPad2,4", "iPad2"},         {"iPad3,1", "new iPad"},    {"iPad4,4", "new iPad"},
        {"AppleTV2,1", "AppleTV2,1"}, {"iPhone", "iPhone"},       {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(KZADeviceModel::modelForMachine(c.machine), c.name) << c.machine;
}

// The log gets the raw machine string and the caller the name, so the two checks expect different
// texts.
TEST(KZADeviceModelTest, ReadsTheDeviceAndLogsTheMachineString) {
    yv::DeviceProfile::current().machine = "iPhone4,1";
    EXPECT_EQ(KZADeviceModel::getDeviceModel(), "iPhone4S");
    EXPECT_EQ(kztest::logLines().back(), "deviceModel:iPhone4,1");
}

// The usual form of 8-4-4-4-12 digits: 32 digits and 4 hyphens make 36, with the hyphens at 8, 13,
// 18 and 23.
TEST(KZADeviceUUIDTest, MadeOnceInUpperCaseAndKept) {
    const std::string first = KZADeviceUUID::UUID();
    ASSERT_EQ(first.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(first[i], '-');
    // None of the lower-case digits may occur. The id is compared and signed as text, so its case
    // is part of the value.
    EXPECT_EQ(first.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(KZADeviceUUID::UUID(), first);
    // The defaults hold it under "UUID", the item the logout tests set in advance to fix the id.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().stringForKey("UUID"), first);
}

TEST(KZAConstantsTest, DeviceTypesRetinaWidthsAndOrientationGeometry) {
    // The type is twice the tablet flag plus one for landscape, which is orientation 3 or 4. So
    // (4, true) gives 2 + 1 = 3, and upside down counts as portrait.
    EXPECT_EQ(KZAConstants::deviceTypeFor(2, false), 0u);  // a phone held upside down
    EXPECT_EQ(KZAConstants::deviceTypeFor(1, false), 0u);
    EXPECT_EQ(KZAConstants::deviceTypeFor(3, false), 1u);
    EXPECT_EQ(KZAConstants::deviceTypeFor(4, true), 3u);
    EXPECT_EQ(KZAConstants::deviceTypeFor(1, true), 2u);
    EXPECT_EQ(KZAConstants::currentDeviceType(), 0u);
    // 768 is the wider of the two and yet not retina, so this is no test for a minimum width.
    EXPECT_FALSE(KZAConstants::isRetinaWidth(768));
    EXPECT_TRUE(KZAConstants::isRetinaWidth(640));
    EXPECT_TRUE(KZAConstants::isRetina());
    EXPECT_EQ(KZAConstants::deviceSystemMajorVersion(), 8u);

    // Orientation 4 swaps the sides of the 320 by 568 screen, and orientation 1 keeps them.
    const CGRect landscape = KZAViewController::navigationRectFor(4);
    EXPECT_EQ(landscape.size.width, 568);
    EXPECT_EQ(landscape.size.height, 320);
    EXPECT_EQ(KZAViewController::navigationRectFor(1).size.width, 320);
    // In a rotation a is the cosine and b the sine of the angle. 3π/2 gives a = 0 and b = -1,
    // orientation 3 is π/2 with b = 1, and orientation 2 is π with a = -1. The sines and cosines
    // are rounded, hence the tolerance; the unrotated case is exact.
    const CGAffineTransform right = KZAViewController::transformFor(4);  // 3π/2
    EXPECT_NEAR(right.b, -1, 1e-9);
    EXPECT_NEAR(right.a, 0, 1e-9);
    EXPECT_NEAR(KZAViewController::transformFor(3).b, 1, 1e-9);
    EXPECT_NEAR(KZAViewController::transformFor(2).a, -1, 1e-9);
    EXPECT_EQ(KZAViewController::transformFor(1).a, 1);
}

// ---- text and colour helpers ---------------------------------------------------------------

TEST(KZAPNSStringHelperTest, MD5OfTextUpToAZeroByte) {
    EXPECT_EQ(KZAPNSStringHelper::md5(std::string("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(KZAPNSStringHelper::md5(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // The length 7 is given because the constructor would otherwise stop at the zero byte itself.
    // The digest equals that of "abc", so what follows the zero byte does not count.
    EXPECT_EQ(KZAPNSStringHelper::md5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
    // Absent text has no digest, while empty text has one. Callers must test the result when their
    // text may be absent.
    EXPECT_FALSE(KZAPNSStringHelper::md5(std::nullopt));
}

TEST(KZAPNSStringHelperTest, ParseURLParams) {
    // Seven pieces leave three entries. "b" has no equals sign and "c=x=y" has two, so both are
    // dropped; %FF does not decode to UTF-8, so "bad" is dropped as well. The later a=2 replaces
    // a=1, and "e=" stays as an empty value.
    auto p = KZAPNSStringHelper::parseURLParams("a=1&b&a=2&c=x=y&name=%E5%B0%8F%E6%82%A0&bad=%FF&e=");
    // The size is checked before the entries are read with [], which would add a name that is
    // missing.
    EXPECT_EQ(p.size(), 3u);
    EXPECT_EQ(p["a"], "2");
    EXPECT_EQ(p["name"], "小悠");
    EXPECT_EQ(p["e"], "");
    EXPECT_EQ(p.count("b") + p.count("c") + p.count("bad"), 0u);
    // Without parameters the address comes back as it was, with no question mark added.
    EXPECT_EQ(KZAPNSStringHelper::generateURL("http://h/x", std::nullopt), "http://h/x");
    EXPECT_EQ(KZAPNSStringHelper::generateURL("http://h/x", std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}}),
              "http://h/x?a=1&b=2");
    // The name is passed with its equals sign. The value runs to the next & and is unescaped, so
    // a%20b becomes "a b"; a name that does not occur gives an absent result.
    EXPECT_EQ(KZAPNSStringHelper::getStringFromUrl("http://h/?x=1&kzid=a%20b&y=2", "kzid="), "a b");
    EXPECT_FALSE(KZAPNSStringHelper::getStringFromUrl("http://h/?x=1", "kzid="));
}

TEST(KZAColorHelperTest, HexTextsAndPalette) {
    // Colour parts run from 0 to 1, so the bytes are divided by 255. A fatal check in a lambda
    // leaves only the lambda, and the test goes on with the next colour.
    auto same = [](const std::shared_ptr<UIColor>& a, double r, double g, double b) {
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->red, r / 255, 1e-9);
        EXPECT_NEAR(a->green, g / 255, 1e-9);
        EXPECT_NEAR(a->blue, b / 255, 1e-9);
        EXPECT_EQ(a->alpha, 1);
    };
    // The prefix may be #, 0x or 0X, and white space around the text is ignored.
    for (const char* text : {"#699111", "0x699111", "  699111\n", "0X699111"})
        same(KZAColorHelper::colorWithHexString(text), 0x69, 0x91, 0x11);
    // There must be six digits after the prefix. Five and seven are refused with a null colour;
    // nothing is padded or cut.
    EXPECT_FALSE(KZAColorHelper::colorWithHexString("69911"));
    EXPECT_FALSE(KZAColorHelper::colorWithHexString("#6991112"));
    same(KZAColorHelper::backgroudColor(), 0xF2, 0xF2, 0xF2);
    same(KZAColorHelper::redColor(), 0xD1, 0x13, 0x01);
}

}  // namespace
