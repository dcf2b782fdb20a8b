// World records, riddles, idioms, acrostic poems, the daily magazine and the cover page.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "service/src/Api.h"
#include "service/src/Content.h"

namespace demo {

namespace {

// Answers the content games and the magazine from the content:: tables: handlers pick rows, cut
// them to a page and write them to c.body. Request values are read and checked before the first
// element is written. The text work rests on one splitter that cuts UTF-8 into characters, because
// std::string indexes bytes; the idiom code pairs these characters with the pinyin syllables by
// position. Riddles draw on a random engine kept per thread, while poems are computed from the
// query, so an equal request gives equal poems. The registration at the end ties the handlers to
// their route names.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length: 中 is E4 B8 AD, and E4 >> 4 is 14, so three bytes are
        // taken. The length is at least 1, so the loop ends, and substr() shortens a character
        // that is cut off at the end of the text.
        size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Compares bytes, which works because UTF-8 sorts in code point order: the bounds are U+4E00 and
// U+9FFF. The size test keeps out text longer than one character, and full-width punctuation such
// as ， (EF BC 8C) lies above the upper bound.
bool isHanzi(const std::string& ch) { return ch.size() == 3 && ch >= "\xE4\xB8\x80" && ch <= "\xE9\xBF\xBF"; }

// Returns the engine by reference so that each draw advances its state; a copy would repeat the
// same sequence. Each thread seeds its own engine on first use, so no lock is needed.
std::mt19937_64& rng() {
    static thread_local std::mt19937_64 r{std::random_device{}()};
    return r;
}

// ---- world records -------------------------------------------------------------------------

void writeTopWorld(Ctx& c, const TopWorldDef& t) {
    c.body.open("sjzz", {{"id", t.id}})
        .leaf("url", c.frontBase + "view/topworld?id=" + t.id)
        .leaf("image", pictureURL(c, t.image))
        .leaf("title", t.title)
        .leaf("content", t.content)
        .close();
}

// The two actions page differently: "category" continues after a record id, "search" counts an
// offset. Both collect pointers to the records first and write just the requested page.
void topWorld(Ctx& c) {
    auto action = c.require("action");
    if (!action) return;
    auto query = c.require("query");
    if (!query) return;
    auto limit = c.integer("limit", 10, 1, 50);
    if (!limit) return;
    std::vector<const TopWorldDef*> list;
    if (*action == "category") {
        auto& cats = content::topWorldCategories();
        if (std::find(cats.begin(), cats.end(), *query) == cats.end()) return c.fail(kNotFound, "没有这个分类");
        for (auto& t : content::topWorld())
            if (t.category == *query) list.push_back(&t);
        // The next page starts after the last record shown.
        size_t start = 0;
        // With records a, b, c and "beforeid" b, start becomes 2 and the page begins at c. An id
        // that is not in this category leaves start at 0, so the list begins again from the top.
        if (auto before = c.param("beforeid"); before && !before->empty()) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i]->id == *before) start = i + 1;
        }
        for (auto* t : page(list, static_cast<int64_t>(start), *limit)) writeTopWorld(c, *t);
    } else if (*action == "search") {
        auto offset = c.integer("offset", 0, 0, 100000);
        if (!offset) return;
        auto chars = characters(*query);
        for (auto& t : content::topWorld()) {
            bool match = t.title.find(*query) != std::string::npos || t.content.find(*query) != std::string::npos;
            // When the whole query occurs nowhere, two neighbouring Hanzi of it in the title are
            // enough: 长城长度 tries 长城, 城长 and 长度. A query of one character has no pair and can match
            // by the first test alone. Writing i + 1 < size, not i < size - 1, keeps an empty list
            // from wrapping round.
            for (size_t i = 0; !match && i + 1 < chars.size(); ++i)
                match = isHanzi(chars[i]) && isHanzi(chars[i + 1]) &&
                        t.title.find(chars[i] + chars[i + 1]) != std::string::npos;
            if (match) list.push_back(&t);
        }
        for (auto* t : page(list, *offset, *limit)) writeTopWorld(c, *t);
    } else {
        c.fail(kBadValue, "不支持的操作：" + *action);
    }
}

// ---- riddles -----------------------------------------------------------------------------------

// The option characters of the quiz: the answer's characters among fillers, 24 in all.
std::string promptsFor(const RiddleDef& r) {
    // The answer's characters go in first and keep their repeats, so an answer that uses a
    // character twice offers it twice and can still be spelled. Full-width punctuation is left
    // out.
    std::vector<std::string> options;
    for (auto& ch : characters(r.answer))
        if (isHanzi(ch) || ch.size() == 1) options.push_back(ch);
    auto filler = characters(content::riddleFiller());
    std::shuffle(filler.begin(), filler.end(), rng());
    for (auto& f : filler) {
        // Four answer characters leave room for 20 fillers. A filler that is already among the
        // options is passed over, and a filler text with too few different characters gives fewer
        // than 24 options.
        if (options.size() >= 24) break;
        if (std::find(options.begin(), options.end(), f) == options.end()) options.push_back(f);
    }
    // The loops above put the answer's characters at the front; without this second shuffle the
    // prompts would begin with the answer.
    std::shuffle(options.begin(), options.end(), rng());
    std::string out;
    for (auto& o : options) out += o;
    return out;
}

// The prompts are drawn anew on each call, so the same riddle can come with other fillers and
// another order the next time.
void writeRiddle(Ctx& c, const RiddleDef& r) {
    c.body.open("riddle")
        .leaf("answer", r.answer)
        .leaf("hint", r.hint)
        .leaf("category", r.category)
        .leaf("face", r.face)
        .leaf("annotation", r.annotation)
        .leaf("prompts", promptsFor(r))
        .leaf("url", c.frontBase + "view/riddles?category=" + r.category)
        .close();
}

// "search" keeps the table order and pages by offset. "category" is a random draw, so it takes no
// offset: a second page would come from a different shuffle.
void riddle(Ctx& c) {
    auto action = c.require("action");
    if (!action) return;
    std::vector<const RiddleDef*> list;
    if (*action == "search") {
        auto query = c.require("query");
        if (!query) return;
        auto offset = c.integer("offset", 0, 0, 100000);
        if (!offset) return;
        auto limit = c.integer("limit", 10, 1, 50);
        if (!limit) return;
        for (auto& r : content::riddles())
            if (r.answer.find(*query) != std::string::npos || r.face.find(*query) != std::string::npos)
                list.push_back(&r);
        for (auto* r : page(list, *offset, *limit)) writeRiddle(c, *r);
    } else if (*action == "category") {
        // Optional here, unlike in "search": an empty value draws from all categories, while an
        // unknown name is refused.
        std::string cat = c.value("query");
        auto difficulty = c.integer("difficulty", 1, 0, 3);
        if (!difficulty) return;
        auto limit = c.integer("limit", 30, 1, 50);
        if (!limit) return;
        auto& cats = content::riddleCategories();
        if (!cat.empty() && std::find(cats.begin(), cats.end(), cat) == cats.end())
            return c.fail(kNotFound, "没有这个谜语分类");
        for (auto& r : content::riddles())
            if (cat.empty() || r.category == cat) list.push_back(&r);
        // The whole list is shuffled before the page is cut, so each riddle of the category can
        // turn up; shuffling after the cut would offer the same first rows each time.
        std::shuffle(list.begin(), list.end(), rng());
        for (auto* r : page(list, 0, *limit)) writeRiddle(c, *r);
    } else {
        c.fail(kBadValue, "不支持的操作：" + *action);
    }
}

// ---- idioms ------------------------------------------------------------------------------------

std::vector<std::string> syllables(const std::string& pinyin) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < pinyin.size()) {
        size_t sp = pinyin.find(' ', start);
        // The last syllable has no blank after it, so the end of the text stands in for one; start
        // then moves past the end and the loop stops.
        if (sp == std::string::npos) sp = pinyin.size();
        // Blanks in a row or at the front give no empty syllable, which would shift the pairing of
        // syllables with characters.
        if (sp > start) out.push_back(pinyin.substr(start, sp - start));
        start = sp + 1;
    }
    return out;
}

// A syllable without its tone mark ("yī" -> "yi").
std::string toneless(const std::string& syllable) {
    // The keys are whole characters, not bytes, so the text is split with characters() before the
    // lookup: "cháng" becomes "chang". Marked forms of ü keep their dots, so "nǚ" gives "nü" and
    // stays apart from "nu". Characters without an entry pass through unchanged.
    static const std::map<std::string, std::string> marks = {
        {"ā", "a"}, {"á", "a"}, {"ǎ", "a"}, {"à", "a"}, {"ē", "e"}, {"é", "e"}, {"ě", "e"}, {"è", "e"},
        {"ī", "i"}, {"í", "i"}, {"ǐ", "i"}, {"ì", "i"}, {"ō", "o"}, {"ó", "o"}, {"ǒ", "o"}, {"ò", "o"},
        {"ū", "u"}, {"ú", "u"}, {"ǔ", "u"}, {"ù", "u"}, {"ǖ", "ü"}, {"ǘ", "ü"}, {"ǚ", "ü"}, {"ǜ", "ü"}};
    std::string out;
    for (auto& ch : characters(syllable)) {
        auto it = marks.find(ch);
        out += it == marks.end() ? ch : it->second;
    }
    return out;
}

// The readings of a character as the idioms use it, in order of first use.
std::vector<std::string> readingsOf(const std::string& ch) {
    std::vector<std::string> out;
    for (auto& i : content::idioms()) {
        auto chars = characters(i.name);
        auto syl = syllables(i.pinyin);
        // Character k is read by syllable k, and the shorter of the two lists ends the pairing.
        // Readings that differ in tone alone count as different.
        for (size_t k = 0; k < chars.size() && k < syl.size(); ++k)
            if (chars[k] == ch && std::find(out.begin(), out.end(), syl[k]) == out.end()) out.push_back(syl[k]);
    }
    return out;
}

void writeIdiom(Ctx& c, const IdiomDef& i) {
    c.body.open("idiom", {{"id", i.id}}).leaf("pronunciation", i.pinyin).leaf("name", i.name).close();
}

// The actions build on each other: "pronounce" gives the readings of a character, and one of them
// can come back as "pronunciation" in "listing". "solitaire" finds the idioms that can stand next
// to a given one.
void idioms(Ctx& c) {
    auto action = c.require("action");
    if (!action) return;
    if (*action == "pronounce") {
        auto ch = c.require("char");
        if (!ch) return;
        if (characters(*ch).size() != 1 || !isHanzi(*ch)) return c.fail(kBadValue, "请输入一个汉字");
        auto readings = readingsOf(*ch);
        // A character that no idiom uses is not an error: the handler returns without writing a
        // pronunciation element.
        if (readings.empty()) return;
        std::string value;
        for (auto& r : readings) value += (value.empty() ? "" : " ") + r;
        c.body.open("pronunciation").leaf("value", value).close();
    } else if (*action == "listing") {
        auto position = c.integer("position", 1, 1, 4);
        if (!position) return;
        auto offset = c.integer("offset", 0, 0, 100000);
        if (!offset) return;
        auto limit = c.integer("limit", 10, 1, 50);
        if (!limit) return;
        auto ch = c.param("char");
        auto reading = c.param("pronunciation");
        // One of the two values is enough, and with both present the character decides. The filter
        // below also relies on this check: it dereferences the reading whenever the character is
        // missing or empty.
        if ((!ch || ch->empty()) && (!reading || reading->empty())) return c.fail(kMissingParameter, "缺少参数：char");
        std::vector<const IdiomDef*> list;
        for (auto& i : content::idioms()) {
            auto chars = characters(i.name);
            auto syl = syllables(i.pinyin);
            size_t k = static_cast<size_t>(*position - 1);
            // Position 2 looks at index 1. An idiom too short for the position, in characters or
            // in syllables, is skipped before either list is indexed.
            if (k >= chars.size() || k >= syl.size()) continue;
            // A reading is matched with its tone: the readings offered for a character tell its
            // tones apart (中: zhōng, zhòng), so the one chosen lists idioms read that way only.
            if (ch && !ch->empty() ? chars[k] == *ch : syl[k] == *reading) list.push_back(&i);
        }
        for (auto* i : page(list, *offset, *limit)) writeIdiom(c, *i);
    } else if (*action == "solitaire") {
        auto idiom = c.require("idiom");
        if (!idiom) return;
        auto limit = c.integer("limit", 10, 1, 50);
        if (!limit) return;
        // Three field names give four modes: "tongyinshunjie" links by sound forwards,
        // "tongzinijie" by character backwards, "tongyinnijie" does both, and with none of them
        // the link is by character forwards.
        bool sameSound = c.form.has("tongyinshunjie") || c.form.has("tongyinnijie");
        bool backwards = c.form.has("tongzinijie") || c.form.has("tongyinnijie");
        auto chars = characters(*idiom);
        if (chars.empty()) return c.fail(kBadValue, "成语不能为空");
        // A reference into chars, which must therefore stay alive and unchanged. Forwards, the
        // last character has to open the next idiom; backwards, the first character has to close
        // the one before.
        const std::string& link = backwards ? chars.front() : chars.back();
        // The sound that links is the link character's as the idiom reads it (意味深长 ends in
        // cháng: no 章 after it); an idiom the service does not know links by every reading.
        std::set<std::string> linkSounds;
        for (auto& i : content::idioms())
            if (i.name == *idiom) {
                // The first or last syllable belongs to the link character only if there is one
                // syllable per character, so an entry with unequal counts adds no sound here.
                auto own = syllables(i.pinyin);
                if (own.size() == chars.size()) linkSounds.insert(toneless(backwards ? own.front() : own.back()));
            }
        // Also reached when the idiom is known but its syllables did not pair with its characters.
        if (linkSounds.empty())
            for (auto& r : readingsOf(link)) linkSounds.insert(toneless(r));
        std::vector<const IdiomDef*> list;
        for (auto& i : content::idioms()) {
            if (i.name == *idiom) continue;
            auto ic = characters(i.name);
            auto is = syllables(i.pinyin);
            // Guards front() and back() below and drops idioms whose end sound cannot be paired
            // with the end character, in the modes that link by character too.
            if (ic.empty() || is.size() != ic.size()) continue;
            const std::string& end = backwards ? ic.back() : ic.front();
            const std::string& endSound = backwards ? is.back() : is.front();
            // Linking by sound also accepts the very same character, even if this idiom reads it
            // differently. Tones are dropped on both sides, so "cháng" links with "chǎng".
            bool match = sameSound ? (end == link || linkSounds.count(toneless(endSound))) : end == link;
            if (match) list.push_back(&i);
        }
        for (auto* i : page(list, 0, *limit)) writeIdiom(c, *i);
    } else {
        c.fail(kBadValue, "不支持的操作：" + *action);
    }
}

// ---- acrostic poems ----------------------------------------------------------------------------

void acrostic(Ctx& c) {
    auto query = c.require("query");
    if (!query) return;
    auto heads = characters(*query);
    // Counts characters, not bytes: eight Hanzi take 24 bytes and pass.
    if (heads.size() > 8) return c.fail(kTooLarge, "最多输入8个字");
    for (auto& h : heads)
        if (!isHanzi(h)) return c.fail(kBadValue, "藏头诗只能输入汉字");
    auto count = c.integer("count", 30, 1, 50);
    if (!count) return;
    // "qydj_lover" sets all three. The values are assigned, not combined, so with several flags
    // present the last one in loop order decides; with none, the poem uses the acrosticTails5
    // lines, a fixed head position and the smaller step between tails.
    bool seven = false, progressive = false, lover = false;
    for (const char* form : {"wyct", "wydj", "qyct", "qydj"})
        for (const char* to : {"friend", "lover"})
            if (c.flag(std::string(form) + "_" + to)) {
                seven = form[0] == 'q';
                progressive = std::string(form).substr(2) == "dj";
                lover = std::string(to) == "lover";
            }
    // A text of one character over and over makes no poem: the answer lists none.
    if (heads.size() > 1 && std::all_of(heads.begin(), heads.end(), [&](auto& h) { return h == heads[0]; })) return;
    auto& tails = seven ? content::acrosticTails7() : content::acrosticTails5();
    // At most six poems are written, whatever the count: the default of 30 gives six, a count of 4
    // gives four.
    const size_t poems = std::min<size_t>(static_cast<size_t>(*count), 6);
    size_t seed = 0;
    // h[2] exists because each head has passed isHanzi(), which demands three bytes. The unsigned
    // sum may wrap round, which is harmless as it serves only to pick tails.
    for (auto& h : heads) seed = seed * 31 + static_cast<unsigned char>(h[2]);
    auto& x = c.body;
    for (size_t p = 0; p < poems; ++p) {
        std::vector<std::string> lines;
        for (size_t i = 0; i < heads.size(); ++i) {
            size_t pick = (seed + p * 7 + i * (lover ? 5 : 3)) % tails.size();
            // A line holds its head once: a tail with the head in it ("风" + "风送暖香") reads as
            // if the poem hid another word; the next tail without it is taken.
            for (size_t tries = 0; tries < tails.size() && tails[pick].find(heads[i]) != std::string::npos; ++tries)
                pick = (pick + 1) % tails.size();
            auto tail = characters(tails[pick]);
            size_t at = progressive ? std::min(i, tail.size()) : 0;
            std::string line;
            for (size_t k = 0; k < at; ++k) line += tail[k];
            // The underscore marks the character after it as the head, which cannot be told from
            // its place once the head moves through the line.
            line += "_" + heads[i];
            for (size_t k = at; k < tail.size(); ++k) line += tail[k];
            lines.push_back(line);
        }
        x.open("poem");
        for (auto& l : lines) x.leaf("line", l);
        x.leaf("url", poemPageURL(c.frontBase, lines));
        x.close();
    }
}

// ---- daily magazine and cover ------------------------------------------------------------------

void articles(Ctx& c) {
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 10, 1, 20);
    if (!limit) return;
    // Midnight in UTC+8, as a UTC time. For now = 100000, 128800 % 86400 = 42400 seconds have
    // passed since that midnight, so the day began at 57600.
    int64_t dayStart = c.now() - ((c.now() + 8 * 3600) % 86400);
    auto& x = c.body;
    x.open("articles");
    for (auto& issue : page(content::issues(), *offset, *limit)) {
        x.open("article").leaf("issue", issue.issue).leaf("image", pictureURL(c, issue.image));
        // Issues store an age in days, not a date, so their dates move along with the clock; each
        // is stamped 08:00 in UTC+8.
        x.leaf("time", formatTime(dayStart - issue.daysAgo * 86400 + 8 * 3600));
        // An id without an article is skipped, and the issue keeps its other items.
        for (auto& id : issue.articleIds)
            if (const ArticleDef* a = content::article(id))
                x.open("item").leaf("title", a->title).leaf("uri", c.frontBase + "view/article?id=" + a->id).close();
        x.close();
    }
    x.close();
}

void frontCover(Ctx& c) {
    auto& x = c.body;
    x.open("foreground").leaf("color", "#ffffff").close();
    x.open("topic");
    x.open("heading")
        .leaf("title", "中秋猜灯谜，赢悠维积分")
        .leaf("img", pictureURL(c, "yvcover_topic.png"))
        .leaf("url", c.frontBase + "view/topic")
        .close();
    // Written before the topic is closed, so this background belongs to the topic; the two after
    // the prompt stand at the top level.
    x.open("background")
        .leaf("width", "640")
        .leaf("height", "1136")
        .leaf("url", pictureURL(c, "yvcover_bg2.png"))
        .close();
    x.close();
    x.open("prompt");
    for (auto& line : content::coverPrompts()) x.leaf("line", line);
    x.close();
    x.open("background")
        .leaf("width", "640")
        .leaf("height", "1136")
        .leaf("url", pictureURL(c, "yvcover_bg1.png"))
        .close();
    x.open("background")
        .leaf("width", "640")
        .leaf("height", "1136")
        .leaf("url", pictureURL(c, "yvcover_bg2.png"))
        .close();
    for (auto& s : {"床前明月光的下一句", "世界上最高的山", "附近的美食", "猜个谜语"}) x.leaf("hightlight", s);
}

}  // namespace

// Riddles are drawn at random and articles are dated by the clock, so equal requests to those two
// can get different replies; neither is marked cacheable.
void registerGameRoutes(Routes& r) {
    r["sjzz"] = {.handler = topWorld, .cacheable = true};
    r["riddle"] = {riddle};
    r["idioms"] = {idioms};
    r["poem"] = {acrostic};
    r["articles"] = {articles};
    r["frontcover"] = {.handler = frontCover, .cacheable = true};
}

}  // namespace demo
