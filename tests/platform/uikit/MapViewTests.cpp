/*
 * Checks the map's region arithmetic and projection, then a map view's pins, selection and
 * callouts, and at the end a rendered picture. The map view tests set the region first, since pin
 * positions depend on it, and the delegate before adding an annotation, since adding is what asks
 * it for a view. PlaceAnnotation supplies the texts a callout shows, while PinDelegate supplies
 * the views and counts its calls. Expected positions are worked out from the view's centre, where
 * the region's centre lands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/uikit/MKMapView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/Golden.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {
const bool kMapViewReset = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

// The map page's annotation: a coordinate, the place's name and "(%f,%f)".
class PlaceAnnotation : public NSObject, public MKAnnotation {
public:
    // The subtitle is formatted once, with the six decimals of %f, so 39.9 reads 39.900000. A
    // coordinate in the usual ranges needs at most 24 characters, and snprintf would cut a longer
    // text to the buffer.
    PlaceAnnotation(CLLocationCoordinate2D c, std::optional<std::string> title) : c_(c), title_(std::move(title)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%f,%f)", c.latitude, c.longitude);
        subtitle_ = buf;
    }
    CLLocationCoordinate2D coordinate() const override { return c_; }
    std::optional<std::string> title() const override { return title_; }
    std::optional<std::string> subtitle() const override { return subtitle_; }

private:
    CLLocationCoordinate2D c_;
    std::optional<std::string> title_;
    std::string subtitle_;
};

class PinDelegate : public MKMapViewDelegate {
public:
    std::shared_ptr<MKAnnotationView> mapViewViewForAnnotation(MKMapView* map,
                                                               const std::shared_ptr<MKAnnotation>& a) override {
        // A view is made only when the map has none to reuse under this identifier, so the string
        // must be the same in both calls.
        auto view = map->dequeueReusableAnnotationViewWithIdentifier("CurrentUserAnnotationView");
        if (!view) view = std::make_shared<MKPinAnnotationView>(a, "CurrentUserAnnotationView");
        view->canShowCallout = true;
        ++made;
        return view;
    }
    void mapViewRegionDidChangeAnimated(MKMapView*, bool animated) override { changes.push_back(animated); }
    void mapViewDidSelectAnnotationView(MKMapView*, MKAnnotationView*) override { ++selected; }
    int made = 0, selected = 0;
    std::vector<bool> changes;
};

// Well off the equator, so cos(latitude), about 0.767 here, makes the latitude and longitude spans
// differ visibly.
const CLLocationCoordinate2D kBeijing{39.9, 116.4};
}  // namespace

TEST(MapGeometry, RegionArithmetic) {
    // Centre and span fitted to a 320 × 568 view: the longitude span stays, the latitude span
    // grows to the view's proportions (Mercator: about × H/W × cos(latitude)).
    MKCoordinateRegion asked{kBeijing, {0.019, 0.019}};
    auto fit = MKCoordinateRegionThatFits(asked, {320, 568});
    EXPECT_DOUBLE_EQ(fit.span.longitudeDelta, 0.019);
    // 0.019 × 568 / 320 × 0.767 is about 0.0259. The cosine is taken at the centre only, while the
    // Mercator scale varies across the span, hence the looser tolerance.
    EXPECT_NEAR(fit.span.latitudeDelta, 0.019 * 568 / 320 * std::cos(39.9 * M_PI / 180), 2e-5);
    EXPECT_EQ(fit.center, kBeijing);
    // A wide view widens the longitude span instead.
    auto wide = MKCoordinateRegionThatFits(asked, {568, 320});
    EXPECT_NEAR(wide.span.latitudeDelta, 0.019, 1e-12);
    EXPECT_NEAR(wide.span.longitudeDelta, 0.019 * 568 / 320 / std::cos(39.9 * M_PI / 180), 2e-5);
    // Nothing to fit into, or nothing asked: unchanged.
    EXPECT_EQ(MKCoordinateRegionThatFits(asked, {0, 0}), asked);
    // The projection reads back.
    CGPoint p = MKMapPointForCoordinate(kBeijing);
    auto back = MKCoordinateForMapPoint(p);
    EXPECT_NEAR(back.latitude, 39.9, 1e-9);
    EXPECT_NEAR(back.longitude, 116.4, 1e-9);
    EXPECT_NEAR(MKMapPointForCoordinate({0, 0}).y, 0.5, 1e-12);
}

TEST(MapView, PointsAndCoordinatesOfTheRegion) {
    auto map = std::make_shared<MKMapView>(CGRectMake(0, 0, 320, 568));
    map->setRegion({kBeijing, {0.019, 0.019}}, true);
    auto r = map->region();
    EXPECT_DOUBLE_EQ(r.span.longitudeDelta, 0.019);
    CGPoint centre = map->convertCoordinateToPointToView(kBeijing, nullptr);
    EXPECT_NEAR(centre.x, 160, 1e-6);
    EXPECT_NEAR(centre.y, 284, 1e-6);
    CGPoint east = map->convertCoordinateToPointToView({39.9, 116.4 + 0.019 / 2}, nullptr);
    EXPECT_NEAR(east.x, 320, 1e-6);
    // Longitude is linear in x, so half of 0.019 holds to 1e-9; latitude is not linear in y under
    // Mercator, so it is allowed 1e-4.
    auto corner = map->convertPointToCoordinateFromView({0, 0}, nullptr);
    EXPECT_NEAR(corner.longitude, 116.4 - 0.0095, 1e-9);
    EXPECT_NEAR(corner.latitude, 39.9 + r.span.latitudeDelta / 2, 1e-4);  // nearly half the span above
    // The point lies 0.01 west of the centre, beyond the half span of 0.0095, so its x is about
    // -8.4: conversion must not clamp to the map's bounds.
    auto round =
        map->convertPointToCoordinateFromView(map->convertCoordinateToPointToView({39.91, 116.39}, nullptr), nullptr);
    EXPECT_NEAR(round.latitude, 39.91, 1e-9);
    EXPECT_NEAR(round.longitude, 116.39, 1e-9);
}

TEST(MapView, PinsCalloutsAndTheDelegate) {
    auto window = testenv::keyWindow();
    auto map = std::make_shared<MKMapView>(CGRectMake(0, 0, 320, 568));
    auto delegate = std::make_shared<PinDelegate>();
    map->setDelegate(delegate);
    window->addSubview(map);
    map->setRegion({kBeijing, {0.019, 0.019}}, true);
    auto place = std::make_shared<PlaceAnnotation>(kBeijing, "天安门");
    map->addAnnotation(place);
    EXPECT_EQ(delegate->made, 1);
    auto pin = map->viewForAnnotation(place.get());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->reuseIdentifier(), "CurrentUserAnnotationView");
    // The map's centre is (160, 284), so a 16 × 40 pin with its tip there has x = 160 - 8 = 152
    // and y = 284 - 40 = 244.
    window->layoutIfNeeded();
    // The needle's end is on the coordinate: the pin stands above the centre of the map.
    EXPECT_EQ(NSStringFromCGRect(pin->frame()), "{{152, 244}, {16, 40}}");
    EXPECT_EQ(place->subtitle(), "(39.900000,116.400000)");

    // A tap on the pin selects it and shows the callout above it; a tap elsewhere deselects.
    yv::UITouchSimulation::tap({160, 260});
    EXPECT_EQ(delegate->selected, 1);
    ASSERT_NE(map->calloutView(), nullptr);
    EXPECT_EQ(map->selectedAnnotations().size(), 1u);
    EXPECT_LE(CGRectGetMaxY(map->calloutView()->frame()), 244);
    // Searching the printed view tree finds the texts without relying on which views inside the
    // callout hold them.
    EXPECT_NE(map->recursiveDescription().find("\"天安门\""), std::string::npos);
    EXPECT_NE(map->recursiveDescription().find("\"(39.900000,116.400000)\""), std::string::npos);
    yv::UITouchSimulation::tap({40, 500});
    EXPECT_EQ(map->calloutView(), nullptr);
    EXPECT_TRUE(map->selectedAnnotations().empty());

    // A place without a name: the callout shows the coordinates only.
    auto nameless = std::make_shared<PlaceAnnotation>(CLLocationCoordinate2D{39.905, 116.405}, std::nullopt);
    map->addAnnotation(nameless);
    map->selectAnnotation(nameless, false);
    ASSERT_NE(map->calloutView(), nullptr);
    // One subview, for the coordinates: no empty label stands in for the missing title.
    EXPECT_EQ(map->calloutView()->subviews().size(), 1u);
    // Removed annotations give their views back for reuse.
    map->removeAnnotation(place);
    EXPECT_EQ(map->viewForAnnotation(place.get()), nullptr);
    map->addAnnotation(std::make_shared<PlaceAnnotation>(CLLocationCoordinate2D{39.9, 116.41}, "again"));
    EXPECT_EQ(map->annotations().size(), 2u);
}

TEST(MapView, PinAndCalloutGolden) {
    auto map = std::make_shared<MKMapView>(CGRectMake(0, 0, 240, 200));
    auto delegate = std::make_shared<PinDelegate>();
    map->setDelegate(delegate);
    // This view is wider than tall, so fitting widens the longitude span to about 0.012 × 240 /
    // 200 / 0.767 = 0.0188.
    map->setRegion({kBeijing, {0.012, 0.012}}, false);
    auto place = std::make_shared<PlaceAnnotation>(kBeijing, "天安门广场");
    map->addAnnotation(place);
    map->selectAnnotation(place, false);
    // At scale 2 the 240 × 200 map becomes 480 × 400 pixels, drawn without the map being in a
    // window.
    auto canvas = yv::UIRender::renderView(*map, 2);
    EXPECT_EQ(testenv::compareWithGolden(*canvas, "platform/uikit", "map_pin_callout"), "");
}
