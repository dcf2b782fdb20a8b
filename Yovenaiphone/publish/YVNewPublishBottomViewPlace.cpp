// The place: one fix per start, named by the service, shown by the place button.
#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"

namespace {
// Any status other than an outright denial passes, so a user who has not yet answered the
// permission prompt counts as allowed and can already switch the place on.
bool locationAllowed() {
    return CLLocationManager::locationServicesEnabled() &&
           CLLocationManager::authorizationStatus() != kCLAuthorizationStatusDenied;
}
}  // namespace

// Can be called more than once: the manager, the button and the observer are each made behind
// their own guard, while the permission request, the start of updates and the button's position
// are repeated. It reads anonymousButton's centre, so that button must exist first.
void YVNewPublishBottomView::setUpLoCation() {
    if (hideLocationView) return;
    auto me = self<YVNewPublishBottomView>();
    if (!locationManager) {
        locationManager = std::make_shared<CLLocationManager>();
        locationManager->desiredAccuracy = kCLLocationAccuracyNearestTenMeters;
        locationManager->distanceFilter = 10;
        locationManager->setDelegate(me);
    }
    // A fix for the question being written: permission while the application is used is enough.
    if (yv::DeviceProfile::current().systemVersionNumber() >= 8.0) locationManager->requestWhenInUseAuthorization();
    locationManager->startUpdatingLocation();

    if (!newLocationBtn) {
        auto on = UIImage::imageNamed("publishBottomPositonBlueIcon.png");
        // A missing icon gives a zero size, which still leaves a button of 20 by 10 points; an
        // icon of 30 by 30 gives one of 50 by 40.
        const CGSize size = on ? on->size() : CGSizeZero;
        newLocationBtn = UIButton::buttonWithType(UIButtonType::Custom);
        newLocationBtn->setImage(on, UIControlStateNormal);
        // Selected means off here: the grey icon belongs to the selected state and the blue one to
        // the normal state. Code that reads isSelected() on this button has to invert it.
        newLocationBtn->setImage(UIImage::imageNamed("publishBottomPositonGrayIcon.png"), UIControlStateSelected);
        newLocationBtn->setFrame(CGRectMake(bounds().size.width * 0.5, 0, size.width + 20, size.height + 10));
        newLocationBtn->addTarget(me, &YVNewPublishBottomView::locationButtonClicked, UIControlEventTouchUpInside);
        addSubview(newLocationBtn);
    }
    // Replaces the position given by the frame above, which only settles the size, and does so on
    // every call, so the button keeps its distance from the anonymous box.
    newLocationBtn->setCenter(CGPointMake(anonymousButton->center().x - kToggleSpacing, kToggleRowY));
    dealWithShowLocationBtnAfterSetting();
    // Without the flag a second setup would register again, and one notification would then run
    // the callback twice.
    if (!observingLocation_) {
        observingLocation_ = true;
        NSNotificationCenter::defaultCenter().addObserver(
            me, kShowLocationNotification,
            yv::weakBind(this, &YVNewPublishBottomView::dealWithShowLocationBtnAfterSetting));
    }
}

// Brings locationEnabled and the button in line with the current permission. It runs from the
// setup, from the notification and from the composer before any setup, so neither the button nor
// the manager can be taken for granted.
void YVNewPublishBottomView::dealWithShowLocationBtnAfterSetting() {
    if (hideLocationView) return;
    if (locationAllowed()) {
        locationEnabled = true;
        // The button follows both the permission and the user's own choice.
        if (newLocationBtn) newLocationBtn->setSelected(!locationInfoShow);
        // Updates start again even when a fix is already held; the next fix then replaces it and
        // asks for a new name.
        if (locationManager) locationManager->startUpdatingLocation();
    } else {
        if (newLocationBtn) newLocationBtn->setSelected(true);
        locationEnabled = false;
        // Forgetting the fix leaves placeForPost nothing to send. locationInfoShow is left alone,
        // so the user's own choice shows again once permission returns.
        lastLocation.reset();
    }
}

void YVNewPublishBottomView::locationButtonClicked(UIButton*) {
    if (!newLocationBtn) return;
    auto keep = self<YVNewPublishBottomView>();
    YVStatisticsManager::buttonClickedAtPageExtra(newLocationBtn->isSelected() ? "closePositionBtn" : "openPositionBtn",
                                                  fatherViewControllerName, std::nullopt);
    if (locationAllowed()) {
        TMMessageCenter::defaultCenter()->cancelAllMessage();
        newLocationBtn->setSelected(!newLocationBtn->isSelected());
        // The choice is the inverse of the selected state. A tap on the grey button takes selected
        // from true to false, so locationInfoShow becomes true and the toast appears.
        locationInfoShow = !newLocationBtn->isSelected();
        if (!newLocationBtn->isSelected()) showToggleToast("定位开启");
        return;
    }
    newLocationBtn->setSelected(true);
    // The button stays grey without permission, but the wish is kept as on: after the user allows
    // the place in the settings, dealWithShowLocationBtnAfterSetting turns it blue without another
    // tap.
    locationInfoShow = true;
    const char* message = yv::DeviceProfile::current().systemVersionNumber() >= 6.0 ? kLocationDeniedMessage
                                                                                    : kLocationDeniedMessageBefore6;
    std::make_shared<UIAlertView>("", YVLocalizedString(message), nullptr, "我知道了")->show();
}

// Null means the post carries no place at all. That happens when the place is hidden, not
// permitted, switched off by the user, or when no fix has arrived yet.
std::shared_ptr<YVLocationObject> YVNewPublishBottomView::placeForPost() const {
    if (hideLocationView || !locationEnabled || !locationInfoShow || !lastLocation) return nullptr;
    auto place = YVLocationManager::sharedManager()->getCoordinateStringObject(lastLocation);
    // The name comes from a separate request and may still be absent, in which case the post
    // carries the coordinates alone.
    if (place) place->name = lastLocationName;
    return place;
}

void YVNewPublishBottomView::locationManagerDidUpdateLocations(CLLocationManager*,
                                                               const std::vector<CLLocation>& locations) {
    handleFix(locations);
}

// The older form of the Core Location callback hands over one location; wrapping it in a list lets
// both forms share handleFix.
void YVNewPublishBottomView::locationManagerDidUpdateToLocationFromLocation(CLLocationManager*,
                                                                            const CLLocation& newLocation,
                                                                            const std::optional<CLLocation>&) {
    handleFix({newLocation});
}

void YVNewPublishBottomView::handleFix(const std::vector<CLLocation>& locations) {
    if (locations.empty()) return;
    auto keep = self<YVNewPublishBottomView>();
    // Core Location lists the newest location last. It is stored even while locationEnabled is
    // false; only the stop and the name request are skipped then.
    lastLocation = locations.back();
    if (!locationEnabled) return;
    // Left running, the manager would deliver more fixes, and each would drop the name request in
    // flight and start another.
    if (locationManager) locationManager->stopUpdatingLocation();
    if (geoProvider) {
        // The old request loses its delegate before it is released, so a late answer for an
        // earlier fix cannot name this one.
        geoProvider->setDelegate(nullptr);
        geoProvider.reset();
    }
    TMParams params;
    params.set("latitude", YVLocationManager::coordinateText(lastLocation->coordinate.latitude));
    params.set("longitude", YVLocationManager::coordinateText(lastLocation->coordinate.longitude));
    geoProvider = std::make_shared<YVDataProvider>("location", params, &YVLocationContainerObject::classInfo());
    geoProvider->setDelegate(keep);
    // Started only after geoProvider is set, because both answer methods compare the caller with
    // that field and would ignore a request not yet stored there.
    geoProvider->startRefresh();
}

// Nothing is reset on failure: an earlier fix stays usable, and without one the post simply goes
// out without a place.
void YVNewPublishBottomView::locationManagerDidFailWithError(CLLocationManager*, const NSError& error) {
    TMLogInfo("location failed: %s %lld", error.domain.c_str(), static_cast<long long>(error.code));
}

void YVNewPublishBottomView::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                          const std::shared_ptr<TMSerializable>& result) {
    // The null test matters on its own: with no request pending geoProvider.get() is null too, and
    // a null provider would pass the comparison.
    if (!provider || provider != geoProvider.get()) return;
    // This may destroy the object behind provider, so the pointer must not be used below; result
    // has its own shared ownership.
    geoProvider.reset();
    auto answer = std::dynamic_pointer_cast<YVLocationContainerObject>(result);
    if (!answer || !locationEnabled) return;
    // An answer without a location clears the name rather than keeping the one from an earlier
    // fix.
    lastLocationName = answer->location ? answer->location->name : std::nullopt;
}

void YVNewPublishBottomView::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (!provider || provider != geoProvider.get()) return;
    geoProvider.reset();
    // The bar opened no loading toast; one that shows belongs to its composer.
    TMLogInfo("place name failed: %s %lld", error.domain.c_str(), static_cast<long long>(error.code));
}

// Stops the two requests the bar can have pending, the user's score and the place name. The fix
// and a name already received stay, so placeForPost still works when submit calls this first.
void YVNewPublishBottomView::celarProvider() {
    YVUserInfoManager::share()->stopRequestUserInfo();
    if (geoProvider) {
        geoProvider->setDelegate(nullptr);
        geoProvider.reset();
    }
}
