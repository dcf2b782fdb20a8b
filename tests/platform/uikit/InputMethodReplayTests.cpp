// Typing Chinese through a real input method, replayed: the events SDL handed the window while a
// person typed pinyin with ibus (tests/support/InputMethodRecordings.h) go through the window's
// event path into a text field and a text view, empty or with text around the caret, and each
// recording must leave exactly what the person picked, once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/support/InputMethodRecordings.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/SDLInput.h"

namespace {
using testenv::InputMethodEvent;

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
                sdl.key(e.key);
                break;
        }
    }
}

struct Around {
    const char* before;  // the text before the caret
    const char* after;   // and after it
};

class InputMethodReplay : public testing::Test {
protected:
    void SetUp() override {
        yv::WindowInput::reset();
        window = testenv::keyWindow();
    }
    void TearDown() override { yv::WindowInput::reset(); }

    // A field or a text view being edited, holding `around` with the caret between.
    std::shared_ptr<UIView> input(bool multiline, const Around& around) {
        std::shared_ptr<UIView> view;
        if (multiline) {
            auto v = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 200));
            v->setText(std::string(around.before) + around.after);
            view = v;
        } else {
            auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
            f->setText(std::string(around.before) + around.after);
            view = f;
        }
        window->addSubview(view);
        EXPECT_TRUE(view->becomeFirstResponder());
        auto* edited = dynamic_cast<UITextInput*>(view.get());
        edited->setSelectedRange({yv::Text::utf16Length(around.before), 0});
        return view;
    }

    testenv::SDLInput sdl;
    std::shared_ptr<UIWindow> window;
};

TEST_F(InputMethodReplay, EachRecordingLeavesWhatWasPickedOnce) {
    const Around arounds[] = {{"", ""}, {"我", "想"}};
    for (const auto& recording : testenv::pinyinRecordings()) {
        for (bool multiline : {false, true}) {
            for (const Around& around : arounds) {
                SCOPED_TRACE(std::string(recording.name) + " (" + recording.typed + ") in a " +
                             (multiline ? "text view" : "field") + " holding \"" + around.before + "|" + around.after +
                             "\"");
                auto view = input(multiline, around);
                auto* edited = dynamic_cast<UITextInput*>(view.get());
                replay(sdl, recording.events);
                EXPECT_EQ(edited->text(), std::string(around.before) + recording.result + around.after);
                view->removeFromSuperview();
            }
        }
    }
}

}  // namespace
