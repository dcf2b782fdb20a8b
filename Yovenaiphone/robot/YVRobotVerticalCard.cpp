#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQANearlyView.h"
#include "Yovenaiphone/robot/YVQAWebView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/robot/YVTravelView.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIAlertView.h"

// The vertical card: the answer's first "vr" entry decides whether it is the travel card, the
// nearby places or the web results.
namespace yv::robotcard {

namespace {

void askForLocationServices() {
    const bool six = yv::DeviceProfile::current().systemVersionNumber() >= 6.0;
    auto alert = std::make_shared<UIAlertView>("",
                                               six ? "打开手机中【设置>隐私>定位服务>悠维】，允许“悠维”确定您的位置"
                                                   : "打开手机中【设置>定位服务>悠维】功能，允许“悠维”确定您的位置",
                                               nullptr, "我知道了");
    alert->show();
}

bool makeTravelCard(YVNewQAViewController& page, const YVQAReplyObject& entry) {
    if (!entry.root || entry.root->cmd_id != "50110") return false;
    page.tripFrom = entry.root->trip_from;
    page.tripTo = entry.root->trip_to;
    page.qaTravelView = YVTravelView::loadFromNib();
    page.qaTravelView->setFrame(CGRectMake(5, page.ctlOffset, 310, 136));
    page.qaTravelView->delegate = page.self<YVNewQAViewController>();
    page.m_scrollView->addSubview(page.qaTravelView);
    page.placeCard(*page.qaTravelView);
    return true;
}

bool makeNearbyCard(YVNewQAViewController& page, const std::shared_ptr<YVQAReplyObject>& entry) {
    page.nearlyView = addCard<YVQANearlyView>(page, 360);
    page.nearlyView->updateNearlyList(entry);
    page.placeCard(*page.nearlyView);
    return true;
}

bool makeWebResultsCard(YVNewQAViewController& page, const YVQAReplyObject& entry) {
    if (!entry.searchUrl) return false;
    page.qaWebView = addCard<YVQAWebView>(page, 140);
    page.qaWebView->setBackgroundColor(UIColor::whiteColor());
    page.qaWebView->setSearchURL(entry.searchUrl);
    page.qaWebView->setBHiddenInfo(entry.yovena);
    page.placeCard(*page.qaWebView);
    page.vrID = entry.vrid;
    page.loadWebResults(entry.url);
    return true;
}

}  // namespace

bool makeVerticalCard(YVNewQAViewController& page, const Answer& cards) {
    const auto& vr = cards.answer.vr;
    if (vr.empty()) return false;
    for (auto& e : vr)
        if (e->vrsubtype == "悠维app中间交互") {
            askForLocationServices();
            break;
        }
    const auto& first = vr.front();
    if (first->vrsubtype == "中间交互") return makeTravelCard(page, *first);
    if (first->vrsubtype == "搜索商户") return makeNearbyCard(page, first);
    return makeWebResultsCard(page, *first);
}

}  // namespace yv::robotcard
