#include "platform/uikit/EditableText.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIView.h"

namespace yv {

EditableText::EditableText() : touches_(std::make_unique<TextEditing::TouchTracker>()) {}

EditableText::~EditableText() = default;

void EditableText::setSelectedRange(NSRange range) {
    const uint64_t n = Text::utf16Length(text_);
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    selection_ = range;
    TextEditing::inputChanged(*this);
    selectionChanged();
}

void EditableText::setTextByCode(const std::string& text) {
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
    editingStopped();
    TextEditing::inputChanged(*this);
    editingEnded();
    UIKeyboard::inputDidEndEditing(&view);
    return true;
}

void EditableText::replaceText(NSRange range, const std::string& replacement) {
    auto keep = textInputView().self<UIView>();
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
