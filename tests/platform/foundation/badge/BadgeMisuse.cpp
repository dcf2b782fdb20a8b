// Calls of pass-key members from code that is not the one class allowed to call them, compiled
// by the BadgeMisuse tests (CheckBadgeMisuse.cmake; not part of any target). As it stands the
// file must compile: each member still takes its pass-key. With YV_BADGE_MISUSE defined, each
// line marked "refused" must fail, for the pass-key's private constructor and nothing else.
// Every pass-key member the tree's headers declare has its assertion and its refused call here:
// the check fails on one that is left out. Refused lines stay ASCII (the check reads them so).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "TMCommon/TMDownload/TMURLRequest.h"
#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "Yovenaiphone/answertab/YVDadaFilterViewController.h"
#include "Yovenaiphone/data/YVSession.h"
#include "platform/clients/CLLocation.h"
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
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace badge_misuse {

// Asks whether F can be invoked with exactly the arguments A. For a pointer to a non-static
// member, the first of them is the object, then the member's own parameters. The test is
// unevaluated, so a Badge can stand in the list although nobody here can construct one. The
// argument count must match: were noteFix to lose its key, the three arguments offered (service,
// badge, location) would be one too many and the result false. Default arguments don't survive in
// a member pointer, so every parameter has to be listed.
template <class F, class... A>
constexpr bool takes = std::is_invocable_v<F, A...>;

#ifndef YV_BADGE_MISUSE
// Each member takes its pass-key first (a badge made by nobody: declval).
using yv::Badge;
using yv::LocationServices;
// Taking the member's address with decltype needs a public, non-overloaded name. Adding a second
// addManager would make this expression ambiguous and break the build, even if the keyed version
// were unchanged.
static_assert(
    takes<decltype(&LocationServices::addManager), LocationServices&, Badge<CLLocationManager>, CLLocationManager*>);
static_assert(
    takes<decltype(&LocationServices::removeManager), LocationServices&, Badge<CLLocationManager>, CLLocationManager*>);
static_assert(takes<decltype(&LocationServices::noteFix), LocationServices&, Badge<CLLocationManager>, CLLocation>);
// The keys run both ways between these two classes: the manager opens LocationServices' members
// above, and LocationServices opens the manager's here. Badge<A> and Badge<B> are separate types,
// so swapping the two would fail the assertion.
static_assert(takes<decltype(&CLLocationManager::serviceAuthorizationChanged), CLLocationManager&,
                    Badge<LocationServices>, CLAuthorizationStatus>);
static_assert(takes<decltype(&CLLocationManager::serviceDeviceMoved), CLLocationManager&, Badge<LocationServices>>);
// A static member, so its address is a plain function pointer and no object comes before the key.
// Making it an instance member would turn this false until a Microphone& is put in front.
static_assert(takes<decltype(&yv::Microphone::noteCallbackRunning), Badge<AudioQueue>, bool>);
static_assert(takes<decltype(&CAEmitterLayer::cellBirthRateChanged), CAEmitterLayer&, Badge<CAEmitterCell>>);
static_assert(takes<decltype(&CAEmitterCell::setEmitterLayer), CAEmitterCell&, Badge<CAEmitterLayer>,
                    std::shared_ptr<CAEmitterLayer>>);
static_assert(takes<decltype(&NSLayoutConstraint::setInstalledView), NSLayoutConstraint&, Badge<UIView>,
                    std::shared_ptr<UIView>>);
static_assert(
    takes<decltype(&TMURLRequest::runInQueue), TMURLRequest&, Badge<TMNetworkQueue>, std::shared_ptr<TMNetworkQueue>>);
// The key is that of the base class UIBarItemHost, and the host pointer has the same type, so this
// one pair of members serves whatever derives from it. OwnBar below is such a derived class.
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
// The key names the scroll view's own pan recognizer, not the general UIGestureRecognizer, so
// other recognizers cannot report touches through these two members.
static_assert(takes<decltype(&UIScrollView::touchBegan), UIScrollView&, Badge<UIScrollViewPanGestureRecognizer>>);
static_assert(
    takes<decltype(&UIScrollView::touchEndedWithoutDrag), UIScrollView&, Badge<UIScrollViewPanGestureRecognizer>>);
static_assert(takes<decltype(&UIActionSheet::dimmingTapped), UIActionSheet&, Badge<UIAlertDimmingView>>);
static_assert(takes<decltype(&UIApplication::windowBecameVisible), UIApplication&, Badge<UIWindow>, UIWindow*>);
static_assert(takes<decltype(&UIApplication::windowHidden), UIApplication&, Badge<UIWindow>, UIWindow*>);
static_assert(takes<decltype(&UIApplication::windowBecameKey), UIApplication&, Badge<UIWindow>, UIWindow*>);
static_assert(takes<decltype(&UIApplication::windowGone), UIApplication&, Badge<UIWindow>, UIWindow*>);
// The object is a const UIApplication&, so this also pins the member as const: a non-const
// keyWindowPointer could not be invoked on it. UITabBar::controller is held to the same below.
static_assert(takes<decltype(&UIApplication::keyWindowPointer), const UIApplication&, Badge<UIWindow>>);
static_assert(takes<decltype(&UITabBar::setController), UITabBar&, Badge<UITabBarController>, UITabBarController*>);
static_assert(takes<decltype(&UITabBar::controller), const UITabBar&, Badge<UITabBarController>>);
static_assert(takes<decltype(&UIGestureRecognizer::detachedFromView), UIGestureRecognizer&, Badge<UIView>>);
static_assert(takes<decltype(&UIView::setViewControllerPointer), UIView&, Badge<UIViewController>, UIViewController*>);
// Names the nested TableState from outside the cell, so that type has to stay public even though
// only UITableView may pass one in.
static_assert(takes<decltype(&UITableViewCell::applyTableState), UITableViewCell&, Badge<UITableView>,
                    UITableViewCell::TableState>);
static_assert(takes<decltype(&UITableViewCell::setShowingDeleteConfirmation), UITableViewCell&, Badge<UITableView>,
                    bool, std::string>);
static_assert(takes<decltype(&UITableViewCell::setReadiedIn), UITableViewCell&, Badge<UITableView>, UITableView*>);
static_assert(takes<decltype(&UITableViewHeaderFooterView::setGroupedLook), UITableViewHeaderFooterView&,
                    Badge<UITableView>, bool>);
// The reverse direction of the cell members above: there the table holds the key to the cell, here
// the cell holds the key to the table. Each also passes itself as a plain pointer, because the
// badge proves only the calling class, not which cell is calling.
static_assert(
    takes<decltype(&UITableView::editControlTappedInCell), UITableView&, Badge<UITableViewCell>, UITableViewCell*>);
static_assert(
    takes<decltype(&UITableView::deleteConfirmedInCell), UITableView&, Badge<UITableViewCell>, UITableViewCell*>);
static_assert(
    takes<decltype(&UITableView::accessoryTappedInCell), UITableView&, Badge<UITableViewCell>, UITableViewCell*>);
static_assert(takes<decltype(&UICollectionReusableView::setReuseIdentifier), UICollectionReusableView&,
                    Badge<UICollectionView>, std::string>);
static_assert(takes<decltype(&UICollectionViewLayout::setCollectionView), UICollectionViewLayout&,
                    Badge<UICollectionView>, UICollectionView*>);
// UITabBarController gives each of three classes its own entry: UITabBar here, then
// UIViewController and UINavigationController. One class's badge does not fit another's member, so
// moving a call between these classes means changing the key in the header, here and in the class
// that makes it.
static_assert(takes<decltype(&UITabBarController::userSelectedIndex), UITabBarController&, Badge<UITabBar>, int64_t>);
static_assert(takes<decltype(&UITabBarController::tabBarItemsChanged), UITabBarController&, Badge<UIViewController>>);
static_assert(
    takes<decltype(&UITabBarController::updateTabBarVisibility), UITabBarController&, Badge<UINavigationController>>);
static_assert(takes<decltype(&UIViewController::rootViewWillMoveToWindow), UIViewController&, Badge<UIView>, UIWindow*,
                    UIWindow*>);
static_assert(takes<decltype(&UIViewController::rootViewDidMoveToWindow), UIViewController&, Badge<UIView>, UIWindow*,
                    UIWindow*>);
static_assert(takes<decltype(&UIViewController::containerTransitionBegan), UIViewController&,
                    Badge<uikit_internal::AppearanceTransition>>);
static_assert(takes<decltype(&UIViewController::containerTransitionEnded), UIViewController&,
                    Badge<uikit_internal::AppearanceTransition>>);
// The source is a std::function, which is why the refused call below can pass nullptr for it: that
// converts to an empty function and leaves the key as the only error.
static_assert(takes<decltype(&YVSession::setLastUserAccountSource), YVSession&, Badge<YVLoginManager>,
                    std::function<std::optional<std::string>()>>);
// Constructors that only the class's own create() may call (it makes the shared owner first).
static_assert(std::is_constructible_v<ExpandTableViewController, Badge<ExpandTableViewController>>);
// is_constructible_v judges access from outside the class, so the constructor itself must be
// public; std::make_shared needs that too. What limits its use is the badge argument, which
// outside code cannot produce.
static_assert(std::is_constructible_v<YVDadaFilterViewController, Badge<YVDadaFilterViewController>>);
#else
// A bar of one's own: it may make the bars' key, but only inside its own members.
class OwnBar : public UIBarItemHost {
public:
    // Empty because the code here is only compiled, never run. OwnBar serves merely as a type that
    // really derives from UIBarItemHost.
    void barItemDidChange(UIBarItem*) override {}
};

// Objects come in as references, so no constructor or factory of theirs can add an error of its
// own. Every key is written {} and takes its type from the member's parameter, which leads to the
// private constructor. Were that parameter changed to, say, a pointer or a bool, {} would become
// null or false, the line would compile, and the check would notice. All other arguments must stay
// valid for their parameters.
void misuse(CLLocationManager& manager, CAEmitterLayer& layer, CAEmitterCell& cell, NSLayoutConstraint& constraint,
            TMURLRequest& request, UIBarItem& item, UINavigationItem& navigationItem, UIImagePickerController& picker,
            OwnBar& bar) {
    // This line is not marked refused, so it has to compile: shared() is open to everyone, and
    // only the keyed members called on it are closed.
    auto& service = yv::LocationServices::shared();
    service.addManager({}, &manager);                                       // refused
    service.removeManager({}, &manager);                                    // refused
    service.noteFix({}, CLLocation());                                      // refused
    manager.serviceAuthorizationChanged({}, kCLAuthorizationStatusDenied);  // refused
    manager.serviceDeviceMoved({});                                         // refused
    yv::Microphone::noteCallbackRunning({}, true);                          // refused
    layer.cellBirthRateChanged({});                                         // refused
    // nullptr converts to an empty std::shared_ptr<CAEmitterLayer>, so the second argument is well
    // formed and the failure comes from {} alone.
    cell.setEmitterLayer({}, nullptr);                                      // refused
    constraint.setInstalledView({}, nullptr);                               // refused
    request.runInQueue({}, nullptr);                                        // refused
    // &bar converts to UIBarItemHost* through public inheritance. Having a genuine host at hand is
    // not enough: this free function is not a member of the bar, so it still cannot make the key.
    item.setHost({}, &bar);                                                 // refused
    item.leaveHost({}, &bar);                                               // refused
    navigationItem.setBar({}, nullptr);                                     // refused
    navigationItem.leaveBar({}, nullptr);                                   // refused
    yv::PushService::shared().registrationRequested({});                    // refused
    picker.finishPicking({}, UIImagePickerMediaInfo());                     // refused
    picker.cancelPicking({});                                               // refused
    picker.makeCancelItem({});                                              // refused
}

// Same scheme for the view classes. window is a pointer because the members below take it as one;
// it is passed along and never dereferenced.
void misuseViews(UIScrollView& scroll, UIActionSheet& sheet, UITabBar& tabBar, UIGestureRecognizer& recognizer,
                 UIView& view, UITableViewCell& cell, UITableViewHeaderFooterView& header, UITableView& table,
                 UICollectionReusableView& reusable, UICollectionViewLayout& layout, UITabBarController& tabs,
                 UIViewController& controller, UIWindow* window) {
    scroll.touchBegan({});             // refused
    scroll.touchEndedWithoutDrag({});  // refused
    sheet.dimmingTapped({});           // refused
    // Also has to compile, as it is unmarked. The dereference needs no running application, since
    // this function is never called.
    auto& application = *UIApplication::sharedApplication();
    application.windowBecameVisible({}, window);               // refused
    application.windowHidden({}, window);                      // refused
    application.windowBecameKey({}, window);                   // refused
    application.windowGone({}, window);                        // refused
    (void)application.keyWindowPointer({});                    // refused
    // Setter and getter are refused separately. The getter's result is cast to void so that an
    // ignored return value cannot raise a diagnostic besides the key's.
    tabBar.setController({}, &tabs);                           // refused
    (void)tabBar.controller({});                               // refused
    recognizer.detachedFromView({});                           // refused
    view.setViewControllerPointer({}, &controller);            // refused
    cell.applyTableState({}, UITableViewCell::TableState());   // refused
    // The literal converts to the std::string parameter, and the assertion above lists that type
    // as the member declares it. If the title's type changes, both places must follow.
    cell.setShowingDeleteConfirmation({}, true, "Delete");     // refused
    cell.setReadiedIn({}, &table);                             // refused
    header.setGroupedLook({}, true);                           // refused
    table.editControlTappedInCell({}, &cell);                  // refused
    table.deleteConfirmedInCell({}, &cell);                    // refused
    table.accessoryTappedInCell({}, &cell);                    // refused
    reusable.setReuseIdentifier({}, "cell");                   // refused
    layout.setCollectionView({}, nullptr);                     // refused
    tabs.userSelectedIndex({}, 0);                             // refused
    tabs.tabBarItemsChanged({});                               // refused
    tabs.updateTabBarVisibility({});                           // refused
    // Both window parameters are UIWindow*, so a real pointer and nullptr are equally acceptable
    // and their order has no bearing on the refusal.
    controller.rootViewWillMoveToWindow({}, window, nullptr);  // refused
    controller.rootViewDidMoveToWindow({}, window, nullptr);   // refused
    controller.containerTransitionBegan({});                   // refused
    controller.containerTransitionEnded({});                   // refused
}

void misuseApplication(YVSession& session) {
    session.setLastUserAccountSource({}, nullptr);                                                        // refused
    // The badge type is spelled out here because make_shared deduces its parameters and could not
    // deduce one from a bare {}. It also puts the forbidden construction on this very line, in
    // this function, rather than inside the library's headers, so the error is reported where the
    // mark stands.
    auto chooser = std::make_shared<ExpandTableViewController>(yv::Badge<ExpandTableViewController>{});   // refused
    auto filter = std::make_shared<YVDadaFilterViewController>(yv::Badge<YVDadaFilterViewController>{});  // refused
}
#endif

}  // namespace badge_misuse
