// A screen of labels draws its second frame without laying any text out again, until a label's
// text, font, width or options change.
#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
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

    EXPECT_GT(layoutsOfAFrame(), 0u);
    EXPECT_EQ(layoutsOfAFrame(), 0u);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"text", [&] { label->setText("换了一段文字，也要换行显示，看看会不会重新排版。"); }},
        {"font", [&] { label->setFont(UIFont::systemFontOfSize(13)); }},
        {"width", [&] { label->setFrame(CGRectMake(10, 10, 150, 40)); }},
        {"lines", [&] { label->setNumberOfLines(1); }},
        {"alignment", [&] { label->setTextAlignment(NSTextAlignment::Center); }},
        {"colour", [&] { title->setTextColor(UIColor::redColor()); }},
        {"button title", [&] { button->setTitle("回答问题", UIControlStateNormal); }},
    };
    for (const auto& change : changes) {
        change.apply();
        EXPECT_GT(layoutsOfAFrame(), 0u) << change.name;
        EXPECT_EQ(layoutsOfAFrame(), 0u) << change.name << ": the frame after";
    }
}
