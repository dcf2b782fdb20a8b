/*
 * Checks how buttons deliver touches to their targets, pick values for their state and lay out
 * image and title, and how image views size and animate. Touches are simulated at window
 * coordinates, so a button must sit in the key window before it can be hit. Targets append a word
 * for each action they receive, which turns a touch sequence into a list to compare. Layout and
 * animation results are read after an explicit layout pass or after the run loop's clock has been
 * moved forward.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
// Offers actions with no argument, with a UIButton and with a UIControl, so the tests also cover
// the signatures that addTarget accepts.
class Target : public NSObject {
public:
    std::vector<std::string> log;
    // Kept only to compare addresses; it does not keep the button alive.
    UIButton* lastSender = nullptr;
    void tapped() { log.push_back("tapped"); }
    void withSender(UIButton* sender) {
        lastSender = sender;
        log.push_back("sender");
    }
    void down(UIControl*) { log.push_back("down"); }
    void upInside(UIControl*) { log.push_back("upInside"); }
    void upOutside(UIControl*) { log.push_back("upOutside"); }
    void dragExit(UIControl*) { log.push_back("dragExit"); }
    void dragEnter(UIControl*) { log.push_back("dragEnter"); }
    void cancel(UIControl*) { log.push_back("cancel"); }
};

// A screen whose close button removes the button's container from the window and drops every
// reference to it, the button included, from inside the button's own action.
class ClosingScreen : public NSObject {
public:
    std::shared_ptr<UIView> container;
    std::weak_ptr<UIButton> weakButton;
    int closes = 0;
    void build(const std::shared_ptr<UIWindow>& window) {
        container = std::make_shared<UIView>(CGRectMake(0, 0, 320, 200));
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(10, 10, 100, 44));
        button->setTitle("关闭", UIControlStateNormal);
        // Both actions are registered for the same event, with the closing one first, so
        // afterClose runs when the container is already gone.
        button->addTarget(self<ClosingScreen>(), &ClosingScreen::close, UIControlEventTouchUpInside);
        // A second action after the closing one still runs safely.
        button->addTarget(self<ClosingScreen>(), &ClosingScreen::afterClose, UIControlEventTouchUpInside);
        // From here the container owns the button. The local pointer ends with build and
        // weakButton does not count, so dropping the container leaves only what the touch handling
        // itself holds.
        container->addSubview(button);
        window->addSubview(container);
        weakButton = button;
    }
    void close(UIButton* sender) {
        ++closes;
        // The view must leave the window before the pointer is reset; in the other order this call
        // would go through a null pointer.
        container->removeFromSuperview();
        container.reset();
        // The sender is still usable until the action returns.
        sender->setTitle("closed", UIControlStateNormal);
    }
    void afterClose() { ++closes; }
};
}  // namespace

TEST(UIButtonActions, AButtonWhoseActionReleasesItsOwnViewDoesNotCrash) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto screen = std::make_shared<ClosingScreen>();
    screen->build(window);
    // The button covers x 10 to 110 and y 10 to 54 in the window, so (50, 30) hits it. The same
    // point is tapped again later to show that nothing is left there.
    yv::UITouchSimulation::tap({50, 30});
    // One count comes from close and one from afterClose, so losing the view did not cut the
    // remaining actions short.
    EXPECT_EQ(screen->closes, 2);
    EXPECT_EQ(screen->container, nullptr);
    EXPECT_TRUE(window->subviews().empty());
    // The button may outlive the tap until the loop has gone idle, so its end is checked only
    // afterwards.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(screen->weakButton.expired()) << "nothing keeps the button once the touch is over";
    yv::UITouchSimulation::tap({50, 30});  // nothing there any more
    EXPECT_EQ(screen->closes, 2);
}

TEST(UIButtonActions, TargetsAreWeakAndActionsTakeTheirSender) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 100, 50));
    window->addSubview(button);
    auto target = std::make_shared<Target>();
    button->addTarget(target, &Target::tapped, UIControlEventTouchUpInside);
    button->addTarget(target, &Target::withSender, UIControlEventTouchUpInside);
    yv::UITouchSimulation::tap({10, 10});
    EXPECT_EQ(target->log, (std::vector<std::string>{"tapped", "sender"}));
    EXPECT_EQ(target->lastSender, button.get());
    // Targets are counted by object, not by action: two registrations for one target give one
    // entry.
    EXPECT_EQ(button->allTargets().size(), 1u);

    // Removal matches the action as well as the target, so withSender stays registered for the
    // same event.
    button->removeTarget(target, &Target::tapped, UIControlEventTouchUpInside);
    target->log.clear();
    // Sends the event directly, without a touch.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(target->log, (std::vector<std::string>{"sender"}));

    std::weak_ptr<Target> weak = target;
    target.reset();
    EXPECT_TRUE(weak.expired()) << "the button does not keep its target";
    yv::UITouchSimulation::tap({10, 10});  // a dead target hears nothing
    EXPECT_TRUE(button->allTargets().empty());
}

TEST(UIControlEvents, TouchSequencesTable) {
    struct Case {
        const char* name;
        bool enabled;
        std::vector<CGPoint> path;  // down at the first point, moves, up at the last
        std::vector<std::string> want;
    };
    // The button spans (0, 0) to (100, 50), so (20, 20), (60, 30) and (30, 30) lie inside and
    // (300, 300) lies well outside. Moves within the button add nothing to the log; crossing its
    // edge adds one entry each way, and the last position decides between upInside and upOutside.
    const Case cases[] = {
        {"tap", true, {{20, 20}}, {"down", "upInside"}},
        {"drag within", true, {{20, 20}, {60, 30}}, {"down", "upInside"}},
        {"drag out and release", true, {{20, 20}, {300, 300}}, {"down", "dragExit", "upOutside"}},
        {"out and back in", true, {{20, 20}, {300, 300}, {30, 30}}, {"down", "dragExit", "dragEnter", "upInside"}},
        {"disabled", false, {{20, 20}}, {}},
    };
    for (const auto& c : cases) {
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 100, 50));
        window->addSubview(button);
        auto t = std::make_shared<Target>();
        button->addTarget(t, &Target::down, UIControlEventTouchDown);
        button->addTarget(t, &Target::upInside, UIControlEventTouchUpInside);
        button->addTarget(t, &Target::upOutside, UIControlEventTouchUpOutside);
        button->addTarget(t, &Target::dragExit, UIControlEventTouchDragExit);
        button->addTarget(t, &Target::dragEnter, UIControlEventTouchDragEnter);
        // The disabled case has the same five registrations, so its empty log is due to the
        // disabled state and not to missing targets.
        button->setEnabled(c.enabled);
        int id = yv::UITouchSimulation::touchDown(c.path.front());
        EXPECT_EQ(button->isHighlighted(), c.enabled) << c.name;
        // Starts at 1 because the first point was used for the touch down; a path with one point
        // has no moves. The touch up passes no point and ends where the last move left it.
        for (size_t i = 1; i < c.path.size(); ++i) yv::UITouchSimulation::touchMove(id, c.path[i]);
        yv::UITouchSimulation::touchUp(id);
        EXPECT_FALSE(button->isHighlighted()) << c.name;
        EXPECT_EQ(t->log, c.want) << c.name;
    }
}

TEST(UIButtonStates, PerStateValuesFallBackToNormal) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    auto normalImage = UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    auto selectedImage = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    b->setTitle("关注", UIControlStateNormal);
    b->setTitle("已关注", UIControlStateSelected);
    b->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    b->setImage(normalImage, UIControlStateNormal);
    b->setImage(selectedImage, UIControlStateSelected);
    EXPECT_EQ(b->currentTitle(), "关注");
    // Nothing was set for the highlighted state, so the normal title answers.
    EXPECT_EQ(b->titleForState(UIControlStateHighlighted), "关注");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "已关注");
    EXPECT_EQ(b->titleLabel()->text(), "已关注");
    EXPECT_EQ(b->currentImage(), selectedImage);
    EXPECT_EQ(b->imageView()->image(), selectedImage);
    // The colour was set for the normal state only, so the selected button still shows it.
    EXPECT_TRUE(sameColor(b->currentTitleColor(), UIColor::redColor()));
    b->setEnabled(false);
    // The state is a combination of flags, so selected and disabled hold at the same time.
    EXPECT_EQ(b->state(), UIControlStateSelected | UIControlStateDisabled);
    EXPECT_EQ(b->currentTitle(), "已关注") << "selected and disabled falls back to selected";
    b->setSelected(false);
    // The button is still disabled here, but with no title of its own for that state it goes back
    // to the normal one.
    EXPECT_EQ(b->currentTitle(), "关注");

    // A system button takes the tint for its title and greys it when disabled.
    auto s = UIButton::buttonWithType(UIButtonType::System);
    s->setTitle("完成", UIControlStateNormal);
    EXPECT_TRUE(sameColor(s->currentTitleColor(), s->tintColor()));
    s->setEnabled(false);
    EXPECT_FALSE(sameColor(s->currentTitleColor(), s->tintColor()));
    EXPECT_EQ(UIButton::buttonWithType(UIButtonType::InfoDark)->frame().size, CGSizeMake(22, 22));
}

TEST(UIButtonLayout, ImageAndTitleCentredAndShiftedByInsets) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setFrame(CGRectMake(0, 0, 200, 60));
    b->setImage(UIImage::imageWithPixels(20, 20, std::vector<uint32_t>(400, 0xFF000000)), UIControlStateNormal);
    b->setTitle("分享", UIControlStateNormal);
    b->layoutIfNeeded();
    // The title is measured rather than assumed, so the expected positions hold whatever font is
    // in use.
    CGSize ts = b->titleLabel()->sizeThatFits(CGSizeZero);
    // Image and title are centred as one block. With a title 36 wide, x0 is (200 - 20 - 36) / 2 =
    // 72 and the title starts at 92. The image's y is (60 - 20) / 2 = 20.
    double x0 = (200 - 20 - ts.width) / 2;
    EXPECT_DOUBLE_EQ(b->imageView()->frame().origin.x, x0);
    EXPECT_DOUBLE_EQ(b->imageView()->frame().origin.y, 20);
    EXPECT_DOUBLE_EQ(b->titleLabel()->frame().origin.x, x0 + 20);
    // Centred content moves by half of (left - right): the usual image/title swap.
    b->setTitleEdgeInsets(UIEdgeInsetsMake(0, -20, 0, 20));
    // The title moves by (-20 - 20) / 2 = -20, from x0 + 20 to x0. The image moves by half of
    // twice the title width, so it lands just behind the title.
    b->setImageEdgeInsets(UIEdgeInsetsMake(0, ts.width, 0, -ts.width));
    b->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(b->titleLabel()->frame().origin.x, x0);
    EXPECT_DOUBLE_EQ(b->imageView()->frame().origin.x, x0 + ts.width);
    // Left aligned content starts at the content inset and moves by the whole left inset.
    b->setTitleEdgeInsets(UIEdgeInsetsMake(0, 10, 0, 0));
    b->setImageEdgeInsets(UIEdgeInsetsZero);
    b->setContentEdgeInsets(UIEdgeInsetsMake(0, 5, 0, 0));
    b->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    b->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(b->imageView()->frame().origin.x, 5);
    EXPECT_DOUBLE_EQ(b->titleLabel()->frame().origin.x, 5 + 20 + 10);
    // The fitting width counts the content inset, the image and the title, but not the title's own
    // inset of 10. The height is that of the taller part.
    EXPECT_EQ(b->sizeThatFits(CGSizeZero), CGSizeMake(5 + 20 + ts.width, std::max(20.0, ts.height)));
}

TEST(UIButtonLayout, APictureLargerThanTheButtonIsShrunkIntoIt) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    // The frame has the picture's proportions, 135 * 200 / 320 = 84.375, so the picture fills it
    // exactly.
    b->setFrame(CGRectMake(0, 0, 135, 84.375));
    b->setImage(UIImage::imageWithPixels(320, 200, std::vector<uint32_t>(320 * 200, 0xFF000000), 1),
                UIControlStateNormal);
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView()->frame(), CGRectMake(0, 0, 135, 84.375));
    // Each side is limited on its own; a picture that fits keeps its size.
    b->setFrame(CGRectMake(0, 0, 400, 100));
    b->layoutIfNeeded();
    // The width of 320 fits and is centred at (400 - 320) / 2 = 40, while the height is cut from
    // 200 to 100. The proportions are not kept.
    EXPECT_EQ(b->imageView()->frame(), CGRectMake(40, 0, 320, 100));
}

TEST(UIImageViewBehaviour, SizeTouchesAndAnimationFrames) {
    auto img = UIImage::imageWithPixels(30, 10, std::vector<uint32_t>(300, 0xFFFFFFFF), 2);
    auto iv = std::make_shared<UIImageView>(img);
    // At scale 2, 30 x 10 pixels make 15 x 5 points, and the view takes its size from the image.
    EXPECT_EQ(iv->frame(), CGRectMake(0, 0, 15, 5));
    EXPECT_FALSE(iv->isUserInteractionEnabled());
    std::string dump = iv->recursiveDescription();
    EXPECT_NE(dump.find("image={15, 5}"), std::string::npos) << dump;

    auto a = UIImage::imageWithPixels(1, 1, {0xFFFF0000});
    auto b = UIImage::imageWithPixels(1, 1, {0xFF00FF00});
    iv->setAnimationImages({a, b});
    // The duration covers one round of both images, so each shows for 0.5 seconds. At 0.6 the
    // second is up; two rounds end at 2.0, and at 2.1 the view is back to its still image.
    iv->setAnimationDuration(1);
    iv->setAnimationRepeatCount(2);
    iv->startAnimating();
    EXPECT_EQ(iv->displayedImage(), a);
    yv::RunLoop::main().fastForwardBy(0.6);
    EXPECT_EQ(iv->displayedImage(), b);
    yv::RunLoop::main().fastForwardBy(1.5);
    EXPECT_FALSE(iv->isAnimating());
    EXPECT_EQ(iv->displayedImage(), img);
    // Fit takes the smaller factor, min(100 / 50, 100 / 25) = 2, giving 100 x 50 with 25 left
    // above. Fill takes the larger, 4, giving 200 x 100 with 50 cut off on the left. BottomRight
    // does not scale and starts at (100 - 50, 100 - 25).
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::ScaleAspectFit, CGRectMake(0, 0, 100, 100), {50, 25}),
              CGRectMake(0, 25, 100, 50));
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::ScaleAspectFill, CGRectMake(0, 0, 100, 100), {50, 25}),
              CGRectMake(-50, 0, 200, 100));
    EXPECT_EQ(UIViewContentModeRect(UIViewContentMode::BottomRight, CGRectMake(0, 0, 100, 100), {50, 25}),
              CGRectMake(50, 75, 50, 25));
}
