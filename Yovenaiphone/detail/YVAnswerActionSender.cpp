/*
 * Sends an answer's agree, disagree or adopt action and turns the service's reply into a toast
 * and, where due, a notification. The ids are checked first, then start() records the request in
 * inFlight_ and sends it. When the provider calls back, take() finds and removes that record,
 * which gives the kind and answer id the reply itself is not asked for. Several requests can be
 * under way at once, and each is matched by its provider. Every outcome of a known request ends in
 * onUpdateFinished(), which settles the loading toast.
 */
#include "Yovenaiphone/detail/YVAnswerActionSender.h"

#include <algorithm>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/NSObjectValidString.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/TextObject.h"

namespace {
// The switch has no default; a new kind needs its own case here and in successNotification(), or
// both fall through to an empty text.
const char* successText(YVAnswerActionSender::Kind kind) {
    switch (kind) {
        case YVAnswerActionSender::Kind::Agree:
            return "赞成功";
        case YVAnswerActionSender::Kind::Disagree:
            return "踩成功";
        case YVAnswerActionSender::Kind::Adopt:
            return "采纳成功";
    }
    return "";
}

const char* successNotification(YVAnswerActionSender::Kind kind) {
    switch (kind) {
        case YVAnswerActionSender::Kind::Agree:
            return YVAnswerActionSender::kAgreeSuccessNotification;
        case YVAnswerActionSender::Kind::Disagree:
            return YVAnswerActionSender::kDisAgreeSuccessNotification;
        case YVAnswerActionSender::Kind::Adopt:
            return YVAnswerActionSender::kAdoptSuccessNotification;
    }
    return "";
}
}  // namespace

// Absent both when nobody is signed in and when the user record has no id; idsPresent() treats the
// two alike.
YVAnswerActionSender::OptionalText YVAnswerActionSender::signedInUserID() {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    return user ? user->dataID : std::nullopt;
}

// The user id is checked first, so a signed-out user is told to sign in even if another id is
// missing too. At most one toast is shown.
bool YVAnswerActionSender::idsPresent(const OptionalText& uid, const OptionalText& questionID,
                                      const OptionalText& answerID) {
    // A request without one of its ids would be cut short by the parameter list and reach the
    // service as another request (or none); it is not sent at all.
    if (!isValidString(uid)) {
        TMMessageCenter::defaultCenter()->sendMessage("您还没有登录哦！");
        return false;
    }
    if (!isValidString(questionID) || !isValidString(answerID)) {
        TMMessageCenter::defaultCenter()->sendMessage("数据错误，请稍候重试.");
        return false;
    }
    return true;
}

void YVAnswerActionSender::start(Kind kind, const std::string& answerID,
                                 std::shared_ptr<YVCatalogueProvider> provider) {
    if (!provider) return;
    // The delegate and the record must be in place before the refresh starts, or a reply could
    // find no receiver or be dropped by take() as unknown.
    provider->setDelegate(self<YVAnswerActionSender>());
    inFlight_.push_back({kind, answerID, provider});
    provider->startRefresh();
    TMMessageCenter::defaultCenter()->sendMessageWithLoading("加载中...");
}

// Matches by the provider's address. The record is removed, so a second callback from the same
// provider finds nothing and is ignored.
std::optional<YVAnswerActionSender::Request> YVAnswerActionSender::take(TMDataProvider* provider) {
    auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                           [&](const Request& r) { return r.provider.get() == provider; });
    if (it == inFlight_.end()) return std::nullopt;
    // Moved out before the erase, which would destroy it. The copy handed back holds a reference
    // to the provider, so the provider outlives its removal from the list while the caller handles
    // the reply.
    Request request = std::move(*it);
    inFlight_.erase(it);
    return request;
}

// A loading toast that is showing must be closed in any case, with the text or without. If none is
// showing, only a text that is not empty is worth a new toast.
void YVAnswerActionSender::onUpdateFinished(const std::optional<std::string>& text) {
    auto center = TMMessageCenter::defaultCenter();
    if (center->isShowLoading()) {
        if (text)
            center->dissmissLoadingWithMessage(*text, nullptr);
        else
            center->dissmissLoading();
    } else if (text && !text->empty()) {
        center->sendMessage(*text);
    }
}

void YVAnswerActionSender::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                        const std::shared_ptr<TMSerializable>& result) {
    auto request = take(provider);
    if (!request) return;
    auto answer = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    // A reply of another class, a null one and a container without a status all end here, since
    // the cast gives null for the first two.
    if (!answer || !answer->result) {
        onUpdateFinished("服务器数据不可用");
        return;
    }
    const YVStatusObject& status = *answer->result;
    auto& center = NSNotificationCenter::defaultCenter();
    if (status.status == 0) {
        onUpdateFinished(successText(request->kind));
        // announcesSuccess silences only this notification; the toast above is shown either way.
        // The notification carries the answer id kept with the request, so observers can tell
        // which answer it concerns.
        if (announcesSuccess)
            center.postNotificationName(successNotification(request->kind),
                                        std::make_shared<yv::TextObject>(request->answerID));
        return;
    }
    // A status other than 0 without a usable message gets a general text and stops here, so the
    // repeated-vote notification below is not posted for it.
    if (!isValidString(status.message)) {
        onUpdateFinished("服务器数据错误");
        return;
    }
    onUpdateFinished(*status.message);
    // A repeated vote shows the service's message and also notifies the screens, with the status
    // as the object. An adoption with the same status number shows the message only.
    if (request->kind != Kind::Adopt && status.status == kRepeatedVoteStatus)
        center.postNotificationName(kAgreeAndDisAgreeRepeatNotification, NSNumber::numberWithInt(kRepeatedVoteStatus));
}

void YVAnswerActionSender::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    // The kind is not needed here: a failed request posts no notification, and its description is
    // the whole report.
    if (!take(provider)) return;
    onUpdateFinished(error.localizedDescription);
}
