// Calls of pass-key members from code that is not the one class allowed to call them, compiled
// by the BadgeMisuse tests (CheckBadgeMisuse.cmake; not part of any target). As it stands the
// file must compile: each member still takes its pass-key. With YV_BADGE_MISUSE defined, each
// line marked "refused" must fail, for the pass-key's private constructor and nothing else.
#include <memory>
#include <type_traits>

#include "TMCommon/TMDownload/TMURLRequest.h"
#include "platform/clients/CLLocationManager.h"
#include "platform/clients/LocationServices.h"
#include "platform/clients/Microphone.h"
#include "platform/clients/PlatformClients.h"
#include "platform/clients/PushService.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/foundation/Badge.h"
#include "platform/uikit/CAEmitterCell.h"
#include "platform/uikit/CAEmitterLayer.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationBar.h"

namespace badge_misuse {

template <class F, class... A>
constexpr bool takes = std::is_invocable_v<F, A...>;

#ifndef YV_BADGE_MISUSE
// Each member takes its pass-key first (a badge made by nobody: declval).
using yv::Badge;
using yv::LocationServices;
static_assert(
    takes<decltype(&LocationServices::addManager), LocationServices&, Badge<CLLocationManager>, CLLocationManager*>);
static_assert(
    takes<decltype(&LocationServices::removeManager), LocationServices&, Badge<CLLocationManager>, CLLocationManager*>);
static_assert(takes<decltype(&CLLocationManager::serviceAuthorizationChanged), CLLocationManager&,
                    Badge<LocationServices>, CLAuthorizationStatus>);
static_assert(takes<decltype(&CLLocationManager::serviceDeviceMoved), CLLocationManager&, Badge<LocationServices>>);
static_assert(takes<decltype(&yv::Microphone::noteCallbackRunning), Badge<AudioQueue>, bool>);
static_assert(takes<decltype(&CAEmitterLayer::cellBirthRateChanged), CAEmitterLayer&, Badge<CAEmitterCell>>);
static_assert(takes<decltype(&CAEmitterCell::setEmitterLayer), CAEmitterCell&, Badge<CAEmitterLayer>,
                    std::shared_ptr<CAEmitterLayer>>);
static_assert(takes<decltype(&NSLayoutConstraint::setInstalledView), NSLayoutConstraint&, Badge<UIView>,
                    std::shared_ptr<UIView>>);
static_assert(
    takes<decltype(&TMURLRequest::runInQueue), TMURLRequest&, Badge<TMNetworkQueue>, std::shared_ptr<TMNetworkQueue>>);
static_assert(takes<decltype(&UIBarItem::setHost), UIBarItem&, Badge<UIBarItemHost>, UIBarItemHost*>);
static_assert(takes<decltype(&UIBarItem::leaveHost), UIBarItem&, Badge<UIBarItemHost>, UIBarItemHost*>);
static_assert(takes<decltype(&UINavigationItem::setBar), UINavigationItem&, Badge<UINavigationBar>, UINavigationBar*>);
static_assert(
    takes<decltype(&UINavigationItem::leaveBar), UINavigationItem&, Badge<UINavigationBar>, UINavigationBar*>);
static_assert(takes<decltype(&yv::PushService::registrationRequested), yv::PushService&, Badge<yv::PlatformClients>>);
static_assert(takes<decltype(&UIImagePickerController::finishPicking), UIImagePickerController&,
                    Badge<UIImagePickerPage>, UIImagePickerMediaInfo>);
static_assert(
    takes<decltype(&UIImagePickerController::cancelPicking), UIImagePickerController&, Badge<UIImagePickerPage>>);
static_assert(
    takes<decltype(&UIImagePickerController::makeCancelItem), UIImagePickerController&, Badge<UIImagePickerPage>>);
#else
// A bar of one's own: it may make the bars' key, but only inside its own members.
class OwnBar : public UIBarItemHost {
public:
    void barItemDidChange(UIBarItem*) override {}
};

void misuse(CLLocationManager& manager, CAEmitterLayer& layer, CAEmitterCell& cell, NSLayoutConstraint& constraint,
            TMURLRequest& request, UIBarItem& item, UINavigationItem& navigationItem, UIImagePickerController& picker,
            OwnBar& bar) {
    auto& service = yv::LocationServices::shared();
    service.addManager({}, &manager);                                       // refused
    service.removeManager({}, &manager);                                    // refused
    manager.serviceAuthorizationChanged({}, kCLAuthorizationStatusDenied);  // refused
    manager.serviceDeviceMoved({});                                         // refused
    yv::Microphone::noteCallbackRunning({}, true);                          // refused
    layer.cellBirthRateChanged({});                                         // refused
    cell.setEmitterLayer({}, nullptr);                                      // refused
    constraint.setInstalledView({}, nullptr);                               // refused
    request.runInQueue({}, nullptr);                                        // refused
    item.setHost({}, &bar);                                                 // refused
    item.leaveHost({}, &bar);                                               // refused
    navigationItem.setBar({}, nullptr);                                     // refused
    navigationItem.leaveBar({}, nullptr);                                   // refused
    yv::PushService::shared().registrationRequested({});                    // refused
    picker.finishPicking({}, UIImagePickerMediaInfo());                     // refused
    picker.cancelPicking({});                                               // refused
    picker.makeCancelItem({});                                              // refused
}
#endif

}  // namespace badge_misuse
