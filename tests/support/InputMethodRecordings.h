#pragma once
// What SDL hands the window while a person types Chinese through ibus with its pinyin engine
// (libpinyin), recorded from real typing in the window (the window asks SDL for whole
// compositions, SDL_HINT_IME_SUPPORT_EXTENDED_TEXT): each composition update with its caret, the
// text committed, and the keys the input method let through. How they were recorded, to record
// more: tests/platform/uikit/helper/InputMethodHelper.cpp.
//
// What such an input method does that a test written by hand would not: it sends an update again
// as it stands (a word completed, a candidate highlighted, the caret moved inside the
// composition, each part of a phrase picked twice), moves the caret without changing the text,
// commits text that differs from the last update, sends an empty update after each commit and on
// a cancel, and commits a long phrase in pieces of SDL's 32-byte events. And what SDL adds: a key
// whose answer from ibus it did not get within 300 ms (a loaded machine) comes as a key with its
// letter, though ibus takes it still.
#include <SDL.h>

#include <string>
#include <vector>

namespace testenv {

struct InputMethodEvent {
    enum Kind { Editing, Committed, Key };
    Kind kind;
    std::string text;                // Editing, Committed
    int start = -1;                  // Editing: the caret, in characters into the text (-1: none said)
    int length = -1;                 // Editing: characters highlighted after the caret (-1: none said)
    SDL_Keycode key = SDLK_UNKNOWN;  // Key
    Uint16 mod = KMOD_NONE;          // Key: the modifiers SDL said were held
};

struct InputMethodRecording {
    const char* name;   // identifier-safe
    const char* typed;  // the keys pressed, as xdotool names them
    std::vector<InputMethodEvent> events;
    const char* result;    // the text typed into an empty field, the composition included
    const char* composed;  // what is still being composed at the end ("": nothing)
};

namespace recorded {
inline InputMethodEvent edit(const char* text, int caret) { return {InputMethodEvent::Editing, text, caret, -1}; }
inline InputMethodEvent commit(const char* text) { return {InputMethodEvent::Committed, text}; }
inline InputMethodEvent key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    return {InputMethodEvent::Key, "", -1, -1, key, mod};
}
// An update with a part highlighted (fcitx5 highlights its whole composition).
inline InputMethodEvent highlighted(const char* text, int start, int length) {
    return {InputMethodEvent::Editing, text, start, length};
}
// What follows a commit and a cancel.
inline InputMethodEvent cleared() { return {InputMethodEvent::Editing, "", 0, 0}; }
}  // namespace recorded

// ibus 1.5.27 with ibus-libpinyin 1.15.3, SDL 2.26.5, Debian 12.
inline const std::vector<InputMethodRecording>& pinyinRecordings() {
    using namespace recorded;
    static const std::vector<InputMethodRecording> recordings{
        {"word_completed_twice",
         "zenmeyang space",
         {edit("", 0), edit("在", 1), edit("则", 1), edit("怎", 1), edit("怎么", 2), edit("怎么", 2), edit("怎么样", 3),
          edit("怎么亚", 3), edit("怎么言", 3), edit("怎么样", 3), commit("怎么样"), cleared()},
         "怎么样",
         ""},
        {"two_syllables",
         "shenme space",
         {edit("", 0), edit("三", 1), edit("是", 1), edit("设", 1), edit("神", 1), edit("什么", 2), edit("什么", 2),
          commit("什么"), cleared()},
         "什么",
         ""},
        {"a_syllable_taken_back",
         "zhongguo space",
         {edit("", 0), edit("在", 1), edit("中", 1), edit("中哦", 2), edit("中", 1), edit("中", 1), edit("中国", 2),
          edit("中古", 2), edit("中国", 2), commit("中国"), cleared()},
         "中国",
         ""},
        {"a_sentence",
         "jintiantianqizenmeyang space",
         {edit("", 0),
          edit("将", 1),
          edit("及", 1),
          edit("金", 1),
          edit("今天", 2),
          edit("近体", 2),
          edit("金提阿", 3),
          edit("今天", 2),
          edit("今天他", 3),
          edit("今天体", 3),
          edit("今天提阿", 4),
          edit("今天天", 3),
          edit("今天天气", 4),
          edit("今天天气", 4),
          edit("今天天气在", 5),
          edit("今天天气则", 5),
          edit("今天天气怎", 5),
          edit("今天天气怎么", 6),
          edit("今天天气怎么", 6),
          edit("今天天气怎么样", 7),
          edit("今天天气怎么亚", 7),
          edit("今天天气怎么言", 7),
          edit("今天天气怎么样", 7),
          commit("今天天气怎么样"),
          cleared()},
         "今天天气怎么样",
         ""},
        // The long phrase comes whole (an extended event) and is committed in two pieces.
        {"a_long_sentence",
         "jintiantianqizenmeyangwomenquna space",
         {edit("", 0),
          edit("将", 1),
          edit("及", 1),
          edit("金", 1),
          edit("今天", 2),
          edit("近体", 2),
          edit("金提阿", 3),
          edit("今天", 2),
          edit("今天他", 3),
          edit("今天体", 3),
          edit("今天提阿", 4),
          edit("今天天", 3),
          edit("今天天气", 4),
          edit("今天天气", 4),
          edit("今天天气在", 5),
          edit("今天天气则", 5),
          edit("今天天气怎", 5),
          edit("今天天气怎么", 6),
          edit("今天天气怎么", 6),
          edit("今天天气怎么样", 7),
          edit("今天天气怎么亚", 7),
          edit("今天天气怎么言", 7),
          edit("今天天气怎么样", 7),
          edit("今天天气怎么样为", 8),
          edit("今天天气怎么样我", 8),
          edit("今天天气怎么样我们", 9),
          edit("今天天气怎么样我么", 9),
          edit("今天天气怎么样我们", 9),
          edit("今天天气怎么样我们去", 10),
          edit("今天天气怎么样我们去", 10),
          edit("今天天气怎么样我们群", 10),
          edit("今天天气怎么样我们去那", 11),
          commit("今天天气怎么样我们去"),
          commit("那"),
          cleared()},
         "今天天气怎么样我们去那",
         ""},
        // "今天" picked from the candidates of the phrase (the 4th): the update with the caret after
        // the part picked comes twice; space takes the rest.
        {"a_phrase_picked_in_parts",
         "jintiantianqi 4 space",
         {edit("", 0), edit("将", 1), edit("及", 1), edit("金", 1), edit("今天", 2), edit("近体", 2), edit("金提阿", 3),
          edit("今天", 2), edit("今天他", 3), edit("今天体", 3), edit("今天提阿", 4), edit("今天天", 3),
          edit("今天天气", 4), edit("今天天气", 4), edit("今天天气", 2), edit("今天天气", 2), commit("今天天气"),
          cleared()},
         "今天天气",
         ""},
        {"a_first_character_picked",
         "woxiangqubeijing 5 space",
         {edit("", 0),           edit("为", 1),         edit("我", 1),
          edit("我想", 2),       edit("我系", 2),       edit("我下", 2),
          edit("我县", 2),       edit("我想", 2),       edit("我想起", 3),
          edit("我想去", 3),     edit("我相区别", 4),   edit("我想去匾额", 5),
          edit("我想去被", 4),   edit("我想去北京", 5), edit("我想去北极", 5),
          edit("我想去被金", 5), edit("我想去北京", 5), edit("沃想去北京", 1),
          edit("沃想去北京", 1), commit("沃想去北京"),  cleared()},
         "沃想去北京",
         ""},
        // Down and Up move the highlight through the candidates: the update comes as it stands.
        {"candidates_highlighted",
         "zhongguo Down Down Up space",
         {edit("", 0), edit("在", 1), edit("中", 1), edit("中哦", 2), edit("中", 1), edit("中", 1), edit("中国", 2),
          edit("中古", 2), edit("中国", 2), edit("中国", 2), edit("中国", 2), edit("中国", 2), commit("中过"),
          cleared()},
         "中过",
         ""},
        // Page Down and Page Up turn the candidates' pages; space then picks a first character only,
        // and the rest is still being composed.
        {"candidate_pages_turned",
         "shenme Page_Down Page_Down Page_Up space",
         {edit("", 0), edit("三", 1), edit("是", 1), edit("设", 1), edit("神", 1), edit("什么", 2), edit("什么", 2),
          edit("什么", 2), edit("什么", 2), edit("什么", 2), edit("神么", 1), edit("神么", 1)},
         "神么",
         "神么"},
        // The caret moves inside the composition (the text stays), Backspace there takes a syllable
        // back, Home and Right move again.
        {"caret_moved_inside",
         "zhongguoren Left Left Left BackSpace Home Right space",
         {edit("", 0),       edit("在", 1),     edit("中", 1),     edit("中哦", 2),   edit("中", 1),
          edit("中", 1),     edit("中国", 2),   edit("中古", 2),   edit("中国", 2),   edit("中国人", 3),
          edit("中国热", 3), edit("中国人", 3), edit("中国人", 2), edit("中国人", 2), edit("中国人", 2),
          edit("中古人", 2), edit("中古人", 0), edit("中古人", 0), commit("中古人"),  cleared()},
         "中古人",
         ""},
        // The same on a loaded machine: SDL did not hear ibus's answer to two keys in time and
        // passed them on with their letters; ibus took them still.
        {"keys_let_through_while_composing",
         "zhongguoren Left Left Left BackSpace Home Right space",
         {edit("在", 1),     key(SDLK_h),       commit("h"),       key(SDLK_o),       commit("o"),
          edit("中", 1),     edit("中哦", 2),   edit("中", 1),     edit("中", 1),     edit("中国", 2),
          edit("中古", 2),   edit("中国", 2),   edit("中国人", 3), edit("中国热", 3), edit("中国人", 3),
          edit("中国人", 2), edit("中国人", 2), edit("中国人", 2), edit("中古人", 2), edit("中古人", 0),
          edit("中古人", 0), commit("中古人"),  cleared()},
         "中古人",
         ""},
        // Escape after an update sent twice: nothing is left.
        {"cancelled",
         "zenme Escape",
         {edit("", 0), edit("在", 1), edit("则", 1), edit("怎", 1), edit("怎么", 2), edit("怎么", 2), cleared()},
         "",
         ""},
        // Backspace takes letters back; Return commits the letters as typed.
        {"letters_committed_by_return",
         "zenmeyang BackSpace BackSpace Return",
         {edit("", 0), edit("在", 1), edit("则", 1), edit("怎", 1), edit("怎么", 2), edit("怎么", 2), edit("怎么样", 3),
          edit("怎么亚", 3), edit("怎么言", 3), edit("怎么样", 3), edit("怎么言", 3), edit("怎么亚", 3),
          commit("zenmeya"), cleared()},
         "zenmeya",
         ""},
        // A candidate that is a picture character, then a space the input method lets through.
        {"a_key_let_through_after_a_commit",
         "jintiantianqi 3 space",
         {edit("", 0), edit("将", 1), edit("及", 1), edit("金", 1), edit("今天", 2), edit("近体", 2), edit("金提阿", 3),
          edit("今天", 2), edit("今天他", 3), edit("今天体", 3), edit("今天提阿", 4), edit("今天天", 3),
          edit("今天天气", 4), edit("今天天气", 4), commit("🪙"), cleared(), key(SDLK_SPACE), commit(" ")},
         "🪙 ",
         ""},
    };
    return recordings;
}

// ibus as above: Ctrl+A pressed while it composes 我 ("wo"), then "women" and space. ibus passes
// Ctrl's press on (SDL holding Ctrl from then); the window ends the composition there, 我 staying
// typed, and resets ibus, which then lets the chord through; 我们 takes the place of the text it
// selected. (Before, ibus took the chord and Ctrl's release, and SDL, holding Ctrl for good, told
// ibus so with every key: nothing more came.)
inline const InputMethodRecording& pinyinCtrlChordWhileComposing() {
    using namespace recorded;
    static const InputMethodRecording recording{
        "ctrl_a_while_composing",
        "wo ctrl+a women space",
        {cleared(), edit("为", 1), edit("我", 1), key(SDLK_LCTRL, KMOD_LCTRL), cleared(), key(SDLK_a, KMOD_LCTRL),
         edit("为", 1), edit("我", 1), edit("我们", 2), edit("我么", 2), edit("我们", 2), commit("我们"), cleared()},
        "我们",
        ""};
    return recording;
}

// ibus as above: "zhong" and space, the syllable's candidates shown one by one in the composition.
inline const InputMethodRecording& pinyinOneSyllable() {
    using namespace recorded;
    static const InputMethodRecording recording{"one_syllable",
                                                "zhong space",
                                                {edit("", 0), edit("在", 1), edit("中", 1), edit("中哦", 2),
                                                 edit("中", 1), edit("中", 1), commit("中"), cleared()},
                                                "中",
                                                ""};
    return recording;
}

// fcitx5 5.0.21 with its pinyin engine (fcitx5-chinese-addons 5.0.16), SDL 2.26.5: "women" and
// space. Its composition is the pinyin typed, highlighted whole (the caret said to be at its
// start); the commit is the phrase.
inline const InputMethodRecording& fcitx5Recording() {
    using namespace recorded;
    static const InputMethodRecording recording{
        "fcitx5_two_syllables",
        "women space",
        {cleared(), highlighted("w", 0, 1), highlighted("wo", 0, 2), highlighted("wo m", 0, 4),
         highlighted("wo me", 0, 5), highlighted("wo men", 0, 6), commit("我们"), cleared()},
        "我们",
        ""};
    return recording;
}

}  // namespace testenv
