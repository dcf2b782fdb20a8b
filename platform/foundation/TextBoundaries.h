#pragma once
// Where the caret stops in a text as the platform's text inputs move it, by ICU's boundary
// rules: characters as a reader sees them (a letter with its accents, an emoji with its
// modifiers, both halves of a surrogate pair) and words (Chinese split by ICU's dictionary,
// so "我想吃苹果" holds the words "我", "想", "吃" and "苹果"). Indexes count UTF-16 units, as text
// ranges do everywhere; an index beyond the text counts as its end.
#include <cstdint>
#include <string_view>

#include "platform/foundation/NSRange.h"

namespace yv::TextBoundaries {

// The caret's place one character after / before `index` (the end / start stays put).
uint64_t nextCharacter(std::u16string_view text, uint64_t index);
uint64_t previousCharacter(std::u16string_view text, uint64_t index);

// The end of the word at or after `index` (the next word's end when `index` ends one or lies
// between words), and the start of the word before `index`; the text's end and start when there
// is none. Blanks and punctuation are skipped over, as Ctrl+arrows do on a desktop.
uint64_t nextWordEnd(std::u16string_view text, uint64_t index);
uint64_t previousWordStart(std::u16string_view text, uint64_t index);

// The piece of text a double tap at `index` selects: the word there, or the run of blanks or the
// punctuation mark there; at the end of the text (or before a line break) the piece before it.
// Empty for an empty text.
NSRange wordAt(std::u16string_view text, uint64_t index);

}  // namespace yv::TextBoundaries
