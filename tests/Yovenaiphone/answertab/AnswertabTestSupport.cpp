/*
 * Puts the application's shared state into a known condition around each test and supplies what
 * the answer tab's suites feed it. The fixture's constructor resets the singletons and points the
 * API at its own loopback server; its destructor stops the network and clears the login and the
 * forced reachability. In between, tests change the login and the network through the free
 * functions, build reply documents by wrapping element strings in answerXML, and collect
 * notifications with PostLog.
 */
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/KeyWindow.h"

namespace answertabtest {

// The server is a member, so it already exists when the body asks for its address. That address
// goes into the configuration before YVServerURL and the request layer are set up.
AnswertabTest::AnswertabTest() {
    UIApplication::resetForTesting();
    TMMessageCenter::resetForTesting();
    YVLoadingCoverManager::resetForTesting();
    YVUserInfoManager::resetForTesting();
    YVRegisterAllModels();
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVServerURL::resetToProduction();
    YVSetupRequestLayer();
    setOnline(true);
    // Paths a test does not script get a well-formed answer with status 0 and no content, instead
    // of a failure.
    server.setDefaultReply(testenv::TestServer::Reply::text(answerXML("")));
    window = testenv::keyWindow(0, UIColor::whiteColor());
}

// Runs after a derived fixture's members are gone but while the server still lives. Operations are
// cancelled first, then the run loop gets a turn to deliver what is left, and only then is the
// shared state reset.
AnswertabTest::~AnswertabTest() {
    yv::HTTPClient::cancelAllOperations();
    settle();
    Reachability::clearForcedStatus();
    // The constructor does not reset the login, so this is what keeps a user signed in by one test
    // out of the next.
    YVLoginManager::sharedLoginManager()->resetForTesting();
    TMMessageCenter::resetForTesting();
}

// The user's dataID and the login's uin are set to the same id, so code reading either one sees
// the same user.
void signIn(int64_t loginType, std::vector<std::string> keywords,
            std::vector<std::pair<std::string, std::string>> mostAnswered) {
    auto login = YVLoginManager::sharedLoginManager();
    auto user = std::make_shared<YVUserObject>();
    user->dataID = "1001";
    user->nickname = "小悠";
    user->keyword = std::move(keywords);
    for (auto& [name, id] : mostAnswered) {
        auto m = std::make_shared<YVMostAnsweredCategory>();
        m->name = name;
        m->dataID = id;
        user->mostAnsweredCategory.push_back(m);
    }
    login->userObject = user;
    login->uin = "1001";
    login->loginType = loginType;
}

void signOut() {
    auto login = YVLoginManager::sharedLoginManager();
    // The user, the uin and the login type are three separate fields of a shared manager; all must
    // change together or the state is half signed in.
    login->userObject = nullptr;
    login->uin.reset();
    login->loginType = 4;
}

void setOnline(bool online) {
    // The forced status stays in place until it is set again or the fixture's destructor clears
    // it.
    Reachability::setForcedStatus(online ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable);
}

// Both strings are pasted in without escaping, so they must already be valid XML. The message
// element is left out altogether when the message is empty.
std::string answerXML(const std::string& inner, int status, const std::string& message) {
    std::string result = "<result><status>" + std::to_string(status) + "</status>";
    if (!message.empty()) result += "<message>" + message + "</message>";
    result += "</result>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena>" + result + inner + "</yovena>";
}

// questionsXML(3, 2) gives ids q3 and q4 with titles 问题3 and 问题4. A count of zero gives an empty
// string. The result is a fragment that still needs answerXML around it.
std::string questionsXML(int first, int count, const std::string& prefix) {
    std::string xml;
    for (int i = first; i < first + count; ++i)
        xml += "<question id=\"" + prefix + std::to_string(i) + "\"><time>2026-12-14 08:00:00</time>" +
               "<numOfAnswers>2</numOfAnswers><anonymous>false</anonymous>" +
               "<user id=\"2002\"><nickname>答主</nickname></user><title>问题" + std::to_string(i) +
               "</title></question>";
    return xml;
}

std::string categoriesXML() {
    return "<category1 id=\"101\"><name>数码</name>"
           "<category2 id=\"10101\"><name>手机</name><realName>手机</realName></category2>"
           "<category2 id=\"10102\"><name>电脑</name><realName>电脑</realName></category2></category1>"
           "<category1 id=\"102\"><name>生活</name>"
           "<category2 id=\"10201\"><name>美食</name><realName>美食</realName></category2></category1>";
}

std::shared_ptr<PostLog> PostLog::start() {
    auto log = std::make_shared<PostLog>();
    // The blocks capture a raw pointer so that they do not become owners of the log themselves.
    auto* raw = log.get();
    auto& center = NSNotificationCenter::defaultCenter();
    // The user information is dereferenced unchecked: a "refreshDadaData" post must carry some.
    center.addObserver(log, "refreshDadaData", [raw](const NSNotification& n) { raw->choices.push_back(*n.userInfo); });
    center.addObserver(log, "logout", [raw](const NSNotification&) { ++raw->logouts; });
    return log;
}

}  // namespace answertabtest
