#pragma once
// The map page: one place on a map, centred at street scale (a span of 0.019 degrees either way,
// fitted by the map to its view), with one pin whose callout gives the place's name and its
// coordinates as "(%f,%f)". The place is set before the view loads; the page is pushed on a
// navigation controller and its bar's back arrow ("返回", titled "位置") pops it.
//
// A coordinate text is read as a number the way the answers' decimal texts are ("39.9" → 39.9);
// a text that is no finite number reads as 0, as an absent one does.
#include <memory>
#include <string>

#include "platform/uikit/MKMapView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class CustomAnnotation;
class YVLocationObject;
class YVNavigationBar;

class YVMapViewController : public UIViewController, public MKMapViewDelegate, public UINavigationBarDelegate {
public:
    static constexpr const char* kPinReuseIdentifier = "CurrentUserAnnotationView";
    // The span in degrees, as the single-precision value the design gives.
    static constexpr double kSpan = static_cast<double>(0.019f);

    YVMapViewController() = default;

    std::shared_ptr<YVLocationObject> location;
    void setLocation(std::shared_ptr<YVLocationObject> place) { location = std::move(place); }

    std::shared_ptr<MKMapView> mapView;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<CustomAnnotation> annotation;

    void viewDidLoad() override;

    // The text of one coordinate as a number.
    static double coordinateValue(const std::string& text);
    // "(%f,%f)" of latitude and longitude.
    static std::string coordinateSubtitle(double latitude, double longitude);

    // MKMapViewDelegate
    std::shared_ptr<MKAnnotationView> mapViewViewForAnnotation(
        MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation) override;
    // UINavigationBarDelegate: the back arrow.
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

private:
    void annotationForMapView();
};
