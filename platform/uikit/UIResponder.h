#pragma once
// The responder: first-responder status, the responder chain and touch handling.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class UITouch;
class UIEvent;
struct UIKeyCommand;
enum class UIEventSubtype;

// The touches of one call (the platform's set of touches); `anyObject` is front().
using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

class UIResponder : public NSObject {
public:
    // The next responder in the chain: a view's controller or superview, a controller's view's
    // superview, a window's application.
    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() { return true; }
    // Becomes the application's one first responder (the previous one resigns first).
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<UIResponder> currentFirstResponder();

    // Touches: the default passes them on to the next responder.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // The keys of a hardware keyboard this responder answers (UIKeyCommand.h); none by default.
    virtual std::vector<UIKeyCommand> keyCommands();
    // Motion (a shake): the default passes it on to the next responder.
    virtual void motionBegan(UIEventSubtype motion, UIEvent* event);
    virtual void motionEnded(UIEventSubtype motion, UIEvent* event);
    virtual void motionCancelled(UIEventSubtype motion, UIEvent* event);
};

// Text input from the keyboard (the window mode types into a first responder that has it).
class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    virtual bool hasText() = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};
