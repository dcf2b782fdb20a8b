#pragma once
// The WeChat and QQ glue: the delegate the application delegate hands to the WeChat client's and
// the QQ share client's URL handlers, so it hears their requests and answers.
//
// Least form of the login subsystem's glue: a WeChat message of the application that asks for a
// question ("action=qudetail...") or the acrostic-poem page ("action=poemgame...") is handed to
// the link opener; login and share answers are heard and left to the login subsystem.
#include <memory>

#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/NSObject.h"

class QLWeiXinLoginManager : public NSObject, public yv::WeChatClientDelegate, public yv::QQShareClientDelegate {
public:
    // The one glue object of the process, made on first use.
    static std::shared_ptr<QLWeiXinLoginManager> sharedInstance();

    // A request from WeChat: a message extension text starting with "action=poemgame" opens the
    // acrostic-poem page, one starting with "action=qudetail" the linked question; others are
    // ignored.
    void onReq(const yv::WeChatBaseRequest& request) override;
};
