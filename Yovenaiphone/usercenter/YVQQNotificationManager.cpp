/*
 * Runs the switch as a chain of two requests with this object as the delegate of both. The entry
 * methods fill the flag and the completion slot, and openQQNotification posts the form. The
 * submitter's answer is reduced to an optional message and handed to onUpdateFinished, where no
 * message means success. Success reports to the caller first and then starts the user fetch, whose
 * answer updates the login manager.
 */
#include "Yovenaiphone/usercenter/YVQQNotificationManager.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/login/YVLoginManager.h"
#include "Yovenaiphone/shell/YVLoadingCoverManager.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
std::shared_ptr<YVQQNotificationManager>& sharedInstance() {
    // The slot is handed out by reference so that shareManager can fill it and resetForTesting can
    // empty it again.
    static std::shared_ptr<YVQQNotificationManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<YVQQNotificationManager> YVQQNotificationManager::shareManager() {
    auto& instance = sharedInstance();
    if (!instance) instance = std::make_shared<YVQQNotificationManager>();
    return instance;
}

void YVQQNotificationManager::resetForTesting() { sharedInstance().reset(); }

void YVQQNotificationManager::openQQNotificationWithSuccessNotifiSucceed(bool open, bool notify,
                                                                         Completion completion) {
    successedNotifi = notify;
    openQQNotificationSucceed(open, std::move(completion));
}

void YVQQNotificationManager::openQQNotificationSucceed(bool open, Completion completion) {
    // Stored before the request goes out, so that the answer finds the completion of this call.
    completion_ = std::move(completion);
    openQQNotification(open);
}

void YVQQNotificationManager::openQQNotification(bool open) {
    submitter = TMFormDataSubmiter::createWithURIAndParams("setuser", {{"qqremind", open ? "true" : "false"}});
    submitter->setDelegate(self<YVQQNotificationManager>());
    submitter->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoading();
}

void YVQQNotificationManager::submitterDidFinishLoadWithResult(TMFormDataSubmiter*,
                                                               const std::shared_ptr<TMSerializable>& result) {
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    // A result of another type and a container without a status record both end here, before the
    // status is read.
    if (!container || !container->result) return onUpdateFinished(kNoAnswerMessage);
    // Status 0 alone counts as accepted; for another status, an absent or empty message is
    // replaced by kNoMessageMessage, so a refusal never looks like success.
    if (container->result->status == 0) return onUpdateFinished(std::nullopt);
    const auto& message = container->result->message;
    onUpdateFinished(message && !message->empty() ? *message : kNoMessageMessage);
}

void YVQQNotificationManager::submitterDidFinishLoadWithError(TMFormDataSubmiter*, const NSError&) {
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    complete(false);
}

void YVQQNotificationManager::onUpdateFinished(const std::optional<std::string>& message) {
    if (message) {
        TMMessageCenter::defaultCenter()->dissmissLoadingWithMessage(*message, nullptr);
        complete(false);
        return;
    }
    TMMessageCenter::defaultCenter()->dissmissLoading();
    // The completion runs before the user is fetched again, so at this point the login manager
    // does not yet have the new record from this switch.
    complete(true);
    provider = YVUserInfoProvider::create();
    provider->setDelegate(self<YVQQNotificationManager>());
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("加载中");
}

void YVQQNotificationManager::modelDidFinishLoadWithResult(TMDataProvider*,
                                                           const std::shared_ptr<TMSerializable>& result) {
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto container = std::dynamic_pointer_cast<YVUserContainerObject>(result);
    // Without a user the stored record stays as it was and no notification is posted.
    if (!container || !container->user) return;
    // Stored before the post, so that observers reading the login manager find the new record.
    YVLoginManager::sharedLoginManager()->updateUserData(container->user);
    if (successedNotifi) NSNotificationCenter::defaultCenter().postNotificationName(kInfoChangedQQNotification);
}

void YVQQNotificationManager::modelDidFinishLoadWithError(TMDataProvider*, const NSError&) {
    // The switch itself has already been reported as a success, so a failed fetch just takes the
    // cover away.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
}

void YVQQNotificationManager::complete(bool succeeded) {
    // The completion may start another switch, which replaces the slot: call a copy.
    if (auto completion = completion_) completion(succeeded);
}
