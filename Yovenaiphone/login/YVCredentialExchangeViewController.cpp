/*
 * Carries a login from an outside credential to an installed user in two requests. startExchange
 * posts the credential; its answer is checked and the ticket goes to the login manager, which
 * calls back through loginSuccessGetUserInfo so that fetchUserInfo starts the second request. That
 * answer is checked in turn, the user is installed and the subclass closes itself in
 * userDidSignIn. The two member pointers say which request is current, and the callbacks compare
 * the sender with them before doing anything else.
 */
#include "Yovenaiphone/login/YVCredentialExchangeViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/NSObjectValidString.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"

namespace {
constexpr const char* kNoData = "服务器数据不可用";
constexpr const char* kDataError = "服务器数据错误";
constexpr const char* kNoUser = "数据错误，请稍候重试.";
constexpr const char* kNoConnection = "网络不给力";
}  // namespace

// ---- the answers -------------------------------------------------------------------------------

TMParams YVCredentialExchangeViewController::qqExchangeFields(const std::optional<std::string>& qqNumber,
                                                              const std::optional<std::string>& skey) {
    // The cut also drops fields after the gap: with no uin but a skey present, only "type" is
    // sent.
    return YVParamsUntilAbsent({{"type", "qq"}, {"uin", qqNumber}, {"skey", skey}});
}

TMParams YVCredentialExchangeViewController::weixinExchangeFields(const std::optional<std::string>& refreshToken) {
    return YVParamsUntilAbsent({{"type", "weixin"}, {"refresh_token", refreshToken}});
}

TMParams YVCredentialExchangeViewController::kazelExchangeFields(const std::optional<std::string>& kazelID) {
    return YVParamsUntilAbsent({{"type", "kazel"}, {"kzid", kazelID}});
}

std::optional<std::string> YVCredentialExchangeViewController::exchangeFailureMessage(
    const std::shared_ptr<TMSerializable>& answer) {
    auto container = std::dynamic_pointer_cast<YVExchangeTicketContainerObject>(answer);
    // The cast yields null for a missing answer and for one of another class, so both end here
    // together with an answer lacking its result record.
    if (!container || !container->result) return kNoData;
    if (container->result->status != 0)
        return isValidString(container->result->message) ? *container->result->message : kNoData;
    const auto& t = container->ticket;
    // Status 0 alone is not enough: a ticket without a secret or uid is refused here, before
    // loginSuccess could build a session from it.
    if (!t || !isValidString(t->secret) || !isValidString(t->uid)) return kNoData;
    return std::nullopt;
}

std::optional<std::string> YVCredentialExchangeViewController::userFailureMessage(
    const std::shared_ptr<TMSerializable>& answer) {
    auto container = std::dynamic_pointer_cast<YVUserContainerObject>(answer);
    if (!container || !container->result) return kNoData;
    // The server's own text wins when it is valid; the fallback here is kDataError, whereas the
    // exchange check falls back to kNoData.
    if (container->result->status != 0)
        return isValidString(container->result->message) ? *container->result->message : kDataError;
    if (!container->user) return kNoUser;
    return std::nullopt;
}

// ---- the requests --------------------------------------------------------------------------------

void YVCredentialExchangeViewController::startExchange(const TMParams& fields) {
    // Overwriting the member is what retires an earlier exchange: a late answer from the old
    // submitter no longer matches the pointer and is dropped. The fields and delegate are set
    // before startRefresh so that the request has its contents and a listener from the start.
    exchangeTicketSubmiter = std::make_shared<TMFormDataSubmiter>(
        kExchangeURI, std::nullopt, std::vector<std::string>{}, &YVExchangeTicketContainerObject::classInfo());
    exchangeTicketSubmiter->setParams(fields);
    exchangeTicketSubmiter->setDelegate(self<YVCredentialExchangeViewController>());
    exchangeTicketSubmiter->startRefresh();
}

void YVCredentialExchangeViewController::fetchUserInfo() {
    provider = YVUserInfoProvider::create();
    provider->setDelegate(self<YVCredentialExchangeViewController>());
    provider->startRefresh();
}

void YVCredentialExchangeViewController::submitterDidFinishLoadWithResult(
    TMFormDataSubmiter* submitter, const std::shared_ptr<TMSerializable>& result) {
    if (!submitter || submitter != exchangeTicketSubmiter.get()) return;
    // Holds the screen until the method returns, as the calls below can lead to its owners letting
    // go of it.
    auto keep = self<YVCredentialExchangeViewController>();
    auto login = YVLoginManager::sharedLoginManager();
    // The outside credential has served its one exchange, whatever the answer.
    login->clearOutsideCredential();
    if (auto failure = exchangeFailureMessage(result)) {
        onLoadDataError(*failure);
        return;
    }
    // The unchecked cast relies on exchangeFailureMessage having returned nothing, which proves
    // both the class of the answer and a non-null ticket.
    login->loginSuccess(std::static_pointer_cast<YVExchangeTicketContainerObject>(result)->ticket);
}

void YVCredentialExchangeViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter,
                                                                         const NSError& error) {
    // A stale submitter must not get past this line, or it would clear a credential that belongs
    // to a newer attempt.
    if (!submitter || submitter != exchangeTicketSubmiter.get()) return;
    YVLoginManager::sharedLoginManager()->clearOutsideCredential();
    onUpdateFinished(error.localizedDescription);
}

void YVCredentialExchangeViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                      const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != provider.get()) return;
    auto keep = self<YVCredentialExchangeViewController>();
    if (auto failure = userFailureMessage(result)) {
        onLoadDataError(*failure);
        return;
    }
    // The user is installed before userDidSignIn, so whatever the subclass does while closing
    // already finds the new user. The cast is covered by userFailureMessage, as in the exchange.
    YVLoginManager::sharedLoginManager()->setLoginUserAndIsNewUser(
        std::static_pointer_cast<YVUserContainerObject>(result)->user, false);
    userDidSignIn();
}

void YVCredentialExchangeViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != provider.get()) return;
    onUpdateFinished(error.localizedDescription);
}

// ---- what the user sees ----------------------------------------------------------------------------

void YVCredentialExchangeViewController::onLoadDataError(const std::string& text) {
    std::make_shared<UIAlertView>(kFailureTitle, text, nullptr, "知道了")->show();
}

void YVCredentialExchangeViewController::onUpdateFinished(const std::string& text) {
    // An error without a description would give a blank toast, so kNoConnection stands in for it.
    TMMessageCenter::defaultCenter()->sendMessage(text.empty() ? kNoConnection : text, true);
}

void YVCredentialExchangeViewController::closeLoginOverlay() {
    // The local pointer keeps the navigation controller alive through the three steps, each of
    // which may drop a reference to it. UIKit's containment rules want
    // willMoveToParentViewController(nullptr) before the removal from the parent.
    auto nav = navigationController();
    if (!nav) return;
    nav->view()->removeFromSuperview();
    nav->willMoveToParentViewController(nullptr);
    nav->removeFromParentViewController();
}

void YVCredentialExchangeViewController::dismissPresentedLogin() {
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginInfoNotification);
    // The completion captures nothing, so it can run after this screen has been released.
    dismissViewControllerAnimated(
        true, [] { NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification); });
}
