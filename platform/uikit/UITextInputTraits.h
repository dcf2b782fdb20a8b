#pragma once
// Ranges of text and the settings of text inputs (keyboard, return key, capitals, correction).
// Ranges count UTF-16 units, as the platform did.
#include <cstdint>
#include <string>

#include "platform/foundation/NSRange.h"

enum class UIKeyboardType {
    Default = 0,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch
};
enum class UIReturnKeyType { Default = 0, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class UITextAutocapitalizationType { None = 0, Words, Sentences, AllCharacters };
enum class UITextAutocorrectionType { Default = 0, No, Yes };
enum class UITextSpellCheckingType { Default = 0, No, Yes };
enum class UIKeyboardAppearance { Default = 0, Dark, Light };

// The text of the return key as the keyboard shows it.
std::string UIReturnKeyTitle(UIReturnKeyType type);

namespace uikit_text {
// `text` with the UTF-16 range replaced (the range clamped to the text).
std::string replaceRange(const std::string& text, NSRange range, const std::string& replacement);
// The range that deleting backward from `caret` removes: the character before it (both halves
// of a surrogate pair); empty at the start.
NSRange rangeBeforeCaret(const std::string& text, uint64_t caret);
}  // namespace uikit_text
