// The credential exchange and the user fetch of the login screen: the fields per login type, the
// checks of both answers as tables, what the screen does with each answer and with transport
// failures, and the notifications of a completed login in each way the screen is shown.
#include <gtest/gtest.h>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

using namespace logintest;
using Screen_ = YVCredentialExchangeViewController;

namespace {
// Joins the fields in their own order, so the tables below check both which fields are there and
// how they are ordered.
std::string fieldsText(const TMParams& p) {
    std::string s;
    for (const auto& [k, v] : p) s += (s.empty() ? "" : "&") + k + "=" + v;
    return s;
}

// Each argument takes away one part of a good answer. Without a status there is no result object
// at all, which is a different case from a status other than 0, and a ticket without a secret
// still has its uid. The base type is returned because that is what the checks accept.
std::shared_ptr<TMSerializable> exchangeAnswer(std::optional<int64_t> status, std::optional<std::string> message,
                                               bool ticket, bool withSecret = true) {
    auto a = std::make_shared<YVExchangeTicketContainerObject>();
    if (status) {
        a->result = std::make_shared<YVStatusObject>();
        a->result->status = *status;
        a->result->message = message;
    }
    if (ticket) {
        a->ticket = std::make_shared<YVExchangeTicketObject>();
        if (withSecret) a->ticket->secret = "secret";
        a->ticket->uid = "10001";
    }
    return a;
}

// The same scheme for the answer to the user fetch: no status means no result object, and the user
// is present or missing independently of that.
std::shared_ptr<TMSerializable> userAnswer(std::optional<int64_t> status, std::optional<std::string> message,
                                           bool withUser) {
    auto a = std::make_shared<YVUserContainerObject>();
    if (status) {
        a->result = std::make_shared<YVStatusObject>();
        a->result->status = *status;
        a->result->message = message;
    }
    if (withUser) a->user = user("10001");
    return a;
}

// Wraps `rest` behind the result. The message goes in as it is, so it must not contain characters
// that mean something in XML; an empty one still produces a message element.
std::string resultXML(int64_t status, const std::string& message, const std::string& rest) {
    return "<yovena><result><status>" + std::to_string(status) + "</status><message>" + message +
           "</message></result>" + rest + "</yovena>";
}

// The secret and uid here come back as the y_key and y_uid cookies of the user fetch, and the uid
// is the id of kUser.
const std::string kTicket =
    "<ticket><secret>fresh-ticket</secret><uid>10001</uid><encodedUid>yv70010</encodedUid></ticket>";
const std::string kUser = "<user id=\"10001\"><nickname>小悠同学</nickname></user>";

// A presented login screen in front of a key window, talking to a scripted server.
struct Presented {
    // Declared first, so it is destroyed last and outlives the screen that talks to it.
    testenv::TestServer server;
    Screen screen;
    std::shared_ptr<Recorder> recorder = Recorder::start();
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVQQLoginViewController> login;

    // The address and the account-id hook are set before the screen is presented, and the recorder
    // member is already running by then. Moving the clock on by a second lets the presentation
    // finish before a test acts on the screen.
    Presented() {
        yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(server.port());
        YVLoginHooks::shared().kazelID = [] { return std::optional<std::string>("kz_demo_10001"); };
        nav = YVQQLoginViewController::presentFrom(screen.root);
        advance(1);
        login = std::dynamic_pointer_cast<YVQQLoginViewController>(nav->viewControllers().front());
    }
    // This body runs before the members are destroyed, so pending requests are cancelled and their
    // callbacks drained while server and screen still exist.
    ~Presented() {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
    }
    // A maker-account sign-in has succeeded: the screen exchanges its account id.
    void kazelSignedIn() {
        // Posting the notification takes the place of the maker's sign-in, and the id then comes
        // from the kazelID hook set in the constructor.
        NSNotificationCenter::defaultCenter().postNotificationName(
            YVLoginManager::kazelLoginServiceDidSuccessNotification);
    }
    // `requests` is the total since this server started, not since the last step. The count alone
    // is not enough, since a request is counted before its answer has been handled. The loading
    // flags alone are not enough either: between the exchange's answer and the start of the user
    // fetch neither may be loading.
    bool settled(size_t requests) {
        return waitFor([&] {
            return server.requestCount() >= requests &&
                   !(login->exchangeTicketSubmiter && login->exchangeTicketSubmiter->isLoading()) &&
                   !(login->provider && login->provider->isLoading());
        });
    }
    bool stillShown() const { return screen.root->presentedViewController() == nav; }
};
}  // namespace

TEST(Exchange, FieldsPerLoginTypeEndAtTheFirstMissingValue) {
    // The fields stop at the first missing value and do not skip over it: without the QQ number
    // the SKEY is left out too, although it was given, and only type=qq remains.
    struct Case {
        const char* name;
        TMParams fields;
        std::string expected;
    } cases[] = {
        {"qq", Screen_::qqExchangeFields("100001", "@abcdefghi"), "type=qq&uin=100001&skey=@abcdefghi"},
        {"qq without SKEY", Screen_::qqExchangeFields("100001", std::nullopt), "type=qq&uin=100001"},
        {"qq without number", Screen_::qqExchangeFields(std::nullopt, "@abcdefghi"), "type=qq"},
        {"weixin", Screen_::weixinExchangeFields("wx-refresh-demo-10001"),
         "type=weixin&refresh_token=wx-refresh-demo-10001"},
        {"weixin without token", Screen_::weixinExchangeFields(std::nullopt), "type=weixin"},
        {"kazel", Screen_::kazelExchangeFields("kz_demo_10001"), "type=kazel&kzid=kz_demo_10001"},
        {"kazel without id", Screen_::kazelExchangeFields(std::nullopt), "type=kazel"},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldsText(c.fields), c.expected) << c.name;
}

TEST(Exchange, AnswerMustBeStatusZeroWithATicket) {
    // An empty failure means the answer is accepted. A ticket does not rescue a status other than
    // 0, an empty message counts as no message and gives the general text, and status 0 needs a
    // ticket that has its secret.
    struct Case {
        const char* name;
        std::shared_ptr<TMSerializable> answer;
        std::optional<std::string> failure;
    } cases[] = {
        {"no answer", nullptr, "服务器数据不可用"},
        {"no result", exchangeAnswer(std::nullopt, std::nullopt, true), "服务器数据不可用"},
        {"refused with message", exchangeAnswer(3, "登录失败，账号信息无效", true), "登录失败，账号信息无效"},
        {"refused without message", exchangeAnswer(3, std::nullopt, false), "服务器数据不可用"},
        {"refused with empty message", exchangeAnswer(7, "", false), "服务器数据不可用"},
        {"status 0 without ticket", exchangeAnswer(0, std::nullopt, false), "服务器数据不可用"},
        {"status 0, ticket without secret", exchangeAnswer(0, std::nullopt, true, false), "服务器数据不可用"},
        {"status 0 with ticket", exchangeAnswer(0, std::nullopt, true), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Screen_::exchangeFailureMessage(c.answer), c.failure) << c.name;
}

TEST(Exchange, UserAnswerTable) {
    // Two texts differ from the exchange's: a status without a message gives 服务器数据错误, and status 0
    // without a user has a text of its own. A user without a result is still refused.
    struct Case {
        const char* name;
        std::shared_ptr<TMSerializable> answer;
        std::optional<std::string> failure;
    } cases[] = {
        {"no answer", nullptr, "服务器数据不可用"},
        {"no result", userAnswer(std::nullopt, std::nullopt, true), "服务器数据不可用"},
        {"status with message", userAnswer(102, "登录已失效，请重新登录", false), "登录已失效，请重新登录"},
        {"status without message", userAnswer(101, std::nullopt, false), "服务器数据错误"},
        {"no user", userAnswer(0, std::nullopt, false), "数据错误，请稍候重试."},
        {"success", userAnswer(0, std::nullopt, true), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Screen_::userFailureMessage(c.answer), c.failure) << c.name;
}

TEST(Exchange, ARefusedOrEmptyExchangeBuildsNoCookieAndShowsWhy) {
    struct Case {
        const char* name;
        std::string body;
        std::string alert;
    } cases[] = {
        {"refused", resultXML(3, "登录失败，账号信息无效", ""), "登录失败，请重试|登录失败，账号信息无效"},
        {"refused without message", resultXML(3, "", ""), "登录失败，请重试|服务器数据不可用"},
        {"no ticket", resultXML(0, "", ""), "登录失败，请重试|服务器数据不可用"},
        {"not an answer", "<html>oops</html>", "登录失败，请重试|服务器数据不可用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Presented t;
        // QQ credentials are planted although the sign-in below uses the maker's account. They are
        // there so that the checks at the end can show a refused exchange clearing them.
        manager()->qqNumber = "100001";
        yv::Keychain::setPassword(YVLoginManager::kKeychainService, YVLoginManager::kQQSKEYAccount, "@abcdefghi");
        t.server.on("/front/login", testenv::TestServer::Reply::text(c.body));
        t.kazelSignedIn();
        // One request only: a refused exchange must not go on to the user fetch.
        ASSERT_TRUE(t.settled(1));
        EXPECT_EQ(t.server.requestCountTo("/front/user"), 0u);
        // alertText() gives title and message joined by a bar, so one comparison covers both.
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_FALSE(YVCookieManager::share()->cookieAvailible());
        EXPECT_FALSE(manager()->uin);
        EXPECT_FALSE(manager()->qqSKEY()) << "the outside credential is cleared";
        EXPECT_FALSE(manager()->qqNumber);
        EXPECT_TRUE(t.stillShown());
        // The alert is taken away so that the next row reads its own and not this one.
        dismissAlert();
    }
}

TEST(Exchange, EachUserAnswerIsShownOrSignsTheUserIn) {
    struct Case {
        const char* name;
        std::string body;
        std::string alert;
    } cases[] = {
        {"status with message", resultXML(102, "登录已失效，请重新登录", ""),
         "登录失败，请重试|登录已失效，请重新登录"},
        {"status without message", resultXML(5, "", ""), "登录失败，请重试|服务器数据错误"},
        {"no user", resultXML(0, "", ""), "登录失败，请重试|数据错误，请稍候重试."},
        {"no result", "<yovena>" + kUser + "</yovena>", "登录失败，请重试|服务器数据不可用"},
        {"success", resultXML(0, "", kUser), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Presented t;
        t.server.on("/front/login", testenv::TestServer::Reply::text(resultXML(0, "", kTicket)));
        t.server.on("/front/user", testenv::TestServer::Reply::text(c.body));
        t.kazelSignedIn();
        // Two requests, since the exchange succeeds in each row and only the user fetch varies.
        ASSERT_TRUE(t.settled(2));
        advance(1);  // a dismissal
        const auto exchange = t.server.requestsTo("/front/login");
        ASSERT_EQ(exchange.size(), 1u);
        ASSERT_EQ(exchange[0].parts.size(), 2u);
        // The form sends kzid before type, although kazelExchangeFields lists type first. The
        // order of the parts is therefore not the order of the fields.
        EXPECT_EQ(exchange[0].parts[0].name + "=" + exchange[0].parts[0].data, "kzid=kz_demo_10001");
        EXPECT_EQ(exchange[0].parts[1].name + "=" + exchange[0].parts[1].data, "type=kazel");
        const auto fetch = t.server.requestsTo("/front/user");
        ASSERT_EQ(fetch.size(), 1u);
        EXPECT_EQ(fetch[0].cookie("y_uid"), "10001") << "the session of the exchange goes with the fetch";
        EXPECT_EQ(fetch[0].cookie("y_key"), "fresh-ticket");
        EXPECT_EQ(alertText(), c.alert);
        // The alert column also decides which outcome is expected: only the row without an alert
        // signs the user in and closes the screen.
        const bool success = c.alert.empty();
        EXPECT_EQ(manager()->userObject != nullptr, success);
        // The screen stays after a failed fetch so the user can try again from it.
        EXPECT_EQ(t.stillShown(), !success);
        // A failed fetch keeps the session the exchange gave.
        EXPECT_EQ(manager()->ticket, "fresh-ticket");
        // The order matters as well as the names: a presented login posts "loginInfo" and the
        // refresh before "login". A failed fetch posts none of them, even though the exchange has
        // already given a session.
        if (success)
            EXPECT_EQ(t.recorder->loginNames(),
                      (std::vector<std::string>{"loginInfo", "loginRefreshInfoForMyInfo", "login"}));
        else
            EXPECT_TRUE(t.recorder->loginNames().empty());
        if (!success) dismissAlert();
    }
}

TEST(Exchange, TransportFailuresAreShownAndTheScreenStaysUsable) {
    Presented t;
    // The connection is closed instead of answered. Such a failure is told by a toast and not by
    // the alert used for answers that were received and turned down.
    t.server.on("/front/login", testenv::TestServer::Reply::closing());
    t.kazelSignedIn();
    ASSERT_TRUE(t.settled(1));
    EXPECT_NE(toast(), "");
    EXPECT_EQ(alertText(), "");
    EXPECT_TRUE(t.stillShown());
    // Time is run off between the attempts so that an old toast does not pass for the one expected
    // next.
    advance(10);

    // Again, now the exchange goes through and the fetch fails.
    t.server.on("/front/login", testenv::TestServer::Reply::text(resultXML(0, "", kTicket)));
    t.server.on("/front/user", testenv::TestServer::Reply::closing());
    t.kazelSignedIn();
    // Three in all: the failed exchange, then the second attempt's exchange and its failed fetch.
    ASSERT_TRUE(t.settled(3));
    EXPECT_NE(toast(), "");
    EXPECT_TRUE(t.stillShown());
    EXPECT_FALSE(manager()->userObject);

    // And the third time the user arrives.
    advance(10);
    t.server.on("/front/user", testenv::TestServer::Reply::text(resultXML(0, "", kUser)));
    t.kazelSignedIn();
    // Five in all. The third attempt starts with an exchange again and does not go on from the
    // ticket the second one obtained.
    ASSERT_TRUE(t.settled(5));
    advance(1);
    EXPECT_TRUE(manager()->userObject);
    EXPECT_FALSE(t.stillShown());
}
