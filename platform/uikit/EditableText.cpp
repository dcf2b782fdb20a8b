#include "platform/uikit/EditableText.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindowInput.h"

namespace yv {

EditableText::EditableText() : touches_(std::make_unique<TextEditing::TouchTracker>()) {}

EditableText::~EditableText() = default;

void EditableText::setSelectedRange(NSRange range) {
    const uint64_t n = Text::utf16Length(text_);
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    if (range.location != selection_.location || range.length != selection_.length) endComposition();
    selection_ = range;
    TextEditing::inputChanged(*this);
    selectionChanged();
}

void EditableText::setTextByCode(const std::string& text) {
    // Also while the input method's own change is told: the marked text is gone with the text.
    if (marked_.length > 0) {
        marked_ = {};
        WindowInput::resetInputMethod();
    }
    text_ = text;
    selection_ = {Text::utf16Length(text_), 0};
    TextEditing::inputChanged(*this);
}

bool EditableText::beginEditingSession() {
    UIView& view = textInputView();
    if (view.isFirstResponder()) return true;
    if (!view.canBecomeFirstResponder()) return false;
    auto keep = view.self<UIView>();
    if (!delegateAllowsBeginning()) return false;
    // Text that can only be selected takes no keyboard: the one up for another input goes.
    const bool typing = isTextEditable();
    if (typing) UIKeyboard::beginSwitch();
    const bool ok = view.UIResponder::becomeFirstResponder();
    if (typing) UIKeyboard::endSwitch();
    if (!ok) return false;
    editingBegan();
    if (typing && view.isFirstResponder()) UIKeyboard::inputDidBeginEditing(&view);
    return true;
}

bool EditableText::endEditingSession() {
    UIView& view = textInputView();
    if (!view.isFirstResponder()) return view.UIResponder::resignFirstResponder();
    auto keep = view.self<UIView>();
    // An input that left its window gives the keyboard up whatever its delegate says.
    const bool forced = view.windowPointer() == nullptr;
    if (!delegateAllowsEnding() && !forced) return false;
    if (!view.UIResponder::resignFirstResponder()) return false;
    endComposition();
    editingStopped();
    TextEditing::inputChanged(*this);
    editingEnded();
    UIKeyboard::inputDidEndEditing(&view);
    return true;
}

void EditableText::replaceText(NSRange range, const std::string& replacement) {
    auto keep = textInputView().self<UIView>();
    endComposition();
    text_ = uikit_text::replaceRange(text_, range, replacement);
    const uint64_t n = Text::utf16Length(text_);
    selection_ = {std::min<uint64_t>(std::min<uint64_t>(range.location, n) + Text::utf16Length(replacement), n), 0};
    TextEditing::inputChanged(*this);
    textChanged();
}

bool EditableText::replaceRangeWithText(NSRange range, const std::string& text) {
    auto keep = textInputView().self<UIView>();
    if (!isTextEditable()) return false;
    const uint64_t n = Text::utf16Length(text_);
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    if (range.length == 0 && text.empty()) return false;
    if (!typeable(keyboardType, text)) return false;
    if (!delegateAllowsChange(range, text)) return false;
    replaceText(range, text);
    return true;
}

bool EditableText::setMarkedText(const std::string& text, NSRange selected) {
    auto keep = textInputView().self<UIView>();
    if (!isTextEditable()) return false;
    if (marked_.length == 0 && text.empty()) return true;
    const NSRange range = marked_.length > 0 ? marked_ : selection_;
    // Input methods repeat an update as it stands (a candidate highlighted, a part of a phrase
    // picked, the caret moved inside the composition): the text stays, the selection moves.
    const bool same = marked_.length > 0 && Text::utf16Substring(text_, marked_.location, marked_.length) == text;
    if (!same) {
        // A new composition is a change like typing; one in place of another is asked about as a
        // change from the text without it.
        const bool instead = marked_.length > 0 && !text.empty();
        if (instead && !allowsCompositionInstead(text)) return false;
        marking_ = true;
        bool changed = true;
        if (instead)
            replaceText(range, text);
        else
            changed = replaceRangeWithText(range, text);
        marking_ = false;
        if (!changed) return false;
    }
    const uint64_t length = Text::utf16Length(text);
    // A listener that set other text meanwhile took the marked text with it.
    if (Text::utf16Substring(text_, range.location, length) != text) {
        marked_ = {};
        return true;
    }
    marked_ = {range.location, length};
    selected.location = std::min<uint64_t>(selected.location, length);
    selected.length = std::min<uint64_t>(selected.length, length - selected.location);
    const NSRange selection{range.location + selected.location, selected.length};
    if (same && selection.location == selection_.location && selection.length == selection_.length) return true;
    selection_ = selection;
    TextEditing::inputChanged(*this);
    selectionChanged();
    return true;
}

bool EditableText::allowsCompositionInstead(const std::string& text) {
    if (!typeable(keyboardType, text)) return false;
    // The delegate judges the text as it would stand without the composition (a box that keeps
    // one character would refuse each update after the first), then the text comes back, unless
    // the delegate set other text meanwhile: then the composition went with it.
    auto keep = textInputView().self<UIView>();
    const std::string withComposition = text_;
    const NSRange selection = selection_, marked = marked_;
    text_ = uikit_text::replaceRange(text_, marked, "");
    const std::string without = text_;
    selection_ = {marked.location, 0};
    marked_ = {};
    const bool allowed = delegateAllowsChange({marked.location, 0}, text);
    if (text_ != without) {
        WindowInput::resetInputMethod();
        return false;
    }
    text_ = withComposition;
    selection_ = selection;
    marked_ = marked;
    return allowed;
}

void EditableText::endComposition() {
    if (marked_.length == 0 || marking_) return;
    marked_ = {};
    WindowInput::resetInputMethod();
}

bool EditableText::typeable(UIKeyboardType type, const std::string& text) {
    if (type != UIKeyboardType::NumberPad && type != UIKeyboardType::PhonePad) return true;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void EditableText::deleteBackward() {
    const NSRange r = selection_.length > 0 ? selection_ : uikit_text::rangeBeforeCaret(text_, selection_.location);
    if (r.length == 0) return;
    replaceRangeWithText(r, "");
}

bool EditableText::beginEditingWithCaretAt(uint64_t index) {
    if (textInputView().isFirstResponder()) {
        setSelectedRange({index, 0});
        return true;
    }
    caretOnBegin_ = index;
    const bool began = textInputView().becomeFirstResponder();
    caretOnBegin_.reset();
    return began;
}

}  // namespace yv
