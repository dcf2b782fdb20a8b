// The tour, headless, against the demo service in the test process, one case per stop list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TMCommon/TMHelpers/TMLog.h"
#include "app/tour/Tour.h"
#include "app/tour/TourChecks.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourFreshCopy.h"
#include "app/tour/TourStops.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindowInput.h"
#include "service/src/DemoService.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {

// The demo service in the test process, on the test's clock, with the requests it received.
class TourService {
public:
    // `offerUpdate`: the login list opens on the update alert; a service as people start it
    // (scripts/run) offers none.
    explicit TourService(bool offerUpdate = true) {
        auto clock = testenv::clock();
        DemoServiceOptions options;
        options.dataDir = testenv::sandbox() + "/demo-service";
        options.offerUpdate = offerUpdate;
        options.clock = [clock] {
            return std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::duration<double>(clock->now())));
        };
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mu_);
            requests_.push_back(line);
        };
        service_ = std::make_unique<DemoService>(options);
    }
    ~TourService() { service_->stop(); }
    DemoService& service() { return *service_; }
    bool received(const std::string& uri) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto& line : requests_)
            if (line.find(uri) != std::string::npos) return true;
        return false;
    }

private:
    std::mutex mu_;
    std::vector<std::string> requests_;
    std::unique_ptr<DemoService> service_;
};

// Screens that can go back (pushed or presented) where the phone offers no way back that Escape
// could take: a developer's test screen without a control to leave it, the answer tab's asking
// page and its question-type list (left by choosing), the tour's own screen of composer pieces,
// and the photo browser (a tap anywhere closes it).
const std::set<std::string> kNoWayBack = {"SWTestViewController", "YVAnswerViewController",
                                          "YVDadaSelectQuestionTypeViewController", "yv::tour::PublishPiecesTourScreen",
                                          "PHBPhotoScrollViewController"};

// Whether the screen in front was pushed above a navigation stack's root or presented.
bool frontScreenCanGoBack() {
    for (UIViewController* c = UIApplication::sharedApplication()->frontmostScreen(); c;
         c = c->parentViewControllerPointer()) {
        if (c->presentingViewController()) return true;
        if (auto* nav = dynamic_cast<UINavigationController*>(c->parentViewControllerPointer()))
            if (!nav->viewControllers().empty() && nav->viewControllers().front().get() != c) return true;
    }
    return false;
}

// Each stop list alone, from a fresh launch and its own preparation (ctest runs the lists side by
// side; the application's --tour runs them one after another): every stop shows the screen it
// expects, has a view dump and a picture, and nothing failed on the way. At every stop whose
// screen can go back, the desktop's Escape finds the way back (but on the screens that have none).
class TourList : public testing::TestWithParam<yv::tour::StopList> {};

TEST_P(TourList, EveryStopShowsItsScreen) {
    const auto& list = GetParam();
    const std::vector<yv::tour::StopList> lists = {list};
    const size_t expected = list.stops.size();

    TourService demo;
    ASSERT_GT(demo.service().start(), 0);
    apptest::launch(demo.service().serverURL());

    const std::string directory = testenv::sandbox() + "/tour";
    const uint64_t renderings = yv::DrawingRenderer::requested();
    // Each list runs in a process of its own here, but the sanitizer runs share a process among
    // a suite's cases, where an earlier case may have loaded the renderer already.
    const bool rendererLoadedBefore = yv::VectorPictures::libraryLoaded();
    std::vector<std::string> noEscape;
    const auto report = yv::tour::run(lists, directory, [&](const yv::tour::StopResult& stop) {
        if (frontScreenCanGoBack() && !kNoWayBack.contains(stop.shownScreen) && yv::WindowInput::goBackTarget().empty())
            noEscape.push_back(stop.name + " (" + stop.shownScreen + ")");
    });
    demo.service().stop();
    EXPECT_TRUE(noEscape.empty()) << "Escape finds no way back at: " << testing::PrintToString(noEscape);
    // Every picture is shown at the device scale at its own pixels, scaled down, or at a size the
    // build rendered: none is rendered, and the vector renderer is never loaded.
    yv::DrawingRenderer::waitUntilIdle();
    EXPECT_EQ(yv::DrawingRenderer::requested(), renderings);
    if (!rendererLoadedBefore) EXPECT_FALSE(yv::VectorPictures::libraryLoaded()) << "the tour loaded librsvg";

    EXPECT_TRUE(report.ok()) << report.summary();
    ASSERT_EQ(report.stops.size(), expected);
    for (const auto& stop : report.stops) {
        SCOPED_TRACE(stop.name);
        EXPECT_EQ(stop.shownScreen, stop.expectedScreen);
        EXPECT_TRUE(stop.failures.empty()) << report.summary();
        EXPECT_NE(stop.dump.find("UIWindow"), std::string::npos);
        EXPECT_GT(std::filesystem::file_size(stop.dumpPath), 0u);
        EXPECT_GT(std::filesystem::file_size(stop.picturePath), 1000u);
    }
    EXPECT_TRUE(std::filesystem::exists(directory + "/tour.txt"));
    // The application talked to the service on the way: its message poll was answered.
    EXPECT_TRUE(demo.received("/front/checkupdate"));
}

}  // namespace

namespace yv::tour {
// A list's name in test output.
void PrintTo(const StopList& list, std::ostream* out) { *out << list.name; }
}  // namespace yv::tour

namespace {

// A test name takes no "-": "robot-more" runs as TourList.EveryStopShowsItsScreen/robot_more.
INSTANTIATE_TEST_SUITE_P(Tour, TourList, testing::ValuesIn(yv::tour::allStopLists()),
                         [](const testing::TestParamInfo<yv::tour::StopList>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The tour on a demo service that people use (scripts/run without a display runs it on the
// service whose data it keeps): each run tours a fresh copy of the data the service starts for it,
// so a second run on the same service finds every list as the first did, and the service's own
// data stays as it was. Each list twice, the second run as a new installation.
class TourTwice : public testing::TestWithParam<yv::tour::StopList> {};

TEST_P(TourTwice, OnOneServiceBothRunsPassAndTheServicesOwnDataStays) {
    const std::vector<yv::tour::StopList> lists = {GetParam()};
    TourService demo;
    ASSERT_GT(demo.service().start(), 0);
    const std::string state = testenv::sandbox() + "/demo-service/state.json";
    const auto before = yv::Files::read(state);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run == 2) {
            yv::Sandbox::setHome(testenv::sandbox() + "/second-installation");
            testenv::restartProcess();
        }
        std::string note;
        const std::string copy = yv::tour::freshCopyOf(demo.service().serverURL(), &note);
        EXPECT_NE(copy, demo.service().serverURL()) << note;
        apptest::launch(copy);
        const auto report = yv::tour::run(lists, yv::Sandbox::home() + "/tour");
        EXPECT_TRUE(report.ok()) << report.summary();
    }
    EXPECT_EQ(yv::Files::read(state), before);
}

INSTANTIATE_TEST_SUITE_P(Tour, TourTwice, testing::ValuesIn(yv::tour::allStopLists()),
                         [](const testing::TestParamInfo<yv::tour::StopList>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A demo service started as people start it offers no update, and the tour's first stops show the
// update alert and answer it: the fresh copy the tour asks for offers one, so the login list passes
// on such a service (scripts/run tours one without a display).
TEST(Tour, OnAServiceThatOffersNoUpdateTheFreshCopyShowsTheUpdateAlert) {
    const auto all = yv::tour::allStopLists();
    ASSERT_TRUE(all.front().startsAtLaunch);
    const std::vector<yv::tour::StopList> lists = {all.front()};
    TourService demo(false);
    ASSERT_GT(demo.service().start(), 0);
    std::string note;
    const std::string copy = yv::tour::freshCopyOf(demo.service().serverURL(), &note);
    ASSERT_NE(copy, demo.service().serverURL()) << note;
    apptest::launch(copy);
    const auto report = yv::tour::run(lists, testenv::sandbox() + "/tour");
    EXPECT_TRUE(report.ok()) << report.summary();
    ASSERT_GE(report.stops.size(), 2u);
    EXPECT_EQ(report.stops[0].name, "update-alert");
    EXPECT_NE(report.stops[0].dump.find("暂不更新"), std::string::npos) << report.stops[0].dump;
}

// A server that gives no fresh copy (not a demo service) is toured as it is.
TEST(Tour, TourAServerWithoutFreshCopiesAsItIs) {
    testenv::TestServer server;
    std::string note;
    EXPECT_EQ(yv::tour::freshCopyOf(server.baseURL(), &note), server.baseURL());
    EXPECT_NE(note.find("touring it as it is"), std::string::npos) << note;
}

TEST(Tour, ListsAndStopsHaveUniqueNamesAndOnlyTheFirstStartsAtTheLaunch) {
    std::set<std::string> lists, stops;
    const auto all = yv::tour::allStopLists();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_TRUE(lists.insert(all[i].name).second) << "list names are unique";
        EXPECT_FALSE(all[i].stops.empty());
        EXPECT_EQ(all[i].startsAtLaunch, i == 0);
        for (const auto& stop : all[i].stops) EXPECT_TRUE(stops.insert(stop.name).second) << stop.name;
    }
}

TEST(Tour, ReportsAStopThatShowsAnotherScreen) {
    testenv::TestServer server;
    apptest::launch(server.baseURL());
    apptest::skipFirstTimeLogin();
    const std::vector<yv::tour::StopList> lists = {
        {"test",
         {
             {"home", "YVSHomepageViewController", nullptr},
             {"wrong", "YVMyInfoViewController", [](yv::tour::Driver& d) { d.tapTab(1); }},
             {"nothing-to-tap", "YVDadaBasicViewController", [](yv::tour::Driver& d) { d.tapText("没有这个按钮"); }},
         }}};
    const auto report = yv::tour::run(lists, testenv::sandbox() + "/tour");
    ASSERT_EQ(report.stops.size(), 3u);
    EXPECT_TRUE(report.stops[0].ok()) << report.summary();
    EXPECT_EQ(report.stops[1].shownScreen, "YVDadaBasicViewController");
    EXPECT_FALSE(report.stops[1].ok());
    EXPECT_FALSE(report.stops[2].ok());
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.summary().find("nothing on screen shows \"没有这个按钮\""), std::string::npos) << report.summary();
}

// Text cut by a view that clips it is found: partly outside a clipping box, or drawn where the
// box's size before drawing cut it; not text wholly inside, wholly outside, in a box that does
// not clip, or half scrolled out of a scroll view.
TEST(Tour, FindsTextCutByAViewThatClipsIt) {
    auto window = testenv::keyWindow();
    auto box = [&](const CGRect& frame, bool clips) {
        auto v = std::make_shared<UIView>(frame);
        v->setClipsToBounds(clips);
        window->addSubview(v);
        return v;
    };
    auto label = [](UIView& parent, const CGRect& frame, const std::string& text) {
        auto l = std::make_shared<UILabel>(frame);
        l->setText(text);
        l->setFont(UIFont::systemFontOfSize(14));
        parent.addSubview(l);
        return l;
    };
    auto clipping = box(CGRectMake(0, 0, 200, 100), true);
    label(*clipping, CGRectMake(10, 90, 100, 20), "脚注被截");  // half below the box
    label(*clipping, CGRectMake(10, 10, 100, 20), "完整");
    label(*clipping, CGRectMake(10, 120, 100, 20), "看不见");  // wholly outside: not cut, not seen
    // Centred text in a label wider than its box: the text itself fits.
    auto centred = label(*clipping, CGRectMake(-50, 40, 300, 20), "居中");
    centred->setTextAlignment(NSTextAlignment::Center);
    auto open = box(CGRectMake(0, 200, 200, 50), false);
    label(*open, CGRectMake(10, 40, 100, 20), "不裁剪");
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 300, 200, 50));
    scroll->setContentSize(CGSizeMake(200, 400));
    window->addSubview(scroll);
    auto card = std::make_shared<UIView>(CGRectMake(0, 0, 200, 400));
    scroll->addSubview(card);
    label(*card, CGRectMake(10, 40, 100, 20), "滚出一半");

    auto found = yv::tour::clippedTexts(yv::tour::clipsBeforeDrawing());
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found.back());
    EXPECT_NE(found[0].find("\"脚注被截\" (UILabel"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("is cut by UIView (0, 0, 200, 100)"), std::string::npos) << found[0];

    // A box that grows while the screen is drawn clipped the first frame with its old size.
    auto growing = box(CGRectMake(0, 400, 200, 40), true);
    label(*growing, CGRectMake(10, 30, 100, 20), "先截后长");
    const auto before = yv::tour::clipsBeforeDrawing();
    growing->setFrame(CGRectMake(0, 400, 200, 60));
    found = yv::tour::clippedTexts(before);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[1].find("先截后长"), std::string::npos) << found[1];
    EXPECT_EQ(yv::tour::clippedTexts(yv::tour::clipsBeforeDrawing()).size(), 1u) << "whole in the next frame";
}

// The status bar is judged by the pixels its glyphs cover: the ink the platform takes reads on a
// dark bar; dark ink asked for over it reads 1.5:1 and says it was asked; a bar pale under the
// battery alone and black elsewhere is read glyph by glyph, and no ink serves it; hidden, it is
// not judged.
TEST(Tour, MeasuresHowTheStatusBarReadsOverWhatIsBehindIt) {
    auto window = testenv::keyWindow(0, UIColor::colorWithRed(0x1E / 255.0, 0x2A / 255.0, 0x4A / 255.0));
    auto app = UIApplication::sharedApplication();
    auto bar = yv::tour::statusBarContrast();
    EXPECT_TRUE(bar.shown);
    EXPECT_FALSE(bar.styleAsked);
    EXPECT_GT(bar.time, 10);
    EXPECT_TRUE(bar.unreadable().empty());

    app->setStatusBarStyle(UIStatusBarStyle::Default);
    bar = yv::tour::statusBarContrast();
    EXPECT_TRUE(bar.styleAsked);
    EXPECT_NEAR(bar.time, 1.48, 0.02);
    EXPECT_EQ(bar.unreadable(),
              (std::vector<std::string>{"the signal at 1.5:1 (under 4.5:1)", "the time at 1.5:1 (under 4.5:1)",
                                        "the battery at 1.5:1 (under 4.5:1)"}));
    app->setStatusBarStyle(UIStatusBarStyle::Automatic);

    window->setBackgroundColor(UIColor::blackColor());
    auto light = std::make_shared<UIView>(CGRectMake(280, 0, 40, 20));
    light->setBackgroundColor(UIColor::colorWithWhite(0.75));
    window->addSubview(light);
    bar = yv::tour::statusBarContrast();
    EXPECT_GT(bar.signal, 20);
    EXPECT_GT(bar.time, 20);
    EXPECT_LT(bar.battery, 2);
    ASSERT_EQ(bar.unreadable().size(), 1u);
    EXPECT_EQ(bar.unreadable()[0].rfind("the battery at ", 0), 0u) << bar.unreadable()[0];

    app->setStatusBarHidden(true);
    bar = yv::tour::statusBarContrast();
    EXPECT_FALSE(bar.shown);
    EXPECT_TRUE(bar.unreadable().empty());
    app->setStatusBarHidden(false);
}

// A text partly under a bar or a card laid over it counts where no scroll view can bring it out:
// at the top of its content under a navigation bar or a card, at the bottom under a tab bar, or
// outside any scroll view. Not text wholly under a bar, beside it, scrolled there, beside a panel
// laid over part of its width, or hidden by a view laid over it.
TEST(Tour, FindsTextHalfUnderABarThatCannotBeScrolledOut) {
    struct Case {
        const char* what;
        CGRect text;         // in the content, whose top is the window's
        double scrolled;     // the content's offset (-1: no scroll view)
        bool tabBar;         // the bar at the bottom instead of the top
        bool coveredByPage;  // a page laid over the text (not over the bar)
        CGRect card;         // a white view laid over the content (none when empty)
        bool found;
    };
    const CGRect none = CGRectZero;
    const Case cases[] = {
        {"half under the navigation bar", CGRectMake(10, 50, 200, 30), -1, false, false, none, true},
        {"half under it at the top of a list", CGRectMake(10, 50, 200, 30), 0, false, false, none, true},
        {"scrolled under it", CGRectMake(10, 90, 200, 30), 40, false, false, none, false},
        {"wholly under it", CGRectMake(10, 10, 200, 30), -1, false, false, none, false},
        {"below it", CGRectMake(10, 70, 200, 30), -1, false, false, none, false},
        {"half under the tab bar of a list that scrolls on", CGRectMake(10, 505, 200, 30), 0, true, false, none, false},
        {"half under the tab bar at the list's end", CGRectMake(10, 1505, 200, 30), 1000, true, false, none, true},
        {"under a page laid over it", CGRectMake(10, 50, 200, 30), -1, false, true, none, false},
        {"half under a card at the top of a list", CGRectMake(10, 130, 200, 30), 0, false, false,
         CGRectMake(0, 64, 320, 83), true},
        {"beside a panel over part of it", CGRectMake(10, 130, 200, 30), 0, false, false, CGRectMake(160, 64, 160, 504),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow();
        std::shared_ptr<UIView> content = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
        if (c.scrolled >= 0) {
            auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 568));
            scroll->setContentSize(CGSizeMake(320, 1568));
            scroll->setContentOffset(CGPointMake(0, c.scrolled));
            window->addSubview(scroll);
            scroll->addSubview(content);
            content->setFrame(CGRectMake(0, 0, 320, 1568));
        } else {
            window->addSubview(content);
        }
        auto label = std::make_shared<UILabel>(c.text);
        label->setText("我的擅长");
        label->setFont(UIFont::systemFontOfSize(20));
        content->addSubview(label);
        if (c.coveredByPage) {
            auto page = std::make_shared<UIView>(CGRectMake(0, 64, 320, 504));
            page->setBackgroundColor(UIColor::whiteColor());
            window->addSubview(page);
        }
        if (c.card.size.width > 0) {
            auto card = std::make_shared<UIView>(c.card);
            card->setBackgroundColor(UIColor::whiteColor());
            window->addSubview(card);
        }
        std::shared_ptr<UIView> bar;
        if (c.tabBar)
            bar = std::make_shared<UITabBar>(CGRectMake(0, 519, 320, 49));
        else
            bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 64));
        window->addSubview(bar);
        const auto found = yv::tour::textsPartlyHidden();
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << (found.empty() ? "" : found[0]);
        if (c.found && !found.empty()) {
            EXPECT_NE(found[0].find("\"我的擅长\" (UILabel"), std::string::npos) << found[0];
        }
        window->setHidden(true);
    }
}

// Two texts drawn over each other are found, not two that only touch, nor two hidden under what is
// laid over them (a page, a picture such as a blurred snapshot, a bar), nor one laid over the place
// another keeps for it in clear colour. A picture laid beside them hides nothing.
TEST(Tour, FindsTextsDrawnOverEachOther) {
    enum class Cover { None, Page, Picture, PictureBeside, Bar };
    struct Case {
        const char* what;
        CGRect action;  // the second text's frame, in a row laid over the first one's cell
        Cover cover;
        bool placeKept;  // the first text keeps the second's place in clear colour
        bool found;
    };
    const Case cases[] = {
        {"a time over an action row", CGRectMake(20, 110, 120, 20), Cover::None, false, true},
        {"touching", CGRectMake(20, 119, 120, 20), Cover::None, false, false},
        {"apart", CGRectMake(20, 200, 120, 20), Cover::None, false, false},
        {"hidden under a page", CGRectMake(20, 110, 120, 20), Cover::Page, false, false},
        {"hidden under a picture", CGRectMake(20, 110, 120, 20), Cover::Picture, false, false},
        {"beside a picture", CGRectMake(20, 110, 120, 20), Cover::PictureBeside, false, true},
        {"hidden under a bar", CGRectMake(20, 110, 120, 20), Cover::Bar, false, false},
        {"in the place kept for it", CGRectMake(20, 100, 16, 20), Cover::None, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow();
        auto cell = std::make_shared<UIView>(CGRectMake(0, 0, 320, 300));
        window->addSubview(cell);
        auto time = std::make_shared<UILabel>(CGRectMake(20, 100, 120, 20));
        time->setFont(UIFont::systemFontOfSize(14));
        if (c.placeKept)
            time->setAttributedText({{"心", nullptr, UIColor::clearColor()}, {"心相印", nullptr, nullptr}});
        else
            time->setText("5分钟前");
        cell->addSubview(time);
        auto row = std::make_shared<UIView>(CGRectMake(0, 0, 320, 300));
        cell->addSubview(row);
        auto action = std::make_shared<UILabel>(c.action);
        action->setFont(UIFont::systemFontOfSize(14));
        action->setText(c.placeKept ? "心" : "补充");
        row->addSubview(action);
        if (c.cover == Cover::Page) {
            auto page = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
            page->setBackgroundColor(UIColor::whiteColor());
            window->addSubview(page);
        } else if (c.cover == Cover::Picture || c.cover == Cover::PictureBeside) {
            // No background of its own: only its picture hides what lies under it.
            auto picture = std::make_shared<UIImageView>(c.cover == Cover::Picture ? CGRectMake(0, 0, 320, 568)
                                                                                   : CGRectMake(0, 300, 320, 268));
            picture->setImage(UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xff808080u)));
            window->addSubview(picture);
        } else if (c.cover == Cover::Bar) {
            window->addSubview(std::make_shared<UINavigationBar>(CGRectMake(0, 80, 320, 64)));
        }
        const auto found = yv::tour::overlappingTexts();
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << (found.empty() ? "" : found[0]);
        if (c.found && !found.empty()) {
            EXPECT_NE(found[0].find("\"5分钟前\" (UILabel at (20, 101.5"), std::string::npos) << found[0];
        }
        window->setHidden(true);
    }
}

// A text or a control seen in the status bar's band is found, not one below it, one hidden under a
// view laid over it, a picture laid under the bar, one a scroll view can bring down, nor any while
// the status bar is hidden.
TEST(Tour, FindsTextsDrawnInTheStatusBarsBand) {
    enum class Kind { Label, Button, Picture };
    struct Case {
        const char* what;
        Kind kind;
        CGRect frame;
        bool coveredByPage;
        double scrolled;  // the content's offset in a scroll view; < 0: no scroll view
        bool barHidden;
        bool found;
    };
    const Case cases[] = {
        {"a notice in the band", Kind::Label, CGRectMake(8, 0, 304, 20), false, -1, false, true},
        {"a close button in the band", Kind::Button, CGRectMake(280, 4, 32, 32), false, -1, false, true},
        {"a button whose box alone reaches into the band", Kind::Button, CGRectMake(270, 14, 50, 50), false, -1, false,
         false},
        {"a text below the band", Kind::Label, CGRectMake(8, 24, 304, 20), false, -1, false, false},
        {"a text under a page", Kind::Label, CGRectMake(8, 0, 304, 20), true, -1, false, false},
        {"a picture under the bar", Kind::Picture, CGRectMake(0, 0, 320, 64), false, -1, false, false},
        {"a text scrolled up into the band", Kind::Label, CGRectMake(8, 100, 304, 20), false, 96, false, false},
        {"a text in the band without the bar", Kind::Label, CGRectMake(8, 0, 304, 20), false, -1, true, false},
    };
    auto app = UIApplication::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->setStatusBarHidden(c.barHidden);
        auto window = testenv::keyWindow();
        std::shared_ptr<UIView> content = window;
        if (c.scrolled >= 0) {
            auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 568));
            scroll->setContentSize(CGSizeMake(320, 1568));
            scroll->setContentOffset(CGPointMake(0, c.scrolled));
            window->addSubview(scroll);
            content = scroll;
        }
        std::shared_ptr<UIView> view;
        if (c.kind == Kind::Label) {
            auto label = std::make_shared<UILabel>(c.frame);
            label->setText("在浏览器中打开：http://127.0.0.1/a");
            view = label;
        } else if (c.kind == Kind::Button) {
            auto button = UIButton::buttonWithType(UIButtonType::Custom);
            button->setFrame(c.frame);
            button->setImage(UIImage::imageWithPixels(12, 12, std::vector<uint32_t>(144, 0xff808080u)),
                             UIControlStateNormal);
            view = button;
        } else {
            auto picture = std::make_shared<UIImageView>(c.frame);
            picture->setImage(UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xff808080u)));
            view = picture;
        }
        content->addSubview(view);
        if (c.coveredByPage) {
            auto page = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
            page->setBackgroundColor(UIColor::whiteColor());
            window->addSubview(page);
        }
        window->layoutIfNeeded();
        const auto found = yv::tour::textsInStatusBarBand();
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << (found.empty() ? "" : found[0]);
        window->setHidden(true);
    }
    app->setStatusBarHidden(false);
}

// A list row with an avatar that has no word on its line is found: alone, or under a title (a
// question whose answer is missing); an avatar beside its name, a square picture of the question
// without words (a photo, a badge), a row with nothing at all, and a row too short to read are
// not.
TEST(Tour, FindsListRowsWithAnEmptyBody) {
    struct Case {
        const char* what;
        bool picture;
        bool asAvatar;  // round
        double pictureY;
        const char* title;  // null: none
        bool titleHidden;
        double height;
        bool found;
    };
    const Case cases[] = {
        {"a bare avatar", true, true, 40, nullptr, false, 91, true},
        {"an avatar under a title", true, true, 40, "没有回答", false, 91, true},
        {"an avatar beside a hidden name", true, true, 2, "答主", true, 91, true},
        {"an avatar beside its name", true, true, 2, "答主", false, 91, false},
        {"a photo under a title", true, false, 40, "没有回答", false, 91, false},
        {"nothing at all", false, false, 2, nullptr, false, 91, false},
        {"a thin row", true, true, 2, nullptr, false, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow();
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->setFrame(CGRectMake(0, 100, 320, c.height));
        window->addSubview(cell);
        if (c.picture) {
            auto picture = std::make_shared<UIImageView>(CGRectMake(10, c.pictureY, 24, 24));
            picture->setImage(UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xff808080u)));
            if (c.asAvatar) picture->layer()->setCornerRadius(12);
            cell->contentView()->addSubview(picture);
        }
        if (c.title) {
            auto title = std::make_shared<UILabel>(CGRectMake(40, 2, 250, 20));
            title->setText(c.title);
            title->setHidden(c.titleHidden);
            cell->contentView()->addSubview(title);
        }
        const auto found = yv::tour::rowsWithEmptyBody();
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << (found.empty() ? "" : found[0]);
        window->setHidden(true);
    }
}

// A turning ring or a spinning indicator drawn over a text is found; one beside the text, one
// that stands still, and one hidden under a page are not.
TEST(Tour, FindsSpinnersDrawnOverTexts) {
    struct Case {
        const char* what;
        CGRect spinner;
        bool spins;
        bool coveredByPage;
        bool found;
    };
    const Case cases[] = {
        {"over the message", CGRectMake(140, 195, 40, 40), true, false, true},
        {"above the message", CGRectMake(140, 140, 40, 40), true, false, false},
        {"standing still", CGRectMake(140, 195, 40, 40), false, false, false},
        {"under a page", CGRectMake(140, 195, 40, 40), true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow();
        auto message = std::make_shared<UILabel>(CGRectMake(40, 200, 240, 20));
        message->setText("问题不存在或已被删除");
        window->addSubview(message);
        auto spinner = std::make_shared<UIActivityIndicatorView>(c.spinner);
        window->addSubview(spinner);
        if (c.spins) spinner->startAnimating();
        if (c.coveredByPage) {
            auto page = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
            page->setBackgroundColor(UIColor::whiteColor());
            window->addSubview(page);
        }
        const auto found = yv::tour::spinnersOverTexts();
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << (found.empty() ? "" : found[0]);
        spinner->stopAnimating();
        window->setHidden(true);
    }
}

// Messages read as Chinese when they hold a Chinese character or no letter; an alert in English is
// found, with its title, message and button.
TEST(Tour, FindsMessagesThatAreNotInChinese) {
    EXPECT_TRUE(yv::tour::readsAsChinese("网络不给力"));
    EXPECT_TRUE(yv::tour::readsAsChinese("快速登录失败了：0x6"));
    EXPECT_TRUE(yv::tour::readsAsChinese("QQ登录"));
    EXPECT_TRUE(yv::tour::readsAsChinese("5"));
    EXPECT_TRUE(yv::tour::readsAsChinese(""));
    EXPECT_FALSE(yv::tour::readsAsChinese("Action: 3"));
    EXPECT_FALSE(yv::tour::readsAsChinese("network error"));

    testenv::keyWindow();
    EXPECT_TRUE(yv::tour::messagesNotInChinese().empty());
    auto alert = std::make_shared<UIAlertView>("Error", "network error", nullptr, "OK");
    alert->show();
    testenv::settle(1);
    EXPECT_EQ(yv::tour::messagesNotInChinese(),
              (std::vector<std::string>{"\"Error\" (UIAlertView)", "\"network error\" (UIAlertView)",
                                        "\"OK\" (UIAlertView)"}));
    alert->dismissWithClickedButtonIndex(0, false);
}

// A failure text counts where the user sees it: not under a view laid over it with a background
// of its own (a screen laid over the one that failed), but over a clear one, beside one, or over
// one laid earlier.
TEST(Tour, AFailureTextCountsOnlyWhereItIsSeen) {
    struct Case {
        const char* what;
        CGRect over;      // a view laid after the text's view, in window coordinates
        UIColorRef fill;  // its background (null: none)
        bool seen;
    };
    const Case cases[] = {
        {"nothing over it", CGRectZero, nullptr, true},
        {"a screen laid over it", CGRectMake(0, 0, 320, 568), UIColor::whiteColor(), false},
        {"a clear view laid over it", CGRectMake(0, 0, 320, 568), UIColor::clearColor(), true},
        {"a view beside it", CGRectMake(0, 0, 46, 568), UIColor::whiteColor(), true},
        {"a view without a background", CGRectMake(0, 0, 320, 568), nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow();
        auto screen = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
        screen->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(screen);
        auto text = std::make_shared<UILabel>(CGRectMake(60, 270, 240, 30));
        text->setText("加载失败.");
        screen->addSubview(text);
        if (c.over.size.width > 0) {
            // Laid over the screen, its background on a child as a screen's own views have it.
            auto laid = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
            auto page = std::make_shared<UIView>(c.over);
            if (c.fill) page->setBackgroundColor(c.fill);
            laid->addSubview(page);
            window->addSubview(laid);
        }
        EXPECT_EQ(yv::tour::failureMessageOnScreen(), c.seen ? "加载失败." : "");
        window->setHidden(true);
    }
}

// The tour's own check sees a picture that is not there: with one picture of the search screen
// taken out of the resources, the stop that opens the screen fails and names the picture, in
// tour.txt too, while the stop before it passes; the warning the application logs for it is not
// listed a second time.
TEST(Tour, ReportsAStopThatAsksForAMissingPicture) {
    namespace fs = std::filesystem;
    const std::string original = yv::Resources::folder();
    const fs::path resources = testenv::sandbox() + "/resources";
    fs::create_directories(resources);
    for (const auto& entry : fs::directory_iterator(original))
        if (entry.path().filename() != "searchBtnAskBg.svg")
            fs::create_symlink(entry.path(), resources / entry.path().filename());
    yv::Resources::setFolder(resources.string());
    UIImage::clearNamedCache();

    testenv::TestServer server;
    apptest::launch(server.baseURL());
    apptest::skipFirstTimeLogin();
    const std::vector<yv::tour::StopList> lists = {
        {"test",
         {
             {"home", "YVSHomepageViewController", nullptr},
             {"search", "YVSearchViewController", [](yv::tour::Driver& d) { d.tapText("请输入您的问题"); }},
         }}};
    const std::string directory = testenv::sandbox() + "/tour";
    const auto report = yv::tour::run(lists, directory);
    yv::Resources::setFolder(original);
    UIImage::clearNamedCache();

    ASSERT_EQ(report.stops.size(), 2u);
    EXPECT_TRUE(report.stops[0].ok()) << report.summary();
    EXPECT_EQ(report.stops[1].failures,
              std::vector<std::string>{"asks for pictures that do not exist: searchBtnAskBg.png"})
        << report.summary();
    std::ifstream file(directory + "/tour.txt");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("02-search  YVSearchViewController  FAILED\n"
                              "    asks for pictures that do not exist: searchBtnAskBg.png\n"),
              std::string::npos)
        << text.str();

    // Against a failing service the stop's other findings become notes, and the missing picture
    // stays a failure, named, also when the application logs after asking for it.
    yv::Resources::setFolder(resources.string());
    UIImage::clearNamedCache();
    const std::vector<yv::tour::StopList> logging = {{"test",
                                                      {
                                                          {"search", "YVSearchViewController",
                                                           [](yv::tour::Driver& d) {
                                                               d.tapText("请输入您的问题");
                                                               TMLogWarn(
                                                                   "a warning logged after the picture was asked for");
                                                           }},
                                                      }}};
    const auto faulted = yv::tour::run(logging, testenv::sandbox() + "/tour-fault", yv::tour::FaultRun{});
    yv::Resources::setFolder(original);
    UIImage::clearNamedCache();
    ASSERT_EQ(faulted.stops.size(), 1u);
    const auto& failures = faulted.stops[0].failures;
    EXPECT_EQ(std::count(failures.begin(), failures.end(), "asks for pictures that do not exist: searchBtnAskBg.png"),
              1)
        << faulted.summary();
    EXPECT_EQ(std::count(failures.begin(), failures.end(), ""), 0) << faulted.summary();
    // Besides what the design explains on the screen (noted with why), the line logged is the note.
    std::vector<std::string> notes;
    for (const auto& note : faulted.stops[0].notes)
        if (note.find("(explained: ") == std::string::npos) notes.push_back(note);
    EXPECT_EQ(notes,
              std::vector<std::string>{"the application logged: WARN a warning logged after the picture was asked for"})
        << faulted.summary();
}

// A picture of 4 × 4 pixels in a 20-point square, over the home screen (in a photo viewer's manner
// when `zoomedPhoto`).
void showSmallPicture(bool zoomedPhoto) {
    std::vector<uint32_t> checks(16);
    for (int i = 0; i < 16; ++i) checks[i] = (i % 4 < 2) == (i / 4 < 2) ? 0xffff0000u : 0xff0000ffu;
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (auto earlier = window->viewWithTag(4242)) earlier->removeFromSuperview();
    auto view = std::make_shared<UIImageView>(CGRectMake(100, 300, 20, 20));
    view->setTag(4242);
    view->setImage(UIImage::imageWithPixels(4, 4, checks, 2));
    view->allowsEnlargedPicture = zoomedPhoto;
    window->addSubview(view);
}

// A picture drawn larger than its pixels fails the stop that shows it, named by its size (a
// downloaded picture has no name); a user's photo zoomed in a photo viewer does not.
TEST(Tour, ReportsAStopThatShowsAPictureLargerThanItsPixels) {
    testenv::TestServer server;
    apptest::launch(server.baseURL());
    apptest::skipFirstTimeLogin();
    const std::vector<yv::tour::StopList> lists = {
        {"test",
         {
             {"home", "YVSHomepageViewController", nullptr},
             {"enlarged", "YVSHomepageViewController", [](yv::tour::Driver&) { showSmallPicture(false); }},
         }},
        {"viewer", {{"zoomed", "YVSHomepageViewController", [](yv::tour::Driver&) { showSmallPicture(true); }}}}};
    const auto report = yv::tour::run(lists, testenv::sandbox() + "/tour");
    ASSERT_EQ(report.stops.size(), 3u);
    EXPECT_TRUE(report.stops[0].ok()) << report.summary();
    EXPECT_EQ(report.stops[1].failures,
              std::vector<std::string>{"draws pictures larger than their pixels: a downloaded picture (4×4 pixels "
                                       "shown at 40×40)"})
        << report.summary();
    EXPECT_TRUE(report.stops[2].ok()) << report.summary();
}

// A picture drawn from a document at a size the build did not render it at fails the stop that
// shows it, named with its pixels and the size asked for: a run at the device scale must not need
// the renderer.
TEST(Tour, ReportsAStopThatDrawsAPictureAtASizeTheBuildDidNotRender) {
    testenv::TestServer server;
    apptest::launch(server.baseURL());
    apptest::skipFirstTimeLogin();
    const std::vector<yv::tour::StopList> lists = {
        {"test",
         {
             {"home", "YVSHomepageViewController", nullptr},
             {"unlisted", "YVSHomepageViewController",
              [](yv::tour::Driver&) {
                  // The 15-point sex mark at 20 points: 40 × 40 pixels, which no list gives it.
                  auto view = std::make_shared<UIImageView>(CGRectMake(100, 300, 20, 20));
                  view->setImage(UIImage::imageNamed("female.png"));
                  UIApplication::sharedApplication()->keyWindow()->addSubview(view);
              }},
         }}};
    const auto report = yv::tour::run(lists, testenv::sandbox() + "/tour");
    yv::DrawingRenderer::waitUntilIdle();
    ASSERT_EQ(report.stops.size(), 2u);
    EXPECT_TRUE(report.stops[0].ok()) << report.summary();
    EXPECT_EQ(report.stops[1].failures,
              std::vector<std::string>{"draws pictures at sizes the build does not render "
                                       "(resources/rendered-sizes.txt): \"female.png\" (30×30 pixels asked for at "
                                       "40×40)"})
        << report.summary();
}

}  // namespace
