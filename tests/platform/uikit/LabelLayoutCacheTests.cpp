// A screen of labels draws its second frame without laying any text out again, until a label's
// text, font, width or options change.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
// Draws one frame of the whole screen and returns how far the layout counter moved. The counter
// isn't tied to a label, so layouts made for other views drawn in that frame count too, and
// callers can tell only whether there were any.
uint64_t layoutsOfAFrame() {
    uint64_t before = yv::TextLayout::layoutsMade();
    yv::UIRender::renderScreen(2);
    return yv::TextLayout::layoutsMade() - before;
}
}  // namespace

TEST(LabelLayoutCache, TextIsLaidOutAgainOnlyWhenSomethingThatShapesItChanges) {
    // The cache is the process's: an earlier case of the suite may have laid out these texts.
    yv::TextLayout::clearCache();
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 200, 40));
    label->setNumberOfLines(2);
    label->setText("大家在这里提问、回答，分享知识与经验。Questions and answers from the community, every day.");
    window->addSubview(label);
    auto title = std::make_shared<UILabel>(CGRectMake(10, 60, 200, 20));
    title->setText("悠维用户7 回答了你的问题");
    window->addSubview(title);
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(CGRectMake(10, 90, 100, 30));
    button->setTitle("回答", UIControlStateNormal);
    window->addSubview(button);

    // The first frame has to lay text out. Without this check, a counter that never moved would
    // let the zero on the next line pass.
    EXPECT_GT(layoutsOfAFrame(), 0u);
    EXPECT_EQ(layoutsOfAFrame(), 0u);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The lambdas capture the views by reference and run later, inside the loop, so the views must
    // stay alive until it ends.
    const Change changes[] = {
        {"text", [&] { label->setText("换了一段文字，也要换行显示，看看会不会重新排版。"); }},
        {"font", [&] { label->setFont(UIFont::systemFontOfSize(13)); }},
        {"width", [&] { label->setFrame(CGRectMake(10, 10, 150, 40)); }},
        {"lines", [&] { label->setNumberOfLines(1); }},
        {"alignment", [&] { label->setTextAlignment(NSTextAlignment::Center); }},
        {"colour", [&] { title->setTextColor(UIColor::redColor()); }},
        {"button title", [&] { button->setTitle("回答问题", UIControlStateNormal); }},
    };
    // Changes pile up on the same views: when "alignment" runs, the label already has the new
    // text, size 13, width 150 and one line. Each entry must therefore give a combination not
    // drawn earlier in this test; one that went back to an earlier state could be served from the
    // cache and fail the first check.
    for (const auto& change : changes) {
        change.apply();
        EXPECT_GT(layoutsOfAFrame(), 0u) << change.name;
        EXPECT_EQ(layoutsOfAFrame(), 0u) << change.name << ": the frame after";
    }
}

namespace {
// Copies the pixels into a vector, so the result doesn't depend on the canvas, which is released
// on return.
std::vector<uint32_t> pixelsOf(UIView& view) {
    auto canvas = yv::UIRender::renderView(view, 2);
    const uint32_t* px = canvas->pixelData();
    // The end pointer counts whole 32-bit pixels, not bytes, and this reads the rows as packed
    // with no padding. The cast comes before the multiplication so the product is computed in
    // size_t.
    return {px, px + static_cast<size_t>(canvas->pixelWidth()) * canvas->pixelHeight()};
}
}  // namespace

// A label keeps its laid-out text from frame to frame, the cache aside; after any change it draws
// exactly what a new label made with the same settings draws.
TEST(LabelLayoutCache, AKeptTextFollowsEveryChange) {
    auto base = [](UILabel& l) {
        l.setFrame(CGRectMake(0, 0, 160, 44));
        l.setNumberOfLines(2);
        l.setText("大家在这里提问、回答，分享知识与经验。每天都有新的问题等你来答！");
    };
    struct Change {
        const char* name;
        std::function<void(UILabel&)> apply;
        // The empty default lets most entries leave this out; calling an unset std::function would
        // throw.
        std::function<void(UILabel&)> before = [](UILabel&) {};  // both labels, before the first frame
    };
    const Change changes[] = {
        {"nothing", [](UILabel&) {}},
        {"text", [](UILabel& l) { l.setText("换了一段文字"); }},
        {"same text again",
         [](UILabel& l) { l.setText("大家在这里提问、回答，分享知识与经验。每天都有新的问题等你来答！"); }},
        {"attributed text",
         [](UILabel& l) {
             l.setAttributedText({{"红色", nullptr, UIColor::redColor()}, {"黑色", nullptr, nullptr}});
         }},
        {"line spacing",
         [](UILabel& l) {
             l.setAttributedText({{"大家在这里提问、回答，分享知识与经验。", nullptr, nullptr}}, 4);
         }},
        {"font", [](UILabel& l) { l.setFont(UIFont::boldSystemFontOfSize(13)); }},
        {"colour", [](UILabel& l) { l.setTextColor(UIColor::blueColor()); }},
        {"width", [](UILabel& l) { l.setFrame(CGRectMake(0, 0, 120, 44)); }},
        {"height", [](UILabel& l) { l.setFrame(CGRectMake(0, 0, 160, 20)); }},
        {"lines", [](UILabel& l) { l.setNumberOfLines(0); }},
        {"alignment", [](UILabel& l) { l.setTextAlignment(NSTextAlignment::Right); }},
        {"line breaks", [](UILabel& l) { l.setLineBreakMode(NSLineBreakMode::ByTruncatingHead); }},
        {"highlighted",
         [](UILabel& l) {
             l.setHighlightedTextColor(UIColor::redColor());
             l.setHighlighted(true);
         }},
        {"highlighted colour, highlighted already",
         [](UILabel& l) { l.setHighlightedTextColor(UIColor::greenColor()); },
         [](UILabel& l) {
             // Red is set and switched on first, so the change under test is only red to green on
             // a label that is already highlighted.
             l.setHighlightedTextColor(UIColor::redColor());
             l.setHighlighted(true);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // Every case gets its own label, so changes don't add up here as they do in the first
        // test.
        auto label = std::make_shared<UILabel>();
        base(*label);
        change.before(*label);
        // Kept: a second frame lays nothing out, even with the cache emptied.
        pixelsOf(*label);
        // The order matters: the first draw gives the label its layout, then the cache is emptied,
        // then the counter is read. If the cache stayed filled, a count of zero could come from a
        // cache hit and prove nothing about the label.
        yv::TextLayout::clearCache();
        const uint64_t before = yv::TextLayout::layoutsMade();
        pixelsOf(*label);
        EXPECT_EQ(yv::TextLayout::layoutsMade(), before) << "the label's own layout is drawn";
        // This label has been drawn twice before it changes, while the fresh one gets the same
        // calls in the same order before its first draw. A stale layout would therefore show up as
        // a difference in pixels.
        change.apply(*label);
        auto fresh = std::make_shared<UILabel>();
        base(*fresh);
        change.before(*fresh);
        change.apply(*fresh);
        // Vector equality compares the lengths as well as each pixel. Only the picture is
        // compared, so "nothing" and "same text again" say nothing about whether the text was laid
        // out again.
        EXPECT_TRUE(pixelsOf(*label) == pixelsOf(*fresh)) << "the changed label draws as a new one";
    }
}
