// The on-screen keyboard's keys, pressed through the window's event path at zoom 2: letters with
// Shift, the "123" and "#+=" pages, the number pad, the space bar, Delete repeating while held
// (on the manual clock), and the return key with the input's title doing what Return does.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Settle.h"

namespace {
namespace kb = yv::UIKeyboard;

struct Returns : NSObject, UITextFieldDelegate {
    int count = 0;
    bool textFieldShouldReturn(UITextField*) override {
        ++count;
        return true;
    }
};

class OnScreenKeyboard : public testing::Test {
protected:
    void SetUp() override {
        yv::WindowInput::reset();
        window = testenv::keyWindow();
    }
    std::shared_ptr<UITextField> edit(const std::string& text = "", UIKeyboardType type = UIKeyboardType::Default) {
        auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
        f->keyboardType = type;
        f->setText(text);
        window->addSubview(f);
        EXPECT_TRUE(f->becomeFirstResponder());
        testenv::settle(kb::kAnimationDuration + 0.05);  // in place
        return f;
    }
    CGPoint centreOf(const std::string& name) {
        auto k = kb::keyNamed(name);
        EXPECT_TRUE(k) << name;
        return k ? CGPointMake(CGRectGetMidX(k->frame), CGRectGetMidY(k->frame)) : CGPointMake(-1, -1);
    }
    void tap(const std::string& name) {
        sdl.click(centreOf(name));
        testenv::settle(0.4);  // no two taps of one key count as a double tap anywhere
    }
    void tapAll(std::initializer_list<const char*> names) {
        for (const char* n : names) tap(n);
    }

    testenv::SDLInput sdl{2};
    std::shared_ptr<UIWindow> window;
};

TEST_F(OnScreenKeyboard, LettersShiftSpaceAndDelete) {
    auto f = edit();
    EXPECT_EQ(kb::page(), kb::Page::Letters);
    EXPECT_EQ(kb::keys().size(), 26u + 5u) << "letters, Shift, Delete, 123, the space bar and return";
    // Every key lies on the keyboard, which lies on the screen's bottom.
    for (const auto& k : kb::keys()) EXPECT_TRUE(CGRectContainsRect(kb::frame(), k.frame)) << k.name;
    tapAll({"h", "i"});
    tap("shift");
    EXPECT_TRUE(kb::isShifted());
    EXPECT_EQ(kb::keyNamed("q")->label, "Q");
    tapAll({"y", "o"});
    EXPECT_FALSE(kb::isShifted()) << "Shift holds for one letter";
    tap("space");
    tap("shift");
    tap("shift");
    tap("x");
    EXPECT_EQ(f->text(), "hiYo x");
    tap("delete");
    EXPECT_EQ(f->text(), "hiYo ");
    // Keys type where the caret is, over the selection.
    f->setSelectedRange({0, 2});
    tap("o");
    EXPECT_EQ(f->text(), "oYo ");
    // A finger sliding from one letter to another types the one it lifts from.
    sdl.press(centreOf("a"));
    sdl.moveTo(centreOf("s"));
    sdl.release(centreOf("s"));
    EXPECT_EQ(f->text(), "osYo ");
}

TEST_F(OnScreenKeyboard, NumbersAndSymbolsPages) {
    auto f = edit();
    tap("123");
    EXPECT_EQ(kb::page(), kb::Page::Numbers);
    EXPECT_EQ(kb::keyNamed("q"), nullptr);
    tapAll({"2", "0", "1", "5", "（", "¥", "）", "。"});
    tap("#+=");
    EXPECT_EQ(kb::page(), kb::Page::Symbols);
    tapAll({"【", "^_^", "】"});
    tap("123");
    tap("@");
    tap("ABC");
    EXPECT_EQ(kb::page(), kb::Page::Letters);
    tap("a");
    EXPECT_EQ(f->text(), "2015（¥）。【^_^】@a");
}

TEST_F(OnScreenKeyboard, DeleteRepeatsWhileHeld) {
    auto f = edit("一二三四五六七八九十");
    sdl.press(centreOf("delete"));
    EXPECT_EQ(f->text(), "一二三四五六七八九") << "at once";
    testenv::settle(0.4);
    EXPECT_EQ(f->text(), "一二三四五六七八九");
    testenv::settle(0.15);  // 0.55 s held: the first repeat
    EXPECT_EQ(f->text(), "一二三四五六七八");
    testenv::settle(0.32);  // three more, a tenth of a second apart
    EXPECT_EQ(f->text(), "一二三四五");
    sdl.release(centreOf("delete"));
    testenv::settle(1);
    EXPECT_EQ(f->text(), "一二三四五") << "it stops when let go";
    // Sliding off it stops it too.
    sdl.press(centreOf("delete"));
    sdl.moveTo(centreOf("m"));
    testenv::settle(1);
    sdl.release(centreOf("m"));
    EXPECT_EQ(f->text(), "一二三四");
}

TEST_F(OnScreenKeyboard, TheReturnKeyShowsTheInputsTitleAndActsAsReturn) {
    struct Case {
        UIReturnKeyType type;
        const char* title;
    };
    const Case cases[] = {{UIReturnKeyType::Default, "换行"},
                          {UIReturnKeyType::Search, "搜索"},
                          {UIReturnKeyType::Done, "完成"},
                          {UIReturnKeyType::Send, "发送"}};
    auto returns = std::make_shared<Returns>();
    for (const auto& c : cases) {
        auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
        f->returnKeyType = c.type;
        f->setDelegate(returns);
        window->addSubview(f);
        ASSERT_TRUE(f->becomeFirstResponder());
        testenv::settle(0.3);
        EXPECT_EQ(kb::keyNamed("return")->label, c.title);
        const int before = returns->count;
        tap("return");
        EXPECT_EQ(returns->count, before + 1) << c.title;
        sdl.key(SDLK_RETURN);
        EXPECT_EQ(returns->count, before + 2) << "the desktop's Return does the same";
        f->removeFromSuperview();
    }
    // An input that enables the key automatically greys it while it is empty.
    auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    f->returnKeyType = UIReturnKeyType::Search;
    f->enablesReturnKeyAutomatically = true;
    f->setDelegate(returns);
    window->addSubview(f);
    ASSERT_TRUE(f->becomeFirstResponder());
    testenv::settle(0.3);
    const int before = returns->count;
    EXPECT_FALSE(kb::keyNamed("return")->enabled);
    tap("return");
    EXPECT_EQ(returns->count, before);
    tap("a");
    EXPECT_TRUE(kb::keyNamed("return")->enabled);
    tap("return");
    EXPECT_EQ(returns->count, before + 1);

    // In a text view the plain return key types a line feed.
    auto view = std::make_shared<UITextView>(CGRectMake(10, 150, 300, 100));
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    testenv::settle(0.3);
    tapAll({"a", "return", "b"});
    EXPECT_EQ(view->text(), "a\nb");
}

TEST_F(OnScreenKeyboard, NumberFieldsStartOnTheirPage) {
    auto pad = edit("", UIKeyboardType::NumberPad);
    EXPECT_EQ(kb::page(), kb::Page::NumberPad);
    EXPECT_EQ(kb::keyNamed("return"), nullptr) << "a number pad has no return key";
    EXPECT_EQ(kb::keyNamed("."), nullptr);
    tapAll({"1", "0", "0", "0", "1", "delete"});
    EXPECT_EQ(pad->text(), "1000");
    pad->removeFromSuperview();

    auto decimal = edit("", UIKeyboardType::DecimalPad);
    tapAll({"3", ".", "5"});
    EXPECT_EQ(decimal->text(), "3.5");
    decimal->removeFromSuperview();

    // The numbers-and-punctuation keyboard opens on "123"; another input starts over.
    auto code = edit("", UIKeyboardType::NumbersAndPunctuation);
    EXPECT_EQ(kb::page(), kb::Page::Numbers);
    tap("#+=");
    auto other = std::make_shared<UITextField>(CGRectMake(10, 200, 300, 30));
    window->addSubview(other);
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_EQ(kb::page(), kb::Page::Letters);
}
}  // namespace
