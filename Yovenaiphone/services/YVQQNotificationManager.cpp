/*
 * Runs a switch in two stages: a form post, then, if its status is 0, a refetch of the user
 * record. The entry methods store the notify flag and the completion before the post starts, since
 * its answer reads both. submitter and provider hold the current requests and also serve as the
 * identity check: a callback from any other sender is dropped. The completion reports the post
 * alone, while the notification waits for the refetched record.
 */
#include "Yovenaiphone/services/YVQQNotificationManager.h"

#include <utility>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
// The slot is returned by reference so that the accessor can fill it and the test reset can empty
// it.
std::shared_ptr<YVQQNotificationManager>& sharedInstance() {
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
    // Overwriting the slot is what drops a replaced request's completion without calling it.
    completion_ = std::move(completion);
    openQQNotification(open);
}

void YVQQNotificationManager::abandonRunning() {
    // The delegate is detached before the pointer is dropped, because a request that something
    // else keeps alive could otherwise still call back.
    if (submitter) submitter->setDelegate(nullptr);
    submitter.reset();
    if (provider) provider->setDelegate(nullptr);
    provider.reset();
}

void YVQQNotificationManager::openQQNotification(bool open) {
    // The completion and flag just stored belong to this request; the one it replaces (still
    // switching or refetching) must not reach them.
    abandonRunning();
    submitter = TMFormDataSubmiter::createWithURIAndParams("setuser", {{"qqremind", open ? "true" : "false"}});
    submitter->setDelegate(self<YVQQNotificationManager>());
    submitter->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoading();
}

void YVQQNotificationManager::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                               const std::shared_ptr<TMSerializable>& result) {
    // The null test is needed on its own: with no current request submitter is null too, and a
    // null sender would pass the comparison.
    if (!from || from != submitter.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    // Here the optional text carries the outcome: nullopt is success and a text, whatever it says,
    // is failure. An answer of the wrong type or without a result therefore gets a fixed text.
    if (!container || !container->result) return onUpdateFinished(kNoAnswerMessage);
    if (container->result->status == 0) return onUpdateFinished(std::nullopt);
    const auto& message = container->result->message;
    // A missing or empty message is replaced, so a refusal still shows something: status 5 with no
    // message gives kNoMessageMessage.
    onUpdateFinished(message && !message->empty() ? *message : kNoMessageMessage);
}

void YVQQNotificationManager::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    if (!from || from != submitter.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // A switch that did not reach the service is a failure the user should see too.
    showFailure(error.localizedDescription);
    // Ends here without onUpdateFinished, so no refetch follows. The completion is called even
    // when the error's description is empty and no toast appears.
    complete(false);
}

void YVQQNotificationManager::showFailure(const std::string& message) {
    // An empty text is skipped only when no spinner is up; a running spinner must be ended in
    // either case.
    auto center = TMMessageCenter::defaultCenter();
    // Ending a spinner toast with the text showed nothing when none was up: show it either way.
    if (center->isShowLoading())
        center->dissmissLoadingWithMessage(message, nullptr);
    else if (!message.empty())
        center->sendMessage(message, true);
}

void YVQQNotificationManager::onUpdateFinished(const std::optional<std::string>& message) {
    if (message) {
        showFailure(*message);
        complete(false);
        return;
    }
    TMMessageCenter::defaultCenter()->dissmissLoading();
    // Called before the refetch starts, so a completion that reads the login manager's user still
    // sees the record from before the switch.
    complete(true);
    provider = YVUserInfoProvider::create();
    provider->setDelegate(self<YVQQNotificationManager>());
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("加载中");
}

void YVQQNotificationManager::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                           const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != provider.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto container = std::dynamic_pointer_cast<YVUserContainerObject>(result);
    // Without a record the login manager keeps its present user and nothing is posted; the
    // completion has already reported success.
    if (!container || !container->user) return;
    YVLoginManager::sharedLoginManager()->updateUserData(container->user);
    // Posted after updateUserData, so that observers reading the login manager find the new
    // record.
    if (successedNotifi) NSNotificationCenter::defaultCenter().postNotificationName(kInfoChangedQQNotification);
}

// A failed refetch only lifts the cover. The switch itself succeeded and was reported, so no
// failure is shown.
void YVQQNotificationManager::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    if (!from || from != provider.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
}

// A request without a completion is allowed and simply ends here.
void YVQQNotificationManager::complete(bool succeeded) {
    // Once per request; the completion may start another switch, which fills the slot anew.
    if (auto completion = std::exchange(completion_, nullptr)) completion(succeeded);
}
