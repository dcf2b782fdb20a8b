/*
 * Runs one request of the data layer to its end and gathers the answer, its result record, any
 * error and the raw bytes into an Outcome. A Listener is attached as delegate before the request
 * starts, and testenv::settle then waits until it has been told of success or failure. Afterwards
 * the same bytes are deserialized a second time, which fills `skipped` and `rereadError`. SetUp
 * has to come first, since it starts the service and sets the server address from its port. The
 * signed-in state lives in shared singletons, so SetUp and TearDown both clear it.
 */
#include "tests/e2e/EndToEndSupport.h"

#include <string>
#include <thread>
#include <vector>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace e2e {
namespace {

// The result record of an answer, through its declared "result" property.
std::shared_ptr<YVStatusObject> resultOf(const std::shared_ptr<TMSerializable>& answer) {
    // Null here leaves Outcome::result null, and status() then gives -1, so a test that expects
    // status 0 also fails when the record is absent.
    if (!answer) return nullptr;
    for (auto& d : answer->tmClassInfo().declarations()) {
        if (d.propertyName != "result" || !d.accessor.get) continue;
        TMValue v = d.accessor.get(*answer);
        // A "result" property holding another kind of value leaves `p` null and the search goes
        // on; an object of another class ends it with null from the cast.
        if (auto p = std::get_if<std::shared_ptr<TMSerializable>>(&v))
            return std::dynamic_pointer_cast<YVStatusObject>(*p);
    }
    return nullptr;
}

// Reads the bytes again into a fresh object of the class, noting skipped elements.
void reread(Outcome& out, const std::vector<uint8_t>& bytes, const TMClassInfo* cls,
            const std::shared_ptr<yv::DateFormatter>& dates) {
    // The body is stored before the early returns below, so describe() can print the bytes even
    // when there is no class or reader for them.
    out.body.assign(bytes.begin(), bytes.end());
    if (!cls) {
        // Recorded as a skipped element, so a test that requires `skipped` to be empty fails with
        // this text as the reason.
        out.skipped.push_back("(no answer class)");
        return;
    }
    auto serializer = TMXMLSerializer::createWithRootObjectClass(*cls);
    if (!serializer) {
        out.skipped.push_back("(no reader for " + cls->name + ")");
        return;
    }
    if (dates) serializer->setTmDateFormatter(dates);
    auto object = cls->create();
    // The reader's warnings (a value without a setter, an attribute on an object property, mixed
    // text) are disagreements too: this thread's only, as the transfer loop may be reading
    // another answer meanwhile.
    std::vector<std::string> warnings;
    TMLog::setObserver(
        [&warnings, reader = std::this_thread::get_id()](const std::string& level, const std::string& message) {
            if (std::this_thread::get_id() == reader) warnings.push_back(level + " " + message);
        });
    out.rereadError = serializer->deserializeIntoObject(out.body, *object);
    // The observer holds a reference to the local `warnings`, so it has to be removed before this
    // function returns.
    TMLog::setObserver(nullptr);
    out.skipped = serializer->skippedElements();
    for (auto& w : warnings) out.skipped.push_back("(reader: " + w + ")");
}

// One listener serves both delegate interfaces, so load and submit share the same handling.
// `finished` is set last, after the fields it announces, because the wait ends on it. After a
// failure `answer` and `result` stay null and status() is -1.
struct Listener : TMDataProviderDelegate, TMFormDataSubmiterDelegate {
    Outcome out;
    void modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>& r) override { done(r); }
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError& e) override { fail(e); }
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter*, const std::shared_ptr<TMSerializable>& r) override {
        done(r);
    }
    void submitterDidFinishLoadWithError(TMFormDataSubmiter*, const NSError& e) override { fail(e); }

private:
    void done(const std::shared_ptr<TMSerializable>& r) {
        out.answer = r;
        out.result = resultOf(r);
        out.finished = true;
    }
    void fail(const NSError& e) {
        out.error = e;
        out.finished = true;
    }
};
}  // namespace

std::string Outcome::describe() const {
    std::string s = "status " + std::to_string(status()) + " " + message();
    if (error) s += " error: " + error->localizedDescription;
    for (auto& e : skipped) s += " skipped <" + e + ">";
    // The cut at 600 keeps a long answer from flooding the test log.
    if (!body.empty()) s += "\n" + body.substr(0, 600);
    return s;
}

std::shared_ptr<KeptSubmitter> formPost(const std::string& URI, const TMParams& fields,
                                        const TMClassInfo* answerClass) {
    // Built as a KeptSubmitter because the one-argument submit needs keptBytes() for the second
    // reading.
    auto s = std::make_shared<KeptSubmitter>(URI, std::nullopt, std::vector<std::string>{},
                                             answerClass ? answerClass : &YVStatusContainerObject::classInfo());
    s->setParams(fields);
    return s;
}

void ServiceTest::SetUp() {
    YVRegisterAllModels();
    service = std::make_unique<DemoService>(testenv::sandbox() + "/demo-service");
    port = service->start();
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // `service` before stopping it.
    ASSERT_GT(port, 0);
    // The port is known only once the service has started, and the address is stored before the
    // URL and request setup below run.
    yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(port);
    YVServerURL::resetToProduction();
    YVSetupRequestLayer();
    TMHTTPRequestOperationManager::setGETTimeoutInterval(TMHTTPRequestOperationManager::kDefaultGETTimeoutInterval);
    // Login and cookies are process-wide, so a session left by an earlier test would make a guest
    // request look signed in.
    YVLoginManager::sharedLoginManager()->resetForTesting();
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
}

void ServiceTest::TearDown() {
    // Requests are cancelled and the loop settled before the shared state is cleared, so that a
    // late callback does not act on the next test's state. The service stops last.
    yv::HTTPClient::cancelAllOperations();
    testenv::settle();
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
    YVLoginManager::sharedLoginManager()->resetForTesting();
    YVServerURL::resetToProduction();
    if (service) service->stop();
    service.reset();
}

Outcome ServiceTest::load(const std::shared_ptr<TMDataProvider>& provider) {
    if (!provider) {
        ADD_FAILURE() << "no provider";
        return {};
    }
    auto listener = std::make_shared<Listener>();
    // The delegate goes in before startRefresh, so even an outcome reported at once is not missed.
    provider->setDelegate(listener);
    provider->startRefresh();
    // EXPECT rather than ASSERT, as ASSERT can only be used in a function returning void. If the
    // wait fails, the Outcome returned still has `finished` false.
    EXPECT_TRUE(testenv::settle(0, [&] { return listener->out.finished; })) << provider->fullURL();
    Outcome out = listener->out;
    reread(out, provider->data(), provider->dataObjectClass(), provider->dateFormatter());
    return out;
}

// `bytes` is a function, not a vector, because the answer's bytes do not exist until the request
// has finished; it is called only after the wait.
Outcome ServiceTest::submit(const std::shared_ptr<TMFormDataSubmiter>& submitter,
                            const std::function<std::vector<uint8_t>()>& bytes) {
    auto listener = std::make_shared<Listener>();
    submitter->setDelegate(listener);
    submitter->startRefresh();
    EXPECT_TRUE(testenv::settle(0, [&] { return listener->out.finished; })) << submitter->URI();
    Outcome out = listener->out;
    reread(out, bytes(), submitter->dataObjectClass(), submitter->dateFormatter());
    return out;
}

// Failures are reported without stopping the caller: with no ticket the result is an empty string
// and the login manager is left as it was. A second call within a test replaces the previous
// user's uin and ticket.
std::string ServiceTest::signIn(const std::string& kazelID) {
    auto exchange =
        formPost("login", {{"type", "kazel"}, {"kzid", kazelID}}, &YVExchangeTicketContainerObject::classInfo());
    Outcome out = submit(exchange);
    EXPECT_EQ(out.status(), 0) << out.describe();
    EXPECT_TRUE(out.skipped.empty()) << out.describe();
    auto answer = std::dynamic_pointer_cast<YVExchangeTicketContainerObject>(out.answer);
    if (!answer || !answer->ticket) {
        ADD_FAILURE() << "the exchange gave no ticket: " << out.describe();
        return "";
    }
    auto login = YVLoginManager::sharedLoginManager();
    // buildCookie takes no arguments, so the shared login manager must hold the uin and ticket
    // before it is called.
    login->uin = answer->ticket->uid;
    login->ticket = answer->ticket->secret;
    YVCookieManager::share()->buildCookie();
    EXPECT_TRUE(YVCookieManager::share()->cookieAvailible());
    return answer->ticket->uid.value_or("");
}

}  // namespace e2e
