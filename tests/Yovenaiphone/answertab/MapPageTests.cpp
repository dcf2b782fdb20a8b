// The map page: region and pin from a place record (centre, street-scale span fitted to the
// view, callout texts), the coordinate texts it reads, its layout and its back arrow.
#include <cmath>

#include "Yovenaiphone/answertab/CustomAnnotation.h"
#include "Yovenaiphone/answertab/YVMapViewController.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"
#include "tests/support/DumpGolden.h"

using namespace answertabtest;

namespace {

// Builds a record whose fields may be absent. An absent coordinate and a text that is no number
// are different inputs, though the page reads both as 0.
std::shared_ptr<YVLocationObject> mapPagePlace(std::optional<std::string> latitude,
                                               std::optional<std::string> longitude, std::optional<std::string> name) {
    auto place = std::make_shared<YVLocationObject>();
    place->latitude = std::move(latitude);
    place->longitude = std::move(longitude);
    place->name = std::move(name);
    return place;
}

// Fixture with a plain root page under the map, so that there is something to pop back to. The
// root is declared before the navigation controller because members are initialised in that order
// and the second uses the first.
class MapPage : public AnswertabTest {
protected:
    std::shared_ptr<UIViewController> below = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> nav = std::make_shared<UINavigationController>(below);
    std::shared_ptr<YVMapViewController> page;

    MapPage() {
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }
    // The place is handed over before the push, so the page already has it when its view is
    // loaded.
    void open(std::shared_ptr<YVLocationObject> place) {
        page = std::make_shared<YVMapViewController>();
        page->setLocation(std::move(place));
        nav->pushViewController(page, false);
        window->layoutIfNeeded();
        settle(0.1);
    }
};

TEST_F(MapPage, RegionAndPinFromThePlace) {
    struct Case {
        const char* name;
        std::shared_ptr<YVLocationObject> place;
        double latitude, longitude;
        std::optional<std::string> title;
        std::string subtitle;
    };
    // The subtitle is written from the numbers the page read, with six decimals, and not copied
    // from the record: "39.9" comes back as 39.900000. "nan" is a case of its own because common
    // number parsers accept it, while the page has to treat it as 0.
    const std::vector<Case> cases = {
        {"a named place", mapPagePlace("39.9", "116.4", "天安门"), 39.9, 116.4, "天安门", "(39.900000,116.400000)"},
        {"no name: coordinates only", mapPagePlace("31.2304", "121.4737", std::nullopt), 31.2304, 121.4737,
         std::nullopt, "(31.230400,121.473700)"},
        {"southern and western", mapPagePlace("-33.8688", "-70.5", "圣地亚哥"), -33.8688, -70.5, "圣地亚哥",
         "(-33.868800,-70.500000)"},
        {"texts that are no numbers read as 0", mapPagePlace("北纬", "nan", "某处"), 0, 0, "某处",
         "(0.000000,0.000000)"},
        {"no coordinates", mapPagePlace(std::nullopt, std::nullopt, std::nullopt), 0, 0, std::nullopt,
         "(0.000000,0.000000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.place);
        ASSERT_TRUE(page->mapView);
        const MKCoordinateRegion region = page->mapView->region();
        EXPECT_DOUBLE_EQ(region.center.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(region.center.longitude, c.longitude);
        // The 0.019-degree span either way, fitted by the map to its tall view.
        const MKCoordinateRegion wanted = page->mapView->regionThatFits(
            {{c.latitude, c.longitude}, {YVMapViewController::kSpan, YVMapViewController::kSpan}});
        EXPECT_NEAR(region.span.latitudeDelta, wanted.span.latitudeDelta, 1e-9);
        EXPECT_NEAR(region.span.longitudeDelta, wanted.span.longitudeDelta, 1e-9);
        ASSERT_EQ(page->mapView->annotations().size(), 1u);
        auto pin = page->mapView->annotations().front();
        EXPECT_DOUBLE_EQ(pin->coordinate().latitude, c.latitude);
        EXPECT_DOUBLE_EQ(pin->coordinate().longitude, c.longitude);
        // An absent name stays absent on the pin, so the callout has coordinates only, but the
        // navigation item further down gets an empty text for it.
        EXPECT_EQ(pin->title(), c.title);
        EXPECT_EQ(pin->subtitle(), c.subtitle);
        auto view = page->mapView->viewForAnnotation(pin.get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->reuseIdentifier(), "CurrentUserAnnotationView");
        EXPECT_TRUE(view->canShowCallout);
        EXPECT_TRUE(dynamic_cast<MKPinAnnotationView*>(view.get()));
        EXPECT_EQ(page->navigationItem()->title(), c.title.value_or(""));
        // Back to the root page, so the next case pushes its map onto a stack of one.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(MapPage, LayoutWithTheCalloutOpen) {
    open(mapPagePlace("39.9", "116.4", "天安门"));
    // Selected without animation and laid out once more, so the callout has its final frame before
    // the view tree is dumped.
    page->mapView->selectAnnotation(page->mapView->annotations().front(), false);
    window->layoutIfNeeded();
    // An empty result means that the tree matches the stored dump; any other text appears in the
    // failure message.
    EXPECT_EQ(testenv::compareWithDump(page->view()->recursiveDescription(), "Yovenaiphone/answertab", "map-page"), "");
}

// The arrow's handler is called directly. The fixture's own pointer keeps the page alive after the
// pop, which allows the second call on a page that has no navigation stack any more.
TEST_F(MapPage, BackArrowPops) {
    open(mapPagePlace("39.9", "116.4", "天安门"));
    EXPECT_TRUE(page->navigationBarShouldPopItem(page->navigationBar.get(), nullptr));
    settle(0.5);
    EXPECT_EQ(nav->topViewController(), below);
    // Off any navigation stack the arrow does nothing.
    EXPECT_TRUE(page->navigationBarShouldPopItem(page->navigationBar.get(), nullptr));
}

}  // namespace
