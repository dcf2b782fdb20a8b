/*
 * Sorts incoming WeChat requests by the prefix of their message's extension text and hands a
 * recognised one to the link opener; only show-message and launch requests are looked at.
 */
#include "Yovenaiphone/login/QLWeiXinLoginManager.h"

#include "Yovenaiphone/detail/YVWXDirectJumpManager.h"

std::shared_ptr<QLWeiXinLoginManager> QLWeiXinLoginManager::sharedInstance() {
    static auto instance = std::make_shared<QLWeiXinLoginManager>();  // thread-safe static initialisation
    return instance;
}

void QLWeiXinLoginManager::onReq(const yv::WeChatBaseRequest& request) {
    const yv::WeChatMediaMessage* message = nullptr;
    if (auto show = dynamic_cast<const yv::WeChatShowMessageRequest*>(&request)) message = &show->message;
    if (auto launch = dynamic_cast<const yv::WeChatLaunchRequest*>(&request)) message = &launch->message;
    // Any other request type leaves here, since it offers no extension text to compare.
    if (!message) return;
    const std::string& ext = message->messageExt;
    auto jump = YVWXDirectJumpManager::defaultManager();
    if (ext.starts_with("action=poemgame"))
        jump->jumpToIdiomGameViewController();
    else if (ext.starts_with("action=qudetail"))
        jump->jumpQuestionDetailWithQstring(ext);
}
