#pragma once
// What text fields and text views have in common: their text, selection and keyboard settings,
// and the editing steps that are the same for both (how editing behaves: UITextInput.h). Each
// input says what differs through the hooks below: what its delegate answers, and what it does
// and tells as editing begins, changes and ends.
//
// Every change by editing goes through replaceRangeWithText: refused when the input cannot be
// edited, when its keyboard cannot type the new text (the number and phone pads type digits only,
// so a letter typed, composed or pasted into a QQ number is refused whole) or when its delegate
// says no; a composition in place of another is asked about the same way, as one change from the
// text without it (allowsCompositionInstead). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITextInputTraits.h"

namespace yv {

class EditableText : public UITextInput {
public:
    UIKeyboardType keyboardType = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType = UIReturnKeyType::Default;
    UITextAutocapitalizationType autocapitalizationType = UITextAutocapitalizationType::Sentences;
    UITextAutocorrectionType autocorrectionType = UITextAutocorrectionType::Default;
    UIKeyboardAppearance keyboardAppearance = UIKeyboardAppearance::Default;
    bool enablesReturnKeyAutomatically = false;

    EditableText();
    ~EditableText() override;
    EditableText(const EditableText&) = delete;
    EditableText& operator=(const EditableText&) = delete;

    const std::string& text() const override { return text_; }
    // The caret (length 0) or the selected text, in UTF-16 units.
    NSRange selectedRange() const override { return selection_; }
    // Clamped to the text.
    void setSelectedRange(NSRange range) override;
    bool hasText() override { return !text_.empty(); }
    // Removes the selection, or the character before the caret.
    void deleteBackward() override;
    bool replaceRangeWithText(NSRange range, const std::string& text) override;
    bool beginEditingWithCaretAt(uint64_t index) override;
    NSRange markedTextRange() const override { return marked_; }
    bool setMarkedText(const std::string& text, NSRange selected) override;
    void unmarkText() override { marked_ = {}; }
    UITextInputKeyboardTraits keyboardTraits() const override {
        return {keyboardType, returnKeyType, enablesReturnKeyAutomatically};
    }
    TextEditing::TouchTracker& touchTracker() override { return *touches_; }

    // Whether `text` can be typed on the keyboard of `type`: the number and phone pads type the
    // digits 0 to 9 only; every other keyboard types anything.
    static bool typeable(UIKeyboardType type, const std::string& text);

protected:
    // Whether the delegate lets editing begin, end, or `range` be replaced by `text`.
    virtual bool delegateAllowsBeginning() = 0;
    virtual bool delegateAllowsEnding() = 0;
    virtual bool delegateAllowsChange(NSRange range, const std::string& text) = 0;
    // The input has just become the first responder (caretOnBegin_ holds where a tap put the
    // caret, if one did): it sets itself up and tells its delegate and listeners.
    virtual void editingBegan() = 0;
    // The input has just stopped being the first responder; and the tellings after that.
    virtual void editingStopped() {}
    virtual void editingEnded() = 0;
    // Editing changed the text (the caret is after the new text), or the selection changed.
    virtual void textChanged() = 0;
    virtual void selectionChanged() {}

    // becomeFirstResponder and resignFirstResponder of the inputs.
    bool beginEditingSession();
    bool endEditingSession();
    // Replaces `range` without asking anyone, then textChanged.
    void replaceText(NSRange range, const std::string& replacement);
    // Text set by code: the caret goes to its end; nobody is told.
    void setTextByCode(const std::string& text);

    std::string text_;
    NSRange selection_{};
    NSRange marked_{};                      // the input method's marked text (length 0: none)
    std::optional<uint64_t> caretOnBegin_;  // where a tap that begins editing puts the caret

private:
    // The marked text stays as typed, and the input method is told to forget it: something other
    // than the input method changed the text or the selection, or editing ends.
    void endComposition();
    // Whether the marked text may be replaced by `text` (what the keyboard types and the delegate
    // says of putting `text` where the marked text is, into the text without it).
    bool allowsCompositionInstead(const std::string& text);

    std::unique_ptr<TextEditing::TouchTracker> touches_;
    bool marking_ = false;  // the input method's own change is under way
};

}  // namespace yv
