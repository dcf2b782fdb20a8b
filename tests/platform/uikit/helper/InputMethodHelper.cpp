// The window with four inputs, for typing through a real input method: a field ("field"), a text
// view ("view"), a password field ("password") and a field on the number pad ("digits"), from the
// top; the field is edited first and Tab moves on.
//
//   uikit_input_method_helper [seconds]
//
// Prints, on standard output:
//   window shown                        once the window shows;
//   event edit("怎么", 2),               each text event SDL hands the window and each key it lets
//   event commit("怎么样"),              through, in the syntax of tests/support/
//   event key(SDLK_SPACE),              InputMethodRecordings.h (a cleared() for an empty update,
//                                       highlighted() for one with a part highlighted, a key's
//                                       KMOD_CTRL when SDL said Ctrl was held);
//   text field "怎么样" marked 0,0       an input's text (and its marked text) when it changed;
//   input method Compose                what the input method is for (WindowInput::inputMethodUse).
// Ends when the window is closed, or after `seconds`.
//
// To record what an input method sends, as the recordings were made (ibus with its pinyin engine;
// ../shared/tools/with-ibus sets up a desktop session with it):
//   with-ibus bash -c 'build/tests/platform/uikit/uikit_input_method_helper 60 & sleep 3;
//     W=$(xdotool search --name "^Input method$"); xdotool windowactivate --sync $W; sleep 2;
//     xdotool type --window $W --delay 150 zenmeyang; xdotool key --window $W space; wait'
// fcitx5 likewise, in a session running fcitx5 with its pinyin engine as the profile's default
// input method (SDL_IM_MODULE=fcitx, XMODIFIERS=@im=fcitx), switched on with `fcitx5-remote -o`
// once the window has the focus.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Sandbox.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UISDLWindow.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowInput.h"

namespace {
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string keyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE:
            return "SDLK_SPACE";
        case SDLK_RETURN:
            return "SDLK_RETURN";
        case SDLK_BACKSPACE:
            return "SDLK_BACKSPACE";
        case SDLK_ESCAPE:
            return "SDLK_ESCAPE";
        case SDLK_TAB:
            return "SDLK_TAB";
        case SDLK_LCTRL:
            return "SDLK_LCTRL";
        default:
            if (key >= SDLK_a && key <= SDLK_z) return std::string("SDLK_") + static_cast<char>(key);
            return std::to_string(key);
    }
}

void printEvent(const SDL_Event& e) {
    std::string line;
    if (e.type == SDL_TEXTEDITING || e.type == SDL_TEXTEDITING_EXT) {
        const bool ext = e.type == SDL_TEXTEDITING_EXT;
        const std::string text = ext ? (e.editExt.text ? e.editExt.text : "") : e.edit.text;
        const int start = ext ? e.editExt.start : e.edit.start;
        const int length = ext ? e.editExt.length : e.edit.length;
        line = text.empty() ? "cleared()"
               : length > 0
                   ? "highlighted(" + quoted(text) + ", " + std::to_string(start) + ", " + std::to_string(length) + ")"
                   : "edit(" + quoted(text) + ", " + std::to_string(start) + ")";
    } else if (e.type == SDL_TEXTINPUT) {
        line = "commit(" + quoted(e.text.text) + ")";
    } else if (e.type == SDL_KEYDOWN) {
        line = "key(" + keyName(e.key.keysym.sym) + ((e.key.keysym.mod & KMOD_CTRL) ? ", KMOD_CTRL)" : ")");
    } else {
        return;
    }
    std::printf("event %s,\n", line.c_str());
    std::fflush(stdout);
}

struct Input {
    std::string name;
    std::shared_ptr<UIView> view;
    std::string shown;  // what was last printed
};

struct Screen {
    std::shared_ptr<UIWindow> window;
    std::vector<Input> inputs;
    int use = -1;

    void build() {
        window = std::make_shared<UIWindow>();
        auto screen = std::make_shared<UIViewController>();
        window->setRootViewController(screen);
        screen->view()->setBackgroundColor(UIColor::whiteColor());
        auto field = std::make_shared<UITextField>(CGRectMake(10, 40, 300, 30));
        field->borderStyle = UITextBorderStyle::RoundedRect;
        field->setPlaceholder("请输入您的问题");
        auto view = std::make_shared<UITextView>(CGRectMake(10, 90, 300, 120));
        view->setFont(UIFont::systemFontOfSize(16));
        auto password = std::make_shared<UITextField>(CGRectMake(10, 230, 300, 30));
        password->borderStyle = UITextBorderStyle::RoundedRect;
        password->secureTextEntry = true;
        password->setPlaceholder("请填写密码");
        auto digits = std::make_shared<UITextField>(CGRectMake(10, 280, 300, 30));
        digits->borderStyle = UITextBorderStyle::RoundedRect;
        digits->keyboardType = UIKeyboardType::NumberPad;
        digits->setPlaceholder("请填写您的QQ帐号");
        inputs = {{"field", field, ""}, {"view", view, ""}, {"password", password, ""}, {"digits", digits, ""}};
        for (auto& input : inputs) screen->view()->addSubview(input.view);
        window->makeKeyAndVisible();
        field->becomeFirstResponder();
    }

    void printChanges() {
        for (auto& input : inputs) {
            auto* edited = dynamic_cast<UITextInput*>(input.view.get());
            const NSRange marked = edited->markedTextRange();
            const std::string now = quoted(edited->text()) + " marked " + std::to_string(marked.location) + "," +
                                    std::to_string(marked.length);
            if (now == input.shown) continue;
            input.shown = now;
            std::printf("text %s %s\n", input.name.c_str(), now.c_str());
        }
        const int use = static_cast<int>(yv::WindowInput::inputMethodUse());
        if (use != this->use) {
            this->use = use;
            static const char* const names[] = {"Off", "Keys", "Compose"};
            std::printf("input method %s\n", names[use]);
        }
        std::fflush(stdout);
    }
};
}  // namespace

int main(int argc, char** argv) {
    yv::Sandbox::setHome(yv::Sandbox::makeTemporaryFolder("yv-input-method"));
    Screen screen;
    UISDLWindowOptions options;
    options.title = "Input method";
    options.zoom = 1;
    options.maxSeconds = argc > 1 ? std::atof(argv[1]) : 0;
    options.launch = [&screen] { screen.build(); };
    options.onEvent = [](const SDL_Event& e) { printEvent(e); };
    options.onFrame = [&screen] { screen.printChanges(); };
    options.afterFirstFrame = [] {
        std::printf("window shown\n");
        std::fflush(stdout);
    };
    return runSDLWindow(options);
}
