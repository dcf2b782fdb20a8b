/*
 * Puts the process-wide state that a user centre test relies on into a known condition, and builds
 * the records and replies it feeds in. The fixture resets the shared singletons, registers the
 * models and opens a window on construction; its destructor drains the network before it resets
 * login and hooks. A test that needs requests calls useServer before it sends any, and signIn
 * writes straight to the shared login manager, which the destructor resets. The record builders
 * return new objects on each call, while messageBoxXML produces the same kind of data as text, to
 * go through the real parsing.
 */
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

namespace usertest {

UserCentreTest::UserCentreTest() {
    UIApplication::resetForTesting();
    TMMessageCenter::resetForTesting();
    YVLoadingCoverManager::resetForTesting();
    YVLoginHooks::resetForTesting();
    YVRegisterAllModels();
    // Made after the resets, so the window is created in the fresh application state and not in
    // what an earlier test left.
    window = testenv::keyWindow(0, UIColor::whiteColor());
}

UserCentreTest::~UserCentreTest() {
    // Order matters: pending requests are cancelled and their remaining callbacks run out first. A
    // late callback could otherwise touch the login state after it was reset and leak into the
    // next test.
    yv::HTTPClient::cancelAllOperations();
    testenv::settle();
    Reachability::clearForcedStatus();
    YVLoginManager::sharedLoginManager()->resetForTesting();
    YVLoginHooks::resetForTesting();
}

void UserCentreTest::useServer(testenv::TestServer& server) {
    // The address goes into the shared configuration before the URL and request setup below run,
    // so both see the test server.
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVServerURL::resetToProduction();
    YVSetupRequestLayer();
    Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
}

void signIn(const std::optional<std::string>& id) {
    auto login = YVLoginManager::sharedLoginManager();
    // An absent id clears both the user and the uin, so no half signed-in state remains; loginType
    // keeps its last value.
    if (!id) {
        login->userObject = nullptr;
        login->uin.reset();
        return;
    }
    auto me = std::make_shared<YVUserObject>();
    me->dataID = id;
    me->name = "小悠";
    login->userObject = me;
    login->uin = id;
    login->loginType = 2;
}

std::shared_ptr<YVUserCenterUserObject> user(const std::string& id, const std::string& nickname,
                                             const std::string& photo) {
    auto u = std::make_shared<YVUserCenterUserObject>();
    u->dataID = id;
    u->nickname = nickname;
    // An empty string means no photo: the field keeps its initial value instead of holding an
    // empty address.
    if (!photo.empty()) u->photo = photo;
    return u;
}

std::shared_ptr<YVUserCenterQuestionObject> question(const std::string& id, std::optional<std::string> title,
                                                     std::optional<std::string> content,
                                                     std::shared_ptr<YVUserCenterUserObject> author, bool anonymous) {
    auto q = std::make_shared<YVUserCenterQuestionObject>();
    q->dataID = id;
    q->title = std::move(title);
    q->content = std::move(content);
    q->user = std::move(author);
    q->anonymous = anonymous;
    return q;
}

std::shared_ptr<YVUserCenterAnswerObject> answer(const std::string& id, std::optional<std::string> content,
                                                 std::shared_ptr<YVUserCenterUserObject> author, bool anonymous) {
    auto a = std::make_shared<YVUserCenterAnswerObject>();
    a->dataID = id;
    a->content = std::move(content);
    a->user = std::move(author);
    a->anonymous = anonymous;
    return a;
}

std::shared_ptr<YVUserCenterObject> message(std::optional<std::string> type,
                                            std::vector<std::shared_ptr<YVUserCenterQuestionObject>> questions,
                                            std::vector<std::shared_ptr<YVUserCenterAnswerObject>> answers, bool read) {
    auto m = std::make_shared<YVUserCenterObject>();
    // The id is fixed, so two records from this builder share it; a test that needs to tell them
    // apart must set dataID itself.
    m->dataID = "m1";
    m->type = std::move(type);
    m->question = std::move(questions);
    m->answer = std::move(answers);
    m->read = read;
    return m;
}

// Numbers run from first to first + count - 1: first 3 and count 2 give m3 and m4, and a second
// page can follow on without repeated ids. A count of 0 gives a reply with an empty msgbox. The
// type and status message are inserted as given, so they must already be valid XML text.
std::string messageBoxXML(int first, int count, const std::string& type, int status, const std::string& statusMessage) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) + "</status>";
    if (!statusMessage.empty()) xml += "<message>" + statusMessage + "</message>";
    xml += "</result><msgbox><uid>10001</uid>";
    for (int i = first; i < first + count; ++i) {
        const std::string n = std::to_string(i);
        // The number is appended as text, not added: message 1 has the user 20001 and message 12
        // the user 200012.
        xml += "<msg id=\"m" + n + "\"><type>" + type + "</type><read>false</read><time>2026-12-14 08:00:00</time>" +
               "<answer id=\"a" + n + "\"><user id=\"2000" + n + "\"><nickname>答主" + n +
               "</nickname></user><content>回答" + n + "</content></answer>" + "<question id=\"q" + n +
               "\"><title>问题" + n + "</title></question></msg>";
    }
    return xml + "</msgbox></yovena>";
}

}  // namespace usertest
