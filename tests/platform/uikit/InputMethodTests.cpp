// Typing through the desktop's input method, on the window's event path with the manual clock:
// - recorded typing replayed: the events SDL handed the window while a person typed pinyin with
//   ibus (tests/support/InputMethodRecordings.h), into a field and a text view, empty or with text
//   around the caret, must leave exactly what the person picked, once;
// - the input method composes only into an input that takes any text and is seen; secure entry
//   and the number pads type without it;
// - a composition ends with its input, the input method being reset, and nothing of it reaches
//   the next input;
// - what SDL is told: text input on and off, reset, and the candidate window at the caret;
// - the marked text is underlined.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UISDLModifiers.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/support/Golden.h"
#include "tests/support/InputMethodRecordings.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Settle.h"

namespace {
using testenv::InputMethodEvent;
using Use = yv::WindowInput::InputMethodUse;

void replay(testenv::SDLInput& sdl, const std::vector<InputMethodEvent>& events) {
    for (const auto& e : events) {
        switch (e.kind) {
            case InputMethodEvent::Editing:
                sdl.editing(e.text, e.start, e.length);
                break;
            case InputMethodEvent::Committed:
                sdl.typed(e.text);
                break;
            case InputMethodEvent::Key:
                sdl.key(e.key, e.mod);
                break;
        }
    }
}

UITextInput& edited(const std::shared_ptr<UIView>& view) { return *dynamic_cast<UITextInput*>(view.get()); }

std::string markedText(const std::shared_ptr<UIView>& view) {
    const NSRange marked = edited(view).markedTextRange();
    return yv::Text::utf16Substring(edited(view).text(), marked.location, marked.length);
}

// Limits a field to four characters and counts what it was asked.
struct FourAtMost : NSObject, UITextFieldDelegate {
    int asked = 0;
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* f, NSRange range,
                                                                 const std::string& s) override {
        ++asked;
        return yv::Text::utf16Length(f->text()) - range.length + yv::Text::utf16Length(s) <= 4;
    }
};

// The modifiers as SDL holds them and as the display server does, and what SDL was told.
struct FakeModifiers : yv::SDLModifierSource {
    uint16_t sdl = KMOD_NONE;
    std::optional<uint16_t> server = KMOD_NONE;
    int told = 0;
    uint16_t sdlModifiers() override { return sdl; }
    std::optional<uint16_t> serverModifiers() override { return server; }
    void tellSDL(uint16_t modifiers) override {
        sdl = modifiers;
        ++told;
    }
};

// A box that keeps one character: it takes nothing but deletions while it holds one (the idiom
// game's letter boxes).
struct OneCharacterBox : NSObject, UITextFieldDelegate {
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* f, NSRange,
                                                                 const std::string& s) override {
        return s.empty() || f->text().empty();
    }
};

// A box that holds one character at most.
struct OneAtMost : NSObject, UITextFieldDelegate {
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* f, NSRange range,
                                                                 const std::string& s) override {
        return yv::Text::utf16Length(f->text()) - range.length + yv::Text::utf16Length(s) <= 1;
    }
};

class InputMethod : public testing::Test {
protected:
    void SetUp() override {
        yv::WindowInput::reset();
        clipboard = std::make_shared<testenv::FakeClipboard>();
        UIPasteboard::setBackend(clipboard);
        window = testenv::keyWindow();
    }
    void TearDown() override {
        yv::WindowInput::reset();
        UIPasteboard::setBackend(nullptr);
    }

public:
    // The cases' own steps reach these.
    // A field or a text view in `parent` (the window when null), being edited, holding `before`
    // and `after` with the caret between.
    std::shared_ptr<UIView> input(bool multiline, const std::string& before = "", const std::string& after = "",
                                  UIView* parent = nullptr, double y = 100) {
        std::shared_ptr<UIView> view;
        if (multiline) {
            auto v = std::make_shared<UITextView>(CGRectMake(10, y, 300, 200));
            v->setText(before + after);
            view = v;
        } else {
            auto f = std::make_shared<UITextField>(CGRectMake(10, y, 300, 30));
            f->setBackgroundColor(UIColor::whiteColor());
            f->setText(before + after);
            view = f;
        }
        (parent ? parent : window.get())->addSubview(view);
        EXPECT_TRUE(view->becomeFirstResponder());
        edited(view).setSelectedRange({yv::Text::utf16Length(before), 0});
        return view;
    }

    testenv::SDLInput sdl;
    std::shared_ptr<testenv::FakeClipboard> clipboard;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> other;  // a second input
};

TEST_F(InputMethod, RecordedTypingLeavesWhatWasPickedOnce) {
    const std::pair<std::string, std::string> arounds[] = {{"", ""}, {"我", "想"}};
    for (const auto& recording : testenv::pinyinRecordings()) {
        for (bool multiline : {false, true}) {
            for (const auto& [before, after] : arounds) {
                SCOPED_TRACE(std::string(recording.name) + " (" + recording.typed + ") in a " +
                             (multiline ? "text view" : "field") + " holding \"" + before + "|" + after + "\"");
                auto view = input(multiline, before, after);
                replay(sdl, recording.events);
                EXPECT_EQ(edited(view).text(), before + recording.result + after);
                EXPECT_EQ(markedText(view), recording.composed);
                view->removeFromSuperview();
            }
        }
    }
}

// The caret follows the input method's caret inside the composition, in characters (an emoji is
// one character and two UTF-16 units); a part it highlights is not selected, the caret standing at
// its end.
TEST_F(InputMethod, TheCaretFollowsTheInputMethodsCaret) {
    auto f = input(false, "我", "想");
    sdl.editing("🪙中国", 1);
    EXPECT_EQ(edited(f).selectedRange(), (NSRange{3, 0}));
    sdl.editing("🪙中国", 1, 1);
    EXPECT_EQ(edited(f).selectedRange(), (NSRange{4, 0}));
    sdl.editing("🪙中国");
    EXPECT_EQ(edited(f).selectedRange(), (NSRange{5, 0}));
    EXPECT_EQ(edited(f).markedTextRange(), (NSRange{1, 4}));
}

// fcitx5 highlights its whole composition (SDL hands it over as the caret at the composition's
// start and the whole of it highlighted): it is drawn as a composition, underlined with the caret
// at its end, and the candidate window opens at that caret, as with ibus; never as a selection
// (a band, handles, the caret and the candidate window at the composition's start).
TEST_F(InputMethod, ACompositionHighlightedWholeIsNotASelection) {
    for (bool multiline : {false, true}) {
        SCOPED_TRACE(multiline ? "text view" : "field");
        auto view = input(multiline, "编辑");
        replay(sdl, testenv::fcitx5Recording().events);
        EXPECT_EQ(edited(view).text(), std::string("编辑") + testenv::fcitx5Recording().result);
        view->removeFromSuperview();

        view = input(multiline, "编辑");
        sdl.editing("问题", 0, 2);
        EXPECT_EQ(markedText(view), "问题");
        EXPECT_EQ(edited(view).selectedRange(), (NSRange{4, 0}));
        const CGRect caret = yv::WindowInput::textInputRect();
        const CGRect end = view->convertRectToView(edited(view).caretRectForIndex(4), nullptr);
        EXPECT_NEAR(caret.origin.x, end.origin.x, 0.5) << "the candidate window at the caret";
        view->removeFromSuperview();
    }
}

// A Ctrl chord typed while ibus composes (recorded): Ctrl's press ends the composition as typed
// and resets the input method, which then lets the chord through to act; typing goes on.
TEST_F(InputMethod, ACtrlChordWhileComposingTypesTheCompositionFirst) {
    const auto& recording = testenv::pinyinCtrlChordWhileComposing();
    const auto ctrl = std::find_if(recording.events.begin(), recording.events.end(),
                                   [](const InputMethodEvent& e) { return e.key == SDLK_LCTRL; });
    ASSERT_NE(ctrl, recording.events.end());
    for (bool multiline : {false, true}) {
        SCOPED_TRACE(multiline ? "text view" : "field");
        auto view = input(multiline);
        const uint64_t resets = yv::WindowInput::inputMethodResets();
        replay(sdl, {recording.events.begin(), ctrl + 1});
        EXPECT_EQ(edited(view).text(), "我");
        EXPECT_EQ(markedText(view), "");
        EXPECT_EQ(yv::WindowInput::inputMethodResets(), resets + 1);
        replay(sdl, {ctrl + 1, recording.events.end()});
        EXPECT_EQ(edited(view).text(), recording.result);
        EXPECT_EQ(markedText(view), "");
        view->removeFromSuperview();
    }
}

// SDL's modifiers are compared with the display server's (while SDL holds one, at a key, a click
// and focus gained); where they differ SDL is told the server's, the locks kept as SDL has them.
TEST_F(InputMethod, SDLsModifiersAreMendedFromTheServers) {
    struct Case {
        const char* what;
        uint16_t sdl;
        std::optional<uint16_t> server;
        std::optional<uint16_t> told;  // what SDL is told (nothing: it is not)
    };
    const Case cases[] = {
        {"Ctrl's release claimed by the input method", KMOD_LCTRL, KMOD_NONE, KMOD_NONE},
        {"the locks stay", KMOD_LCTRL | KMOD_CAPS | KMOD_NUM, KMOD_NONE, KMOD_CAPS | KMOD_NUM},
        {"a press claimed", KMOD_NONE, KMOD_LCTRL | KMOD_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT},
        {"right and left are one", KMOD_RCTRL, KMOD_LCTRL, std::nullopt},
        {"both agree", KMOD_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {"the server cannot say", KMOD_LCTRL, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto modifiers = std::make_shared<FakeModifiers>();
        modifiers->sdl = c.sdl;
        modifiers->server = c.server;
        sdl.state.modifiers = modifiers;
        EXPECT_EQ(yv::sdlModifiersNeedWatching(sdl.state), yv::heldModifierBits(c.sdl) != 0);
        yv::mendSDLModifiers(sdl.state);
        EXPECT_EQ(modifiers->told, c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(modifiers->sdl, *c.told);
        }
        yv::mendSDLModifiers(sdl.state);
        EXPECT_LE(modifiers->told, 1) << "told once";
    }
    // A click and focus gained look too.
    auto modifiers = std::make_shared<FakeModifiers>();
    sdl.state.modifiers = modifiers;
    modifiers->sdl = KMOD_LCTRL;
    sdl.click({300, 550});
    EXPECT_EQ(modifiers->sdl, KMOD_NONE);
    modifiers->sdl = KMOD_LALT;
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    sdl.send(focus);
    EXPECT_EQ(modifiers->sdl, KMOD_NONE);
}

// Ctrl held by SDL alone (its release claimed by the input method): the keys SDL then marks with
// Ctrl type as the keys they are, and SDL is told (before, "a" then "x" selected everything and
// cut it, leaving "ax").
TEST_F(InputMethod, AKeyWithACtrlSDLHoldsAloneTypes) {
    auto f = input(false, "我们你好");
    auto modifiers = std::make_shared<FakeModifiers>();
    sdl.state.modifiers = modifiers;
    for (const char* letter : {"a", "x"}) {
        modifiers->sdl = KMOD_LCTRL;
        sdl.key(static_cast<SDL_Keycode>(letter[0]), KMOD_LCTRL);
        sdl.typed(letter);
    }
    EXPECT_EQ(edited(f).text(), "我们你好ax");
    EXPECT_EQ(modifiers->told, 2);
    EXPECT_EQ(clipboard->contents, std::nullopt);
}

// A box that keeps one character takes the input method's composition whatever its length and
// whatever it shows (ibus shows each candidate, 在 and then 中 for "zhong"); a commit a box refuses
// whole leaves its first character when the box takes that.
TEST_F(InputMethod, ABoxThatKeepsOneCharacterTakesPinyin) {
    struct Case {
        const char* what;
        std::shared_ptr<UITextFieldDelegate> delegate;
        const testenv::InputMethodRecording* recording;
        const char* left;
    };
    const auto taken = testenv::pinyinRecordings()[2];  // zhongguo: 在, 中, 中哦, 中, 中国
    ASSERT_EQ(std::string(taken.name), "a_syllable_taken_back");
    const Case cases[] = {
        {"one syllable, a box that refuses changes while it holds a character", std::make_shared<OneCharacterBox>(),
         &testenv::pinyinOneSyllable(), "中"},
        {"two syllables, the same box", std::make_shared<OneCharacterBox>(), &taken, "中国"},
        {"one syllable, a box of one character at most", std::make_shared<OneAtMost>(), &testenv::pinyinOneSyllable(),
         "中"},
        {"two syllables committed, the same box", std::make_shared<OneAtMost>(), &taken, "中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = std::dynamic_pointer_cast<UITextField>(input(false));
        f->setDelegate(c.delegate);
        replay(sdl, c.recording->events);
        EXPECT_EQ(f->text(), c.left);
        EXPECT_EQ(markedText(f), "");
        f->removeFromSuperview();
    }
}

// A delegate's refusal keeps the marked text as it was; an update repeated as it stands is not a
// change, so the delegate is not asked about it.
TEST_F(InputMethod, ARefusalIsToldApartFromAnUpdateRepeated) {
    auto f = std::dynamic_pointer_cast<UITextField>(input(false, "ab"));
    auto limit = std::make_shared<FourAtMost>();
    f->setDelegate(limit);
    sdl.editing("cd", 2);
    sdl.editing("cd", 1);
    EXPECT_EQ(limit->asked, 1);
    EXPECT_EQ(f->selectedRange(), (NSRange{3, 0}));
    sdl.editing("cde", 3);  // refused: five characters
    EXPECT_EQ(f->text(), "abcd");
    EXPECT_EQ(f->markedTextRange(), (NSRange{2, 2}));
    sdl.editing("x", 1);  // the marked text is replaced, not added to
    EXPECT_EQ(f->text(), "abx");
    // A commit refused whole keeps its first character where that fits, else takes what was
    // composed away; the next one is typed.
    sdl.typed("xyz");
    EXPECT_EQ(f->text(), "abx");
    EXPECT_EQ(f->markedTextRange().length, 0u);
    sdl.typed("的");
    EXPECT_EQ(f->text(), "abx的");
    sdl.editing("们", 1);
    sdl.typed("我们");
    EXPECT_EQ(f->text(), "abx的") << "nothing fits";
    EXPECT_EQ(f->markedTextRange().length, 0u);
}

TEST_F(InputMethod, ComposesOnlyIntoAnInputThatTakesAnyTextAndIsSeen) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<UIView>(InputMethod&)> edit;  // null: nothing edited
        Use use;
    };
    const Case cases[] = {
        {"nothing edited", nullptr, Use::Off},
        {"a field", [](InputMethod& t) { return t.input(false); }, Use::Compose},
        {"a text view", [](InputMethod& t) { return t.input(true); }, Use::Compose},
        {"a password field",
         [](InputMethod& t) {
             auto f = std::dynamic_pointer_cast<UITextField>(t.input(false));
             f->secureTextEntry = true;
             return f;
         },
         Use::Keys},
        {"a number pad's field",
         [](InputMethod& t) {
             auto f = std::dynamic_pointer_cast<UITextField>(t.input(false));
             f->keyboardType = UIKeyboardType::NumberPad;
             return f;
         },
         Use::Keys},
        {"a phone pad's field",
         [](InputMethod& t) {
             auto f = std::dynamic_pointer_cast<UITextField>(t.input(false));
             f->keyboardType = UIKeyboardType::PhonePad;
             return f;
         },
         Use::Keys},
        {"text that can only be selected",
         [](InputMethod& t) {
             auto v = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 200));
             v->editable = false;
             v->setText("只读");
             t.window->addSubview(v);
             v->becomeFirstResponder();
             return std::shared_ptr<UIView>(v);
         },
         Use::Off},
        {"a field whose box is hidden",
         [](InputMethod& t) {
             auto box = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
             t.window->addSubview(box);
             auto f = t.input(false, "", "", box.get());
             box->setHidden(true);
             return f;
         },
         Use::Off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = c.edit ? c.edit(*this) : nullptr;
        EXPECT_EQ(yv::WindowInput::inputMethodUse(), c.use);
        const CGRect caret = yv::WindowInput::textInputRect();
        EXPECT_EQ(CGRectIsEmpty(caret), c.use != Use::Compose) << "a candidate window only where it composes";
        sdl.editing("ni", 2);
        sdl.editing("你", 1);
        if (view) {
            EXPECT_EQ(edited(view).text(), c.use == Use::Compose ? "你" : edited(view).text());
            EXPECT_EQ(markedText(view), c.use == Use::Compose ? "你" : "");
            if (c.use == Use::Keys) {
                sdl.typed("2016");
                EXPECT_EQ(edited(view).text(), "2016") << "typed keys still type";
            }
            view->removeFromSuperview();
        }
    }
}

// However the input composed into ends, its marked text stays as typed (or goes with the text
// set by code), the input method is reset once, and what it sends late (the empty update after a
// reset) leaves the input edited next alone, where a new composition starts clean.
TEST_F(InputMethod, ACompositionEndsWithItsInput) {
    struct Case {
        const char* what;
        std::function<void(InputMethod&, const std::shared_ptr<UIView>& field)> end;
        const char* left;       // the text the field is left with
        bool stillEdited;       // the field is still the one edited
        const char* afterLate;  // and its text after the input method's late events
    };
    const Case cases[] = {
        {"another input begins editing", [](InputMethod& t, auto&) { t.other->becomeFirstResponder(); }, "我怎么",
         false, "我怎么"},
        {"another input clicked",
         [](InputMethod& t, auto&) {
             t.sdl.click({160, 250});
             testenv::settle(0.5);
         },
         "我怎么", false, "我怎么"},
        {"a click elsewhere in the field",
         [](InputMethod& t, auto&) {
             t.sdl.click({12, 115});
             testenv::settle(0.5);
         },
         "我怎么", true, "的我怎么"},
        {"editing ends (the keyboard goes)", [](InputMethod&, auto& f) { f->resignFirstResponder(); }, "我怎么", false,
         "我怎么"},
        {"the field leaving its window", [](InputMethod&, auto& f) { f->removeFromSuperview(); }, "我怎么", false,
         "我怎么"},
        {"the field's screen hidden",
         [](InputMethod&, auto& f) {
             f->superviewPointer()->setHidden(true);
             yv::WindowInput::inputMethodUse();
         },
         "我怎么", true, "我怎么"},
        {"text set by code", [](InputMethod&, auto& f) { std::dynamic_pointer_cast<UITextField>(f)->setText("新的"); },
         "新的", true, "新的的"},
        {"a paste",
         [](InputMethod& t, auto&) {
             t.clipboard->contents = "吗";
             t.sdl.key(SDLK_v, KMOD_CTRL);
         },
         "我怎么吗", true, "我怎么吗的"},
        {"a click on an empty part of the screen",
         [](InputMethod& t, auto&) {
             t.sdl.click({160, 155});
             testenv::settle(0.5);
         },
         "我怎么", true, "我怎么的"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A screen of its own (Tab goes through the screen in front), the text view above the
        // on-screen keyboard.
        auto controller = std::make_shared<UIViewController>();
        window = testenv::keyWindow(controller);
        UIView* screen = controller->view().get();
        other = input(true, "", "", screen, 180);
        auto field = input(false, "我", "", screen);
        sdl.editing("怎么", 2);
        ASSERT_EQ(markedText(field), "怎么");
        const uint64_t resets = yv::WindowInput::inputMethodResets();

        c.end(*this, field);
        EXPECT_EQ(yv::WindowInput::inputMethodResets(), resets + 1);
        EXPECT_EQ(edited(field).text(), c.left);
        EXPECT_EQ(edited(field).markedTextRange().length, 0u);
        EXPECT_EQ(field->isFirstResponder(), c.stillEdited);

        // What the input method sends after its reset goes to the input edited now, if any.
        sdl.editing("", 0, 0);
        sdl.editing("的", 1);
        sdl.typed("的");
        EXPECT_EQ(edited(field).text(), c.afterLate);
        EXPECT_EQ(edited(other).text(), other->isFirstResponder() ? "的" : "");
        window->setHidden(true);
        other->resignFirstResponder();
        field->resignFirstResponder();
    }
}

// While the input method composes, the keys are its own: a key SDL passes on anyway (it did not
// hear the input method's answer in time) is neither typed nor acted on, Ctrl's keys are; what the
// input method commits is typed, and once it composes no more the keys act again.
TEST_F(InputMethod, KeysArriveWhileComposingAreTheInputMethods) {
    auto f = input(false, "我");
    sdl.editing("怎么", 2);
    const SDL_Keycode keys[] = {SDLK_h, SDLK_BACKSPACE, SDLK_LEFT, SDLK_HOME, SDLK_TAB, SDLK_ESCAPE, SDLK_RETURN};
    for (SDL_Keycode key : keys) {
        SCOPED_TRACE(key);
        sdl.key(key);
        if (key == SDLK_h) sdl.typed("h");
        EXPECT_EQ(edited(f).text(), "我怎么");
        EXPECT_EQ(markedText(f), "怎么");
        EXPECT_TRUE(f->isFirstResponder());
    }
    sdl.typed("怎么");
    EXPECT_EQ(markedText(f), "");
    sdl.key(SDLK_BACKSPACE);
    sdl.typed("h");
    EXPECT_EQ(edited(f).text(), "我怎h");
    // Ctrl+A ends a composition by selecting everything.
    sdl.editing("的", 1);
    sdl.key(SDLK_a, KMOD_CTRL);
    EXPECT_EQ(edited(f).selectedRange(), (NSRange{0, 4}));
    EXPECT_EQ(markedText(f), "");
}

// The candidate window opens at the caret, in a text view too (on the caret's line, one line
// high), in window pixels at the window's zoom.
TEST_F(InputMethod, TheCandidateWindowOpensAtTheCaret) {
    for (bool multiline : {false, true}) {
        SCOPED_TRACE(multiline ? "text view" : "field");
        auto view = input(multiline, multiline ? "第一行\n第二行" : "第一行", multiline ? "\n第三行" : "");
        const CGRect caret = yv::WindowInput::textInputRect();
        const CGRect expected =
            view->convertRectToView(edited(view).caretRectForIndex(edited(view).selectedRange().location), nullptr);
        EXPECT_NEAR(caret.origin.x, expected.origin.x, 0.5);
        EXPECT_NEAR(caret.origin.y, expected.origin.y, 0.5);
        EXPECT_LT(caret.size.height, 30);
        if (multiline) EXPECT_GT(caret.origin.y, 110) << "the second line, not the view's top";

        for (double zoom : {0.5, 2.0}) {
            yv::SDLInputState state = yv::SDLInputState::atZoom(zoom);
            const auto change = yv::sdlTextInputChange(state, true, true);
            ASSERT_TRUE(change.place);
            const double pixelsPerPoint = 2 * zoom;
            EXPECT_NEAR(change.rect[0], caret.origin.x * pixelsPerPoint, 1);
            EXPECT_NEAR(change.rect[1], caret.origin.y * pixelsPerPoint, 1);
            EXPECT_NEAR(change.rect[3], caret.size.height * pixelsPerPoint, 1);
        }
        view->removeFromSuperview();
    }
}

// What SDL's text input is told as inputs are edited: on for an input that composes (with the
// candidate window's place), off without one, off with the keys typed from the window system's
// events for secure entry (on, when those cannot be read), and off and on again to reset the input
// method when a composition ended; nothing while nothing changes.
TEST_F(InputMethod, SDLTextInputFollowsTheInputEdited) {
    yv::SDLInputState state = yv::SDLInputState::atZoom(1);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool stop, start, keyEvents, place;
        bool keyTextAvailable = true;
    };
    std::shared_ptr<UIView> field, password;
    const Step steps[] = {
        {"the window opens on nothing edited", [] {}, true, false, false, false},
        {"again", [] {}, false, false, false, false},
        {"a field edited", [&] { field = input(false, "我"); }, true, true, false, true},
        {"composing moves the caret", [&] { sdl.editing("怎么", 2); }, false, false, false, true},
        {"the composition goes on", [&] { sdl.editing("怎么", 2); }, false, false, false, false},
        {"committed", [&] { sdl.typed("怎么"); }, false, false, false, false},
        {"a password edited",
         [&] {
             sdl.editing("样", 1);
             password = input(false, "", "", nullptr, 200);
             std::dynamic_pointer_cast<UITextField>(password)->secureTextEntry = true;
         },
         true, false, true, false},
        {"the field edited again", [&] { field->becomeFirstResponder(); }, true, true, false, true},
        {"a composition ended by a click",
         [&] {
             sdl.editing("的", 1);
             edited(field).setSelectedRange({0, 0});
         },
         true, true, false, true},
        {"the password without the window system's keys", [&] { password->becomeFirstResponder(); }, true, true, false,
         false, false},
        {"nothing edited", [&] { password->resignFirstResponder(); }, true, false, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const auto change = yv::sdlTextInputChange(state, true, s.keyTextAvailable);
        EXPECT_EQ(change.stop, s.stop);
        EXPECT_EQ(change.start, s.start);
        EXPECT_EQ(change.keyEvents, s.keyEvents);
        EXPECT_EQ(change.place, s.place);
    }
}

// The marked text is underlined, in the text's colour, under its characters only.
TEST_F(InputMethod, MarkedTextIsUnderlined) {
    for (bool multiline : {false, true}) {
        SCOPED_TRACE(multiline ? "text view" : "field");
        auto view = input(multiline, "我想");
        sdl.editing("怎么", 2);
        const std::vector<CGRect> boxes = edited(view).selectionRectsForRange(edited(view).markedTextRange());
        ASSERT_EQ(boxes.size(), 1u);
        const CGRect box = boxes.front();
        // Dark pixels in the band at the foot of the line box, across the marked characters and
        // across the text before them.
        auto darkColumns = [&](double from, double to) {
            auto canvas = yv::UIRender::renderView(*view, 2);
            int dark = 0;
            const int y = static_cast<int>((CGRectGetMaxY(box) - 1) * 2);
            for (int x = static_cast<int>(from * 2) + 2; x < static_cast<int>(to * 2) - 2; ++x) {
                bool any = false;
                for (int dy = -1; dy <= 1; ++dy) any = any || (testenv::pixelAt(*canvas, x, y + dy) & 0xFF) < 0x60;
                dark += any;
            }
            return dark;
        };
        const int width = static_cast<int>(box.size.width * 2) - 4;
        EXPECT_EQ(darkColumns(CGRectGetMinX(box), CGRectGetMaxX(box)), width) << "underlined";
        const CGRect before = edited(view).selectionRectsForRange({0, 2}).front();
        EXPECT_EQ(darkColumns(CGRectGetMinX(before), CGRectGetMaxX(before)), 0) << "typed text is not";
        sdl.typed("怎么");
        EXPECT_EQ(darkColumns(CGRectGetMinX(box), CGRectGetMaxX(box)), 0) << "committed text is not";
        view->removeFromSuperview();
    }
}

}  // namespace
