/*
 * Passes link shares, the alert for a send code and the statistics call on to the one
 * QLWeiXinLoginManager object, and turns client answers into the finish or cancel notification.
 * The two halves share no state: a send returns nothing here, and its outcome is known once onResp
 * is handed the client's answer. Observers of the two names, the share panel among them, hear of
 * that answer without knowing which sender got it.
 */
#include "Yovenaiphone/detail/YVShareManager.h"

#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatMessages.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
std::shared_ptr<QLWeiXinLoginManager> glue() { return QLWeiXinLoginManager::sharedInstance(); }

// Posts a bare name with no reason attached, so to the observers a send that failed and one the
// user called off look alike.
void postShareResult(bool finished) {
    NSNotificationCenter::defaultCenter().postNotificationName(
        finished ? QLWeiXinLoginManager::kShareFinishNotification : QLWeiXinLoginManager::kShareCancelNotification);
}
}  // namespace

// Built on the first call and kept until the program ends.
std::shared_ptr<YVShareManager> YVShareManager::defaultManager() {
    static auto instance = std::make_shared<YVShareManager>();
    return instance;
}

void YVShareManager::shareWeixinLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                       const std::string& description,
                                                                       const std::string& url) {
    glue()->shareWeixinLinkWithTitleWithDescriptionWithWebUrl(title, description, url);
}

void YVShareManager::shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                         const std::string& description,
                                                                         const std::string& url) {
    glue()->shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl(title, description, url);
}

void YVShareManager::shareQQLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                   const std::string& description,
                                                                   const std::string& url) {
    glue()->shareQQLinkWithTitleWithDescriptionWithWebUrl(title, description, url);
}

void YVShareManager::shareQQZoneLinkWithTitleWithDescriptionWithWebUrl(const std::string& title,
                                                                       const std::string& description,
                                                                       const std::string& url) {
    glue()->shareQQZoneLinkWithTitleWithDescriptionWithWebUrl(title, description, url);
}

void YVShareManager::handleSendResult(int32_t code) { glue()->handleSendResult(code); }

void YVShareManager::startStatisticProviderWithSubType(const std::string& subtype) {
    glue()->startStatisticProviderWithSubType(subtype);
}

// Casting the address gives null for another kind of answer, where casting the reference would
// throw.
void YVShareManager::onResp(const yv::WeChatBaseResponse& response) {
    if (dynamic_cast<const yv::WeChatMessageResponse*>(&response)) postShareResult(response.errCode == yv::WXSuccess);
}

// QQ answers are told apart by a type number, and the result is text compared exactly: "0"
// finishes, while "" or "-4" cancels.
void YVShareManager::onResp(const yv::QQBaseResponse& response) {
    if (response.type == yv::QQShareClient::kResponseTypeShare) postShareResult(response.result == "0");
}
