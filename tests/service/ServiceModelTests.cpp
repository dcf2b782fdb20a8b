// Every answer of the demo service read into its answer class by the application's own XML
// reader: no element is skipped as unmapped, and the result record says success.
#include <gtest/gtest.h>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "service/src/DemoService.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The result record of an answer object, through its declared "result" property.
std::shared_ptr<YVStatusObject> resultOf(const TMSerializable& answer) {
    for (auto& d : answer.tmClassInfo().declarations()) {
        if (d.propertyName != "result" || !d.accessor.get) continue;
        TMValue v = d.accessor.get(answer);
        if (auto p = std::get_if<std::shared_ptr<TMSerializable>>(&v))
            return std::dynamic_pointer_cast<YVStatusObject>(*p);
    }
    return nullptr;
}

struct Read {
    std::optional<NSError> error;
    std::vector<std::string> skipped;
    std::shared_ptr<YVStatusObject> result;
};

// Reads like a GET provider (dates "yyyy-MM-dd HH:mm:ss") or, with `formPost`, like the form
// submitter (the reader's default date format).
Read readAs(const std::string& body, const std::string& cls, bool formPost = false) {
    Read r;
    const TMClassInfo* info = TMClassRegistry::classNamed(cls);
    if (!info) {
        r.skipped.push_back("no class " + cls);
        return r;
    }
    auto serializer = TMXMLSerializer::createWithRootObjectClass(*info);
    if (!serializer) {
        r.skipped.push_back("no serializer for " + cls);
        return r;
    }
    if (!formPost) serializer->setTmDateFormatter(std::make_shared<yv::DateFormatter>("yyyy-MM-dd HH:mm:ss"));
    auto object = info->create();
    r.error = serializer->deserializeIntoObject(body, *object);
    r.skipped = serializer->skippedElements();
    r.result = resultOf(*object);
    return r;
}

TEST(ServiceAnswersInModels, EveryAnswerReadsIntoItsAnswerClassWithoutSkippedElements) {
    YVRegisterAllModels();
    // The check itself notices an element that names no property.
    EXPECT_EQ(readAs("<r><result><status>0</status></result><bogus>1</bogus></r>", "YVStatusContainerObject").skipped,
              std::vector<std::string>{"bogus"});
    DemoService service(testenv::sandbox() + "/demo");
    int port = service.start();
    ASSERT_GT(port, 0);
    svctest::Client me(port), guest(port);
    svctest::Answer login = me.signIn({{"type", "kazel"}, {"kzid", "kz_demo_10001"}});
    Read ticket = readAs(login.body, "YVExchangeTicketContainerObject", true);
    EXPECT_FALSE(ticket.error);
    EXPECT_TRUE(ticket.skipped.empty());
    ASSERT_TRUE(ticket.result);
    EXPECT_EQ(ticket.result->status, 0);

    const auto ids = svctest::discoverIds(me, guest);
    ASSERT_TRUE(ids.complete());
    for (auto& c : svctest::catalogueReads(ids)) {
        svctest::Answer a = (c.signedIn ? me : guest).get(c.uri, c.params);
        const std::string what = c.uri + (c.params.empty() ? "" : " " + c.params.front().second);
        Read r = readAs(a.body, c.cls);
        EXPECT_FALSE(r.error) << what << ": " << (r.error ? r.error->localizedDescription : "");
        for (auto& s : r.skipped) ADD_FAILURE() << what << ": skipped element " << s;
        ASSERT_TRUE(r.result) << what;
        EXPECT_EQ(r.result->status, 0) << what << " " << r.result->message.value_or("");
    }
    // Form posts answer the status record alone.
    Read posted = readAs(me.post("setuser", {{"gender", "female"}}).body, "YVStatusContainerObject", true);
    EXPECT_TRUE(posted.skipped.empty());
    ASSERT_TRUE(posted.result);
    EXPECT_EQ(posted.result->status, 0);
}

// The version check names the application's own release, so nothing offers an update, unless the
// service is told to offer one (the tour shows the alert); the download page names the same.
TEST(ServiceAnswersInModels, TheUpdateCheckNamesANewerReleaseOnlyWhenOffered) {
    for (const bool offer : {false, true}) {
        SCOPED_TRACE(offer ? "offering an update" : "not offering");
        DemoServiceOptions options;
        options.dataDir = testenv::sandbox() + (offer ? "/demo-offer" : "/demo");
        options.offerUpdate = offer;
        DemoService service(options);
        int port = service.start();
        ASSERT_GT(port, 0);
        svctest::Client guest(port);
        svctest::Answer a = guest.get("checkupdate", {{"devtype", "apple"}});
        ASSERT_TRUE(a.root);
        const std::string version = a.root->at("appInfo/version");
        EXPECT_EQ(YVUpdateManager::sharedManager()->updateAvailable(version), offer) << version;
        if (!offer) {
            EXPECT_EQ(version, yv::BundleInfo().shortVersion);
        }
        EXPECT_NE(a.root->at("appInfo/description").find(version), std::string::npos);
        EXPECT_NE(guest.get("view/download", {}).body.find("悠维 " + version), std::string::npos);
    }
}

// A fresh copy of the data (the tour's) offers an update when asked with "offerUpdate=1", though
// the service was started without the offer: the offer reaches the copy alone, neither the service
// nor a copy made without asking. A service started with the offer gives copies that offer it.
TEST(ServiceAnswersInModels, AFreshCopyOffersTheUpdateWhenAskedAndTheServiceStaysAsStarted) {
    auto offers = [](int port) {
        svctest::Client guest(port);
        svctest::Answer a = guest.get("checkupdate", {{"devtype", "apple"}});
        EXPECT_TRUE(a.root) << a.body;
        return a.root && YVUpdateManager::sharedManager()->updateAvailable(a.root->at("appInfo/version"));
    };
    auto copyOf = [](int port, const std::string& path) {
        svctest::Answer a = svctest::Client(port).raw("POST", path, "", "text/plain");
        EXPECT_EQ(a.http, 200) << a.body;
        const std::string prefix = "http://127.0.0.1:";
        return a.body.rfind(prefix, 0) == 0 ? std::stoi(a.body.substr(prefix.size())) : 0;
    };
    const struct {
        bool serviceOffers;
        const char* path;
        bool copyOffers;
    } cases[] = {
        {false, "/demo/fresh-copy?offerUpdate=1", true},
        {false, "/demo/fresh-copy", false},
        {false, "/demo/fresh-copy?offerUpdate=0", false},
        {true, "/demo/fresh-copy", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.serviceOffers ? "offering service, " : "service as started, ") + c.path);
        DemoServiceOptions options;
        options.dataDir = testenv::sandbox() + "/demo-" + std::to_string(++n);
        options.offerUpdate = c.serviceOffers;
        DemoService service(options);
        const int port = service.start();
        ASSERT_GT(port, 0);
        const int copy = copyOf(port, c.path);
        ASSERT_GT(copy, 0);
        EXPECT_EQ(offers(copy), c.copyOffers);
        EXPECT_EQ(offers(port), c.serviceOffers);
    }
}

}  // namespace
