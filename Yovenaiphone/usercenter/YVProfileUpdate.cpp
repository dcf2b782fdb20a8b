/*
 * Holds no state of its own; the shared thing is the loading toast in the message center. The
 * order is makeSubmitter, start, then failureText on the answer, and its result goes to finish,
 * which must be reached on failure as well because it takes down the toast that start put up.
 */
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/foundation/NSNotificationCenter.h"

std::shared_ptr<TMFormDataSubmiter> YVProfileUpdate::makeSubmitter(
    const TMParams& fields, const std::shared_ptr<TMFormDataSubmiterDelegate>& delegate) {
    auto submitter = TMFormDataSubmiter::createWithURIAndParams(kURI, fields);
    submitter->setDelegate(delegate);
    return submitter;
}

void YVProfileUpdate::start(const std::shared_ptr<TMFormDataSubmiter>& submitter) {
    // The toast goes up before the request starts, so no answer can come in ahead of it.
    TMMessageCenter::defaultCenter()->sendMessageWithLoading(kSending);
    if (submitter) submitter->startRefresh();
}

std::optional<std::string> YVProfileUpdate::failureText(const std::shared_ptr<TMSerializable>& answer) {
    // The cast yields null for a null answer and for an answer of another type, so both end as
    // kNoAnswer.
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(answer);
    if (!container || !container->result) return std::string(kNoAnswer);
    if (container->result->status == 0) return std::nullopt;
    const auto& message = container->result->message;
    // A message that is present but empty counts as missing, so a failure is not shown as a blank
    // toast.
    return message && !message->empty() ? *message : std::string(kNoMessage);
}

void YVProfileUpdate::finish(const std::optional<std::string>& failure) {
    auto center = TMMessageCenter::defaultCenter();
    // Leaving here keeps a failed change from posting the update notification.
    if (failure) return center->dissmissLoadingWithMessage(*failure, nullptr);
    center->dissmissLoading();
    NSNotificationCenter::defaultCenter().postNotificationName(kNeedUpdateUserInfoNotification);
}
