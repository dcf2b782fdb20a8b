/*
 * Chooses at most one card from an answer's vertical entries and fills it. makeVerticalCard first
 * scans the entries for one that asks for location services, then routes on the first entry alone.
 * The chosen maker may still decline by answering nothing when the data it needs is absent, and no
 * other maker is tried after that.
 */
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAWebView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/robot/YVTravelView.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIAlertView.h"

// The vertical card: the answer's first "vr" entry decides whether it is the travel card or the
// web results (the nearby places, which stack higher, are YVRobotNearbyCard.cpp's).
namespace yv::robotcard {

namespace {

void askForLocationServices() {
    // From iOS 6 on, the location switch sits under the privacy heading, so the path in the text
    // differs.
    const bool six = yv::DeviceProfile::current().systemVersionNumber() >= 6.0;
    auto alert = std::make_shared<UIAlertView>("",
                                               six ? "打开手机中【设置>隐私>定位服务>悠维】，允许“悠维”确定您的位置"
                                                   : "打开手机中【设置>定位服务>悠维】功能，允许“悠维”确定您的位置",
                                               nullptr, "我知道了");
    alert->show();
}

std::optional<Card> makeTravelCard(const YVQAReplyObject& entry, const Context& context) {
    if (!entry.root || entry.root->cmd_id != "50110") return std::nullopt;
    auto card = YVTravelView::loadFromNib();
    card->tripFrom = entry.root->trip_from;
    card->tripTo = entry.root->trip_to;
    card->setFrame(CGRectMake(5, context.top, context.width, 136));
    card->delegate = context.delegate;
    return Card{card};
}

std::optional<Card> makeWebResultsCard(const YVQAReplyObject& entry, const Context& context) {
    // An entry that has only url gets no card, because searchUrl is what decides.
    if (!entry.searchUrl) return std::nullopt;
    auto card = makeView<YVQAWebView>(context, 140);
    card->setBackgroundColor(UIColor::whiteColor());
    card->setSearchURL(entry.searchUrl);
    card->setBHiddenInfo(entry.yovena);
    card->vrID = entry.vrid;
    // The card is filled before it is handed to the loader; without a loader it is still returned,
    // just with no page requested.
    if (context.loadWebResults) context.loadWebResults(card, entry.url);
    return Card{card};
}

}  // namespace

std::optional<Card> makeVerticalCard(const Answer& cards, const Context& context) {
    const auto& vr = cards.answer.vr;
    if (vr.empty()) return std::nullopt;
    // The prompt is independent of the card: it can appear even when nothing is returned below.
    // Leaving the loop at the first match keeps several such entries from raising several alerts.
    for (auto& e : vr)
        if (e->vrsubtype == "悠维app中间交互") {
            askForLocationServices();
            break;
        }
    const auto& first = vr.front();
    if (first->vrsubtype == "中间交互") return makeTravelCard(*first, context);
    if (first->vrsubtype == "搜索商户") return std::nullopt;  // the nearby card's
    return makeWebResultsCard(*first, context);
}

}  // namespace yv::robotcard
