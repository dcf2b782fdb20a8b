/*
 * Shows one place as a pin on a map under a navigation bar. Loading the view creates the map, sets
 * its delegate, derives region and pin from the place's coordinate texts, and then lays the bar
 * over it. The map asks back for the pin's view, and the bar asks back when its arrow is tapped.
 */
#include "Yovenaiphone/answertab/YVMapViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Yovenaiphone/answertab/CustomAnnotation.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UINavigationController.h"

double YVMapViewController::coordinateValue(const std::string& text) {
    // The C locale's decimal point, whatever the process's locale.
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so "39.9 N" reads as 39.9. When nothing
    // was consumed, `end` still equals the start of the text, which tells unreadable input from a
    // real "0".
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return 0;
    return value;
}

std::string YVMapViewController::coordinateSubtitle(double latitude, double longitude) {
    char buffer[128];
    // %f prints six decimals, so 39.9042 and 116.4 become "(39.904200,116.400000)".
    std::snprintf(buffer, sizeof buffer, "(%f,%f)", latitude, longitude);
    return buffer;
}

void YVMapViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVMapViewController>();
    mapView = std::make_shared<MKMapView>(CGRectMake(0, 0, 320, view()->bounds().size.height));
    // The delegate is set before the pin is added, so the map can ask this controller for the
    // pin's view.
    mapView->setDelegate(me);
    view()->addSubview(mapView);
    navigationItem()->setTitle(location && location->name ? *location->name : std::string());
    annotationForMapView();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, view()->bounds().size.width, YVTopBarHeight()));
    navigationBar->setDelegate(me);
    navigationBar->setLeftArrowBackItemWithWord("返回", "位置", me);
    // Added after the map, which fills the view from its top edge, so that the bar lies above it.
    view()->addSubview(navigationBar);
}

void YVMapViewController::annotationForMapView() {
    const double latitude = location && location->latitude ? coordinateValue(*location->latitude) : 0;
    const double longitude = location && location->longitude ? coordinateValue(*location->longitude) : 0;
    const CLLocationCoordinate2D centre = CLLocationCoordinate2DMake(latitude, longitude);
    const MKCoordinateRegion region = MKCoordinateRegionMake(centre, MKCoordinateSpanMake(kSpan, kSpan));
    mapView->setRegion(mapView->regionThatFits(region), true);
    annotation = std::make_shared<CustomAnnotation>(centre);
    // Without a name the pin keeps its own title and only the coordinates are set.
    if (location && location->name) annotation->titleText = location->name;
    annotation->subtitleText = coordinateSubtitle(latitude, longitude);
    mapView->addAnnotation(annotation);
}

std::shared_ptr<MKAnnotationView> YVMapViewController::mapViewViewForAnnotation(
    MKMapView* map, const std::shared_ptr<MKAnnotation>& shown) {
    std::shared_ptr<MKAnnotationView> pin =
        map ? map->dequeueReusableAnnotationViewWithIdentifier(kPinReuseIdentifier) : nullptr;
    // A reused view still belongs to its former annotation and must be given the new one; a new
    // view receives it in its constructor.
    if (pin)
        pin->setAnnotation(shown);
    else
        pin = std::make_shared<MKPinAnnotationView>(shown, kPinReuseIdentifier);
    pin->canShowCallout = true;
    return pin;
}

bool YVMapViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
