#include "platform/foundation/TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace yv::TextBoundaries {
namespace {
enum class Kind { Character, Word };

// A break iterator over the text, or null when ICU cannot make one. The iterator reads the
// text in place (a read-only alias), so the text must outlive it.
std::unique_ptr<icu::BreakIterator> iteratorOver(std::u16string_view text, Kind kind) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("zh", "CN");
    std::unique_ptr<icu::BreakIterator> it(kind == Kind::Word
                                               ? icu::BreakIterator::createWordInstance(locale, status)
                                               : icu::BreakIterator::createCharacterInstance(locale, status));
    if (U_FAILURE(status) || !it) return nullptr;
    UText* ut = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.data()),
                                 static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) it->setText(ut, status);
    utext_close(ut);  // the iterator keeps a clone of its own
    if (U_FAILURE(status)) return nullptr;
    return it;
}

int32_t clamped(std::u16string_view text, uint64_t index) {
    return static_cast<int32_t>(std::min<uint64_t>(index, text.size()));
}

// True when the piece that ends at the iterator's current boundary is a word (letters, numbers,
// ideographs, kana), not blanks or punctuation.
bool endsWord(const icu::BreakIterator& it) { return it.getRuleStatus() != UBRK_WORD_NONE; }

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }
}  // namespace

uint64_t nextCharacter(std::u16string_view text, uint64_t index) {
    const int32_t at = clamped(text, index);
    if (at >= static_cast<int32_t>(text.size())) return text.size();
    auto it = iteratorOver(text, Kind::Character);
    if (!it) return static_cast<uint64_t>(at) + 1;
    const int32_t next = it->following(at);
    return next == icu::BreakIterator::DONE ? text.size() : static_cast<uint64_t>(next);
}

uint64_t previousCharacter(std::u16string_view text, uint64_t index) {
    const int32_t at = clamped(text, index);
    if (at <= 0) return 0;
    auto it = iteratorOver(text, Kind::Character);
    if (!it) return static_cast<uint64_t>(at) - 1;
    const int32_t before = it->preceding(at);
    return before == icu::BreakIterator::DONE ? 0 : static_cast<uint64_t>(before);
}

uint64_t nextWordEnd(std::u16string_view text, uint64_t index) {
    int32_t at = clamped(text, index);
    auto it = iteratorOver(text, Kind::Word);
    if (!it) return text.size();
    for (int32_t b = it->following(at); b != icu::BreakIterator::DONE; b = it->next())
        if (endsWord(*it)) return static_cast<uint64_t>(b);
    return text.size();
}

uint64_t previousWordStart(std::u16string_view text, uint64_t index) {
    int32_t at = clamped(text, index);
    auto it = iteratorOver(text, Kind::Word);
    if (!it) return 0;
    // Walk back boundary by boundary; a boundary starts a word when the piece after it is one
    // (the rule status belongs to the boundary that ends a piece).
    for (int32_t b = it->preceding(at); b != icu::BreakIterator::DONE; b = it->preceding(b)) {
        const int32_t end = it->following(b);
        if (end != icu::BreakIterator::DONE && endsWord(*it)) return static_cast<uint64_t>(b);
    }
    return 0;
}

NSRange wordAt(std::u16string_view text, uint64_t index) {
    if (text.empty()) return {0, 0};
    int32_t at = clamped(text, index);
    // At the end of the text or of a line, the piece before the caret.
    if (at > 0 && (at == static_cast<int32_t>(text.size()) || isLineBreak(text[static_cast<size_t>(at)]))) --at;
    auto it = iteratorOver(text, Kind::Word);
    if (!it) return {static_cast<uint64_t>(at), 1};
    int32_t end = it->following(at);
    if (end == icu::BreakIterator::DONE) end = static_cast<int32_t>(text.size());
    int32_t start = it->preceding(end);
    if (start == icu::BreakIterator::DONE) start = 0;
    return {static_cast<uint64_t>(start), static_cast<uint64_t>(end - start)};
}

}  // namespace yv::TextBoundaries
