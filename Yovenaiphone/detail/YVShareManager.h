#pragma once
// A second sender of link shares (WeChat chat or moments, QQ chat, QZone): the title is cut to
// 128 and the description to 512 UTF-16 units, the report "report" with "type" = "share" and the
// subtype ("Weixin", "WeixinFC", "QQ", "QQZone") follows every send, QQ refusals show as an
// "Error" alert, and without WeChat only "noWXInstalledNoti" is posted. The sending itself is the
// WeChat and QQ glue's (QLWeiXinLoginManager), so both senders always share alike.
//
// onResp turns a client's answer into "shareFinishNoti" or "shareCancelNoti"; nothing registers
// this sender with either client, so it is called only directly. Nothing in the application
// creates it. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/foundation/NSObject.h"

namespace yv {
struct WeChatBaseResponse;
struct QQBaseResponse;
}  // namespace yv

class YVShareManager : public NSObject, public TMDataProviderDelegate {
public:
    static std::shared_ptr<YVShareManager> defaultManager();

    void shareWeixinLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                           const std::string& url);
    void shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                             const std::string& url);
    void shareQQLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                       const std::string& url);
    void shareQQZoneLinkWithTitleWithDescriptionWithWebUrl(const std::string& title, const std::string& description,
                                                           const std::string& url);
    // The alert for a QQ send result code; nothing for 0 and codes outside the table.
    void handleSendResult(int32_t code);
    // A WeChat message answer: error 0 "shareFinishNoti", else "shareCancelNoti"; other answers
    // post nothing.
    void onResp(const yv::WeChatBaseResponse& response);
    // A QQ share answer (type 2): result "0" "shareFinishNoti", else "shareCancelNoti".
    void onResp(const yv::QQBaseResponse& response);
    void startStatisticProviderWithSubType(const std::string& subtype);

    void modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>&) override {}
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError&) override {}
};
