// The on-screen keyboard's keys, pressed through the window's event path at zoom 2: letters with
// Shift, the "123" and "#+=" pages, the number pad, the space bar, Delete repeating while held
// (on the manual clock), and the return key with the input's title doing what Return does; the
// keys drawn from the picture the keyboard keeps, made again as what it shows changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIGraphics.h"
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

// The keys are drawn once into a picture the keyboard keeps, which later frames copy. Each frame
// must show what drawing the keys directly shows: the picture is made again whenever anything it
// shows changes.
class KeyboardPicture : public OnScreenKeyboard {
protected:
    void TearDown() override { kb::setDrawsFromPictureForTesting(true); }

    // The screen at `scale` pixels a point, drawn with the kept picture or with the keys drawn
    // straight into the frame.
    std::shared_ptr<UIImage> frame(double scale, bool fromPicture = true) {
        kb::setDrawsFromPictureForTesting(fromPicture);
        auto image = yv::UIRender::renderScreen(scale)->snapshot();
        kb::setDrawsFromPictureForTesting(true);
        return image;
    }
    // The largest difference in a channel between the keyboard's pixels in the two frames, and
    // how many of its pixels differ at all.
    static std::pair<int, int> keyboardDifference(const UIImage& a, const UIImage& b) {
        const CGRect kbFrame = kb::frame();
        const double s = a.scale();
        const int w = a.pixelWidth(), y0 = static_cast<int>(CGRectGetMinY(kbFrame) * s),
                  y1 = std::min(a.pixelHeight(), static_cast<int>(CGRectGetMaxY(kbFrame) * s));
        int most = 0, differing = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = a.pixels()[static_cast<size_t>(y) * w + x],
                               q = b.pixels()[static_cast<size_t>(y) * w + x];
                int here = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    here = std::max(
                        here, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
                most = std::max(most, here);
                differing += here > 0;
            }
        return {most, differing};
    }
    // The frame drawn with the picture is the frame with the keys drawn directly, pixel for pixel
    // (the picture starts from the keyboard's background, so its edges are blended as the
    // frame's are).
    void expectMatchesDirectDrawing(double scale, const std::string& what) {
        ASSERT_TRUE(kb::isVisible());
        const auto kept = frame(scale), direct = frame(scale, false);
        ASSERT_EQ(kept->pixelWidth(), direct->pixelWidth());
        const auto [most, differing] = keyboardDifference(*kept, *direct);
        EXPECT_EQ(most, 0) << what << " at " << scale << " pixels a point (" << differing << " pixels differ)";
    }
};

TEST_F(KeyboardPicture, LaterFramesCopyTheKeptPictureAtEachScale) {
    edit();
    const uint64_t n = kb::keys().size(), keys = kb::keysDrawnForTesting(), made = kb::picturesMadeForTesting();
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made) << "a look's first frame draws the keys directly";
    EXPECT_EQ(kb::keysDrawnForTesting(), keys + n);
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 1) << "the second draws them into the picture";
    EXPECT_EQ(kb::keysDrawnForTesting(), keys + 2 * n);
    frame(2);
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 1) << "the same keys: the same picture";
    EXPECT_EQ(kb::keysDrawnForTesting(), keys + 2 * n);
    // Another density has a picture of its own; the first is still kept for frames drawn at
    // the two by turns.
    frame(4);
    frame(4);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 2);
    frame(2);
    frame(4);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 2);
    EXPECT_EQ(kb::keysDrawnForTesting(), keys + 4 * n);
    expectMatchesDirectDrawing(2, "at rest");
    expectMatchesDirectDrawing(4, "at rest");
    // A key down: a copy of the kept picture with that key drawn again; let go, the kept picture
    // serves again.
    const uint64_t drawn = kb::keysDrawnForTesting();
    sdl.press(centreOf("k"));
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 3);
    EXPECT_EQ(kb::keysDrawnForTesting(), drawn + 1);
    sdl.release(centreOf("k"));
    testenv::settle(0.4);
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 3);
    EXPECT_EQ(kb::keysDrawnForTesting(), drawn + 1);
}

// A look that differs from a kept one in a few keys (a key down, another kind of return key) is
// shown from its first frame by a copy of the kept picture with only those keys drawn again; a
// look that changes many keys (another page) is drawn directly, as a new look is.
TEST_F(KeyboardPicture, AFewKeysChangedAreDrawnAgainIntoACopyOfTheKeptPicture) {
    auto f = edit();
    const uint64_t n = kb::keys().size();
    struct Case {
        const char* what;
        std::function<void()> change;
        uint64_t keysDrawn;  // in the first frame after the change
        bool madeFromKept;
    };
    const Case cases[] = {
        {"a key held down", [&] { sdl.press(centreOf("g")); }, 1, true},
        {"the key let go",
         [&] {
             sdl.release(centreOf("g"));
             testenv::settle(0.4);
         },
         0, false},
        {"another input's return key",
         [&] {
             auto search = std::make_shared<UITextField>(CGRectMake(10, 200, 300, 30));
             search->returnKeyType = UIReturnKeyType::Search;
             search->enablesReturnKeyAutomatically = true;
             window->addSubview(search);
             ASSERT_TRUE(search->becomeFirstResponder());
             testenv::settle(0.3);
             f = search;
         },
         1, true},
        {"the return key enabled by typing", [&] { tap("a"); }, 1, true},
        {"the numbers page", [&] { tap("123"); }, n, false},
    };
    for (const auto& c : cases) {
        frame(4);
        frame(4);
        const uint64_t keys = kb::keysDrawnForTesting(), made = kb::picturesMadeForTesting();
        c.change();
        frame(4);
        EXPECT_EQ(kb::keysDrawnForTesting() - keys, c.keysDrawn) << c.what;
        EXPECT_EQ(kb::picturesMadeForTesting() - made, c.madeFromKept ? 1u : 0u) << c.what;
        expectMatchesDirectDrawing(4, c.what);
    }
}

TEST_F(KeyboardPicture, IsMadeAgainWhenWhatItShowsChanges) {
    auto f = edit();
    struct Case {
        const char* what;
        std::function<void()> change;
        // Back to a look shown just before: its picture is still kept at one of the two scales.
        bool backToKept = false;
    };
    const Case cases[] = {
        {"shift", [&] { tap("shift"); }},
        {"shift let go", [&] { tap("shift"); }, true},
        {"a key held down", [&] { sdl.press(centreOf("g")); }},
        {"the key let go",
         [&] {
             sdl.release(centreOf("g"));
             testenv::settle(0.4);
         },
         true},
        {"the numbers page", [&] { tap("123"); }},
        {"the symbols page", [&] { tap("#+="); }},
        {"the letters page", [&] { tap("ABC"); }},
        {"another input's return key",
         [&] {
             auto search = std::make_shared<UITextField>(CGRectMake(10, 200, 300, 30));
             search->returnKeyType = UIReturnKeyType::Search;
             search->enablesReturnKeyAutomatically = true;
             window->addSubview(search);
             ASSERT_TRUE(search->becomeFirstResponder());
             testenv::settle(0.3);
             f = search;
         }},
        {"the return key enabled by typing", [&] { tap("a"); }},
        {"the number pad",
         [&] {
             auto pad = std::make_shared<UITextField>(CGRectMake(10, 250, 300, 30));
             pad->keyboardType = UIKeyboardType::DecimalPad;
             window->addSubview(pad);
             ASSERT_TRUE(pad->becomeFirstResponder());
             testenv::settle(0.3);
         }},
        {"a narrower keyboard",
         [&] {
             auto w = kb::window();
             CGRect r = w->frame();
             r.size.width -= 20;
             w->setFrame(r);
         }},
    };
    for (const auto& c : cases) {
        // Kept at both scales, the one at 2 pixels a point the latest used.
        for (double scale : {4.0, 4.0, 2.0, 2.0}) frame(scale);
        const uint64_t made = kb::picturesMadeForTesting();
        c.change();
        // At each scale, the first frame draws the keys directly (or a copy of a kept picture
        // with the changed keys drawn again) and the second (the one compared) from their picture.
        for (double scale : {2.0, 4.0}) {
            frame(scale);
            expectMatchesDirectDrawing(scale, c.what);
        }
        EXPECT_EQ(kb::picturesMadeForTesting(), made + (c.backToKept ? 1 : 2))
            << c.what << ": one picture at each scale where none is kept";
    }
}

TEST_F(KeyboardPicture, TheKeysAreDrawnDirectlyWhileSlidingBetweenPixels) {
    auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    window->addSubview(f);
    ASSERT_TRUE(f->becomeFirstResponder());
    testenv::settle(0.07);  // on its way up, between device pixels
    const uint64_t keys = kb::keysDrawnForTesting(), made = kb::picturesMadeForTesting();
    frame(2);
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made);
    EXPECT_EQ(kb::keysDrawnForTesting(), keys + 2 * kb::keys().size()) << "both frames draw every key";
    testenv::settle(kb::kAnimationDuration);
    frame(2);
    frame(2);
    EXPECT_EQ(kb::picturesMadeForTesting(), made + 1) << "at rest on whole pixels";
}
}  // namespace
