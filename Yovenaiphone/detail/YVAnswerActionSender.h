#pragma once
// What the agree, disagree and adopt senders share: each request keeps its own context (its
// kind and answer id) until it is answered, so requests in flight at once are each judged by
// what they asked; the blocking loading toast "加载中..." while one is sent; the result texts.
//
// Outcomes (answer of the request, in this order):
// - a request error: the error's description, nothing posted;
// - an answer without a result record: "服务器数据不可用", nothing posted (never counted as a
//   success);
// - status 0: the kind's success text ("赞成功", "踩成功", "采纳成功") and its notification
//   ("agreeSuccessNoti", "disAgreeSuccessNoti", "adoptSuccessNoti") with the answer id (a
//   yv::TextObject) as object;
// - another status: the message, or "服务器数据错误" without one; a vote answered with status 4
//   and a message then posts "agreeAndDisAgreeRepeatNoti" with the number 4.
// Statuses 101 to 199 are not treated specially. Nothing is sent when the signed-in user's id,
// the question id or the answer id is missing or empty: the toast says "您还没有登录哦！" (no user)
// or "数据错误，请稍候重试." instead. The result text closes the loading toast
// (onUpdateFinished); when the loading toast is already gone (another request closed it) the
// text is shown as a toast of its own. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class YVCatalogueProvider;

class YVAnswerActionSender : public NSObject, public TMDataProviderDelegate {
public:
    enum class Kind { Agree, Disagree, Adopt };

    static constexpr const char* kAgreeSuccessNotification = "agreeSuccessNoti";
    static constexpr const char* kDisAgreeSuccessNotification = "disAgreeSuccessNoti";
    static constexpr const char* kAdoptSuccessNotification = "adoptSuccessNoti";
    static constexpr const char* kAgreeAndDisAgreeRepeatNotification = "agreeAndDisAgreeRepeatNoti";
    static constexpr int64_t kRepeatedVoteStatus = 4;

    // Closes the loading toast, showing the text when there is one.
    void onUpdateFinished(const std::optional<std::string>& text);

    // Requests sent and not answered yet.
    size_t requestsInFlight() const { return inFlight_.size(); }

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

protected:
    // NO: a success only shows its text (the quiet adoption of YVAdoptManager posts nothing).
    bool announcesSuccess = true;
    using OptionalText = std::optional<std::string>;
    // Checks the ids, makes the provider with `make` (uid, qid, aid), starts it from the network
    // and shows the loading toast.
    template <class Make>
    void send(Kind kind, const OptionalText& questionID, const OptionalText& answerID, Make make) {
        auto uid = signedInUserID();
        if (!idsPresent(uid, questionID, answerID)) return;
        start(kind, *answerID, make(uid, questionID, answerID));
    }

private:
    struct Request {
        Kind kind;
        std::string answerID;
        std::shared_ptr<YVCatalogueProvider> provider;
    };
    static OptionalText signedInUserID();
    static bool idsPresent(const OptionalText& uid, const OptionalText& questionID, const OptionalText& answerID);
    void start(Kind kind, const std::string& answerID, std::shared_ptr<YVCatalogueProvider> provider);
    std::optional<Request> take(TMDataProvider* provider);

    std::vector<Request> inFlight_;
};
