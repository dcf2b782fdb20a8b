/*
 * Holds the return key captions and the range arithmetic behind text edits. Both range functions
 * convert the string to UTF-16, clamp the caller's positions to its length and work on units. A
 * position beyond the end is therefore harmless.
 */
#include "platform/uikit/UITextInputTraits.h"

#include <algorithm>

#include "platform/foundation/Text.h"

std::string UIReturnKeyTitle(UIReturnKeyType type) {
    switch (type) {
        case UIReturnKeyType::Go:
            return "前往";
        case UIReturnKeyType::Google:
        case UIReturnKeyType::Yahoo:
        case UIReturnKeyType::Search:
            return "搜索";
        case UIReturnKeyType::Join:
            return "加入";
        case UIReturnKeyType::Next:
            return "下一项";
        case UIReturnKeyType::Route:
            return "路线";
        case UIReturnKeyType::Send:
            return "发送";
        case UIReturnKeyType::Done:
            return "完成";
        case UIReturnKeyType::EmergencyCall:
            return "紧急呼叫";
        default:
            return "换行";
    }
}

namespace uikit_text {
std::string replaceRange(const std::string& text, NSRange range, const std::string& replacement) {
    std::u16string u = yv::Text::toUTF16(text);
    size_t loc = static_cast<size_t>(std::min<uint64_t>(range.location, u.size()));
    // The location is clamped first, so this subtraction cannot wrap. For a text of 5 units, {3,
    // 10} replaces units 3 and 4, and {9, 1} appends.
    size_t len = static_cast<size_t>(std::min<uint64_t>(range.length, u.size() - loc));
    std::u16string out = u.substr(0, loc) + yv::Text::toUTF16(replacement) + u.substr(loc + len);
    return yv::Text::fromUTF16(out);
}

NSRange rangeBeforeCaret(const std::string& text, uint64_t caret) {
    std::u16string u = yv::Text::toUTF16(text);
    size_t c = static_cast<size_t>(std::min<uint64_t>(caret, u.size()));
    if (c == 0) return {0, 0};
    char16_t last = u[c - 1];
    // A low half goes together with the high half before it: caret 3 after one letter and a pair
    // gives {1, 2}. An unpaired half goes alone.
    if (last >= 0xDC00 && last <= 0xDFFF && c >= 2 && u[c - 2] >= 0xD800 && u[c - 2] <= 0xDBFF) return {c - 2, 2};
    return {c - 1, 1};
}
}  // namespace uikit_text
