// The answer robot ("say"): one answer with a section per kind of card the question calls for.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "service/src/Api.h"
#include "service/src/Content.h"

namespace demo {

namespace {

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The Chinese characters of a text, one UTF-8 character each.
std::vector<std::string> hanzi(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
        std::string glyph = text.substr(i, n);
        if (n == 3 && glyph >= "\xE4\xB8\x80" && glyph <= "\xE9\xBF\xBF") out.push_back(glyph);
        i += n;
    }
    return out;
}

// The question without punctuation, blanks and the usual question words around it.
std::string core(const std::string& query) {
    std::string s;
    for (auto& ch : hanzi(query)) s += ch;
    for (const char* w : {"的下一句", "下一句", "上一句", "是什么意思", "什么意思", "是什么", "是谁写的", "谁写的",
                          "出自哪里", "的意思", "吗", "呢", "啊"}) {
        auto p = s.find(w);
        if (p != std::string::npos) s.erase(p, std::string(w).size());
    }
    return s;
}

// The words of a question a search goes by: its Chinese characters, Latin letters and digits
// ("iPhone 15"), one space kept between two Latin words, without the question words core drops.
std::string searchTerms(const std::string& query) {
    std::string s;
    bool gap = false;
    for (size_t i = 0; i < query.size();) {
        const unsigned char ch = static_cast<unsigned char>(query[i]);
        const size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
        const std::string glyph = query.substr(i, n);
        const bool latin = n == 1 && std::isalnum(ch);
        const bool han = n == 3 && glyph >= "\xE4\xB8\x80" && glyph <= "\xE9\xBF\xBF";
        if (latin || han) {
            if (gap && latin && !s.empty() && std::isalnum(static_cast<unsigned char>(s.back()))) s += ' ';
            s += glyph;
        }
        gap = !(latin || han);
        i += n;
    }
    for (const char* w : {"的下一句", "下一句", "上一句", "是什么意思", "什么意思", "是什么", "是谁写的", "谁写的",
                          "出自哪里", "的意思", "吗", "呢", "啊"}) {
        auto p = s.find(w);
        if (p != std::string::npos) s.erase(p, std::string(w).size());
    }
    return s;
}

// A search's words as they stand in an address's query.
std::string inAddress(std::string terms) {
    for (size_t p = terms.find(' '); p != std::string::npos; p = terms.find(' ', p)) terms.replace(p, 1, "%20");
    return terms;
}

void writeReplyBaike(Ctx& c, const std::string& element, const BaikeDef& b, bool weighted, bool paragraphs) {
    auto& x = c.body;
    x.open(element);
    x.leaf("type", "baike");
    x.leaf("url", c.server + "/lemmaInfo.jsp?lid=" + b.lid);
    x.leaf("lid", b.lid).leaf("attr", false).leaf("title", b.title).leaf("content", b.content);
    x.leaf("yovena", false).leaf("tag", b.tag);
    if (weighted) x.leaf("weight", "1.0");
    if (paragraphs)
        for (auto& p : b.paragraphs)
            x.open("paragraph").leaf("title", p.title).leaf("anchor", p.anchor).leaf("content", p.content).close();
    x.leaf("image", pictureURL(c, b.image));
    x.close();
}

void riddleSection(Ctx& c, const std::string& q) {
    // "床前明月光的下一句" asks for a poem, not for the riddle of the same words.
    if (!has(q, "谜") && (has(q, "下一句") || has(q, "上一句"))) return;
    // "猜谜语 一口咬掉牛尾巴" (the riddle game's tip; a long face comes cut short with "…"): the
    // riddle's words follow the request, as written ("1+2+3") or in their Chinese words.
    std::string k = core(q), words;
    for (const std::string lead : {"猜个谜语", "猜谜语"}) {
        if (k.size() > lead.size() && k.rfind(lead, 0) == 0) k = k.substr(lead.size());
        if (q.rfind(lead, 0) == 0) {
            words = q.substr(lead.size());
            break;
        }
    }
    words.erase(0, std::min(words.find_first_not_of(' '), words.size()));
    const std::string ellipsis = "…";
    const bool cut = words.size() > ellipsis.size() && words.ends_with(ellipsis);
    if (cut) words.resize(words.size() - ellipsis.size());
    std::vector<const RiddleDef*> found;
    std::string hit;
    // The riddle's own words find it; a part of them only when the question is about riddles,
    // and only when no riddle has exactly those words.
    const bool aboutRiddles = has(q, "谜");
    for (auto& r : content::riddles())
        if (!words.empty() && (r.face == words || (cut && r.face.starts_with(words)))) found.push_back(&r);
    if (found.empty())
        for (auto& r : content::riddles())
            if (!k.empty() && core(r.face) == k) found.push_back(&r);
    if (found.empty())
        for (auto& r : content::riddles())
            if (!k.empty() && aboutRiddles && k.size() >= 6 && core(r.face).find(k) != std::string::npos)
                found.push_back(&r);
    if (!found.empty()) hit = "by_face";
    if (found.empty() && (has(q, "谜底") || has(q, "答案是"))) {
        for (auto& r : content::riddles())
            if (has(q, r.answer.c_str())) found.push_back(&r);
        if (!found.empty()) hit = "by_answer";
    }
    if (found.empty() && !has(q, "谜")) return;
    if (found.empty()) {
        for (auto& cat : content::riddleCategories())
            if (has(q, cat.c_str()))
                for (auto& r : content::riddles())
                    if (r.category == cat) found.push_back(&r);
        hit = "by_category";
    }
    if (found.empty()) {
        // "猜个谜语": the riddles of the day, more than one page of the app's longer list.
        auto& all = content::riddles();
        for (size_t i = 0; i < std::min<size_t>(25, all.size()); ++i)
            found.push_back(&all[(c.now() / 86400 * 7 + i * 13) % all.size()]);
        hit = "by_category";
    }
    auto& x = c.body;
    x.open("riddles").leaf("hitType", hit).leaf("fuzzy", hit == "by_face_fuzzy");
    for (auto* r : found)
        x.open("riddle")
            .leaf("annotation", r->annotation)
            .leaf("answer", r->answer)
            .leaf("hint", r->hint)
            .leaf("category", r->category)
            .leaf("face", r->face)
            .close();
    x.close();
}

bool firmSection(Ctx& c, const std::string& q) {
    if (!has(q, "电话") && !has(q, "客服") && !has(q, "热线")) return false;
    std::vector<const FirmDef*> found;
    // A firm is named by the first four characters of its name ("中国移动") or by its trade.
    for (auto& f : content::firms())
        if (has(q, f.keyword.c_str()) || has(q, f.name.substr(0, 12).c_str())) found.push_back(&f);
    // "常用客服电话": the whole directory.
    if (found.empty())
        for (auto& f : content::firms()) found.push_back(&f);
    auto& x = c.body;
    x.open("firmtel");
    for (auto* f : found)
        x.open("firm")
            .leaf("distance", "NULL")
            .leaf("tel", f->tel)
            .leaf("keyword", f->keyword)
            .leaf("address", f->address)
            .leaf("city", f->city)
            .leaf("name", f->name)
            .close();
    x.close();
    return true;
}

bool idiomSection(Ctx& c, const std::string& q) {
    std::vector<const IdiomDef*> found;
    for (auto& i : content::idioms())
        if (has(q, i.name.c_str())) found.push_back(&i);
    if (found.empty() && has(q, "成语")) {
        std::vector<std::string> chars;
        for (auto& ch : hanzi(q))
            if (std::string("成语什么意思是的有哪些带个关于接龙").find(ch) == std::string::npos) chars.push_back(ch);
        for (auto& i : content::idioms()) {
            bool match = false;
            for (auto& ch : chars) match = match || has(i.name, ch.c_str());
            if (match) found.push_back(&i);
        }
        if (found.empty())
            for (size_t k = 0; k < 3; ++k)
                found.push_back(&content::idioms()[(c.now() / 86400 + k * 11) % content::idioms().size()]);
    }
    if (found.empty()) return false;
    auto& x = c.body;
    x.open("idioms");
    for (auto* i : found)
        x.open("idiom")
            .leaf("lid", i->id)
            .leaf("meaning", i->meaning)
            .leaf("source", i->source)
            .leaf("pronunciation", i->pinyin)
            .leaf("name", i->name)
            .close();
    x.close();
    return true;
}

bool worldSection(Ctx& c, const std::string& q) {
    if (!(has(q, "世界") && has(q, "最")) && !has(q, "之最") && !has(q, "吉尼斯") && !has(q, "十大")) return false;
    std::vector<std::pair<int, const TopWorldDef*>> scored;
    auto chars = hanzi(core(q));
    for (auto& t : content::topWorld()) {
        int score = 0;
        for (size_t i = 0; i + 1 < chars.size(); ++i)
            if (has(t.title, (chars[i] + chars[i + 1]).c_str())) ++score;
        if (score > 0) scored.push_back({score, &t});
    }
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first > b.first; });
    if (scored.empty()) return false;
    for (size_t i = 0; i < scored.size() && i < 5; ++i) {
        const TopWorldDef& t = *scored[i].second;
        c.body.open("sjzz", {{"id", t.id}})
            .leaf("url", c.frontBase + "view/topworld?id=" + t.id)
            .leaf("category", t.category)
            .leaf("title", t.title)
            .leaf("content", t.content)
            .leaf("image", pictureURL(c, t.image))
            .close();
    }
    return true;
}

bool verseSection(Ctx& c, const std::string& q) {
    const std::string k = core(q);
    std::vector<const VerseDef*> found;
    for (auto& v : content::verses()) {
        std::string body = core(v.content);
        if ((k.size() >= 9 && body.find(k) != std::string::npos) || has(q, v.title.c_str())) found.push_back(&v);
    }
    if (found.empty())
        for (auto& v : content::verses())
            if (has(q, v.author.c_str()) && (has(q, "诗") || has(q, "词"))) found.push_back(&v);
    if (found.empty() && (has(q, "古诗") || has(q, "诗句") || has(q, "唐诗")))
        for (size_t i = 0; i < 5; ++i)
            found.push_back(&content::verses()[(c.now() / 86400 + i * 4) % content::verses().size()]);
    if (found.empty()) return false;
    auto& x = c.body;
    x.open("verses");
    if (has(q, "谁写") || has(q, "作者"))
        x.leaf("tag", "author");
    else if (has(q, "朝代"))
        x.leaf("tag", "dynasty");
    for (auto* v : found)
        x.open("verse")
            .leaf("title", v->title)
            .leaf("author", v->author)
            .leaf("source", v->source)
            .leaf("dynasty", v->dynasty)
            .leaf("subject", v->subject)
            .leaf("content", v->content)
            .leaf("annotation", v->annotation)
            .leaf("category", v->category)
            .close();
    x.close();
    return true;
}

bool baikeSection(Ctx& c, const std::string& q) {
    const std::string k = core(q);
    std::vector<const BaikeDef*> found;
    for (auto& b : content::baike())
        if (has(q, b.title.c_str())) found.push_back(&b);
    // A longer title contains a shorter one ("苹果公司", "苹果"): keep both meanings only when the
    // question names no more than the shorter one.
    if (found.size() > 1) {
        std::vector<const BaikeDef*> longest;
        for (auto* b : found) {
            bool inside = false;
            for (auto* o : found)
                inside = inside || (o != b && has(o->title, b->title.c_str()) && has(q, o->title.c_str()));
            if (!inside) longest.push_back(b);
        }
        found = longest;
    }
    // One short title that longer ones start with ("苹果", "苹果公司") has several meanings.
    if (found.size() == 1)
        for (auto& b : content::baike())
            if (&b != found.front() && b.title.rfind(found.front()->title, 0) == 0) found.push_back(&b);
    if (found.empty()) return false;
    const bool detail = has(q, "历史") || has(q, "介绍") || has(q, "有哪些") || has(q, "习俗") || has(q, "景点");
    for (auto* b : found) {
        bool paragraphs = found.size() == 1 && detail && !b->paragraphs.empty();
        bool weighted = found.size() == 1 && k == b->title && !paragraphs;
        writeReplyBaike(c, paragraphs ? "baikepara" : "baike", *b, weighted, paragraphs);
    }
    return true;
}

bool vrSection(Ctx& c, const std::string& q, bool nothingElse) {
    auto& x = c.body;
    const bool located = c.param("latitude") && c.param("longitude");
    if (has(q, "附近") &&
        (has(q, "吃") || has(q, "美食") || has(q, "餐") || has(q, "饭") || has(q, "面") || has(q, "咖啡"))) {
        x.open("vr").leaf("vrsubtype", "搜索商户").leaf("vrtype", "shop").leaf("vrid", "shop").leaf("type", "vr");
        x.leaf("title", "附近美食").leaf("yovena", true);
        x.open("results").leaf("retState", 0).leaf("sourceType", 10001).leaf("rankType", 1).leaf("OpenByApp", 0);
        bool nearest = true;
        for (auto& s : content::shops()) {
            const std::string page = c.frontBase + "view/shop?id=" + s.id;
            // The merchant format: tags separated by "|", the rating times ten ("4.5" is "45").
            std::string tags = s.shopTags;
            std::replace(tags.begin(), tags.end(), ',', '|');
            const std::string star = std::to_string(static_cast<int>(std::lround(std::stod(s.star) * 10)));
            x.open("item")
                .leaf("Address", s.address)
                .leaf("AvgPrice", s.avgPrice)
                .leaf("BranchName", s.branch)
                .leaf("Card", "NULL")
                .leaf("Category", s.category)
                .leaf("DishTags", s.dishTags)
                .leaf("PhoneNo", s.phone)
                .leaf("PromoTitle", s.promo)
                .leaf("ShopName", s.name)
                .leaf("ShopTags", s.shopTags)
                .leaf("SnapTags", tags)
                .leaf("Star", star)
                .leaf("shop_url", page)
                .leaf("coord_url", page + "&map=1")
                .leaf("left_url", s.phone == "NULL" ? std::string("NULL") : "tel:" + s.phone)
                .leaf("goto_url", page + "&route=1")
                .leaf("coord_url_app", "NULL")
                .leaf("left_url_app", "NULL")
                .leaf("goto_url_app", "NULL")
                .leaf("distance", s.distance)
                .leaf("score", s.star)
                // The nearest place comes open on the card, with its address, route and call strip.
                .leaf("bOpen", nearest)
                .close();
            nearest = false;
        }
        x.close().close();
        // Without a place the page asks the user to allow location services.
        if (!located) x.open("vr").leaf("vrsubtype", "悠维app中间交互").leaf("vrtype", "location").close();
        return true;
    }
    // "从北京到上海", "北京到上海怎么走"
    auto to = q.find("到");
    if (to != std::string::npos && (has(q, "怎么走") || has(q, "怎么去") || has(q, "从") || has(q, "路线"))) {
        std::string from = core(q.substr(0, to)), dest = core(q.substr(to + 3));
        if (from.rfind("从", 0) == 0) from = from.substr(3);
        for (const char* w : {"怎么走", "怎么去", "路线", "坐高铁", "要多久", "多久"}) {
            auto p = dest.find(w);
            if (p != std::string::npos) dest = dest.substr(0, p);
        }
        if (!from.empty() && !dest.empty()) {
            x.open("vr").leaf("vrsubtype", "中间交互").leaf("vrtype", "trip").leaf("vrid", "trip").leaf("type", "vr");
            x.open("root")
                .leaf("message", "为您规划从" + from + "到" + dest + "的路线")
                .leaf("trip_from", from)
                .leaf("trip_to", dest)
                .leaf("cmd_id", "50110")
                .close()
                .close();
            return true;
        }
    }
    // "北京到上海的航班": a way of travelling chosen on the trip card (or asked for) is answered
    // with the page of results about it, never with the community's questions about another way.
    const bool travel = to != std::string::npos && travelKinds(q) != 0;
    // A question without a single Chinese word ("???") finds nothing at all.
    if (has(q, "天气") || travel || (nothingElse && !core(q).empty())) {
        // Latin words ("iPhone") are searched for too, as the user wrote them.
        const std::string query = searchTerms(q);
        x.open("vr").leaf("vrsubtype", has(q, "天气") ? "天气" : "网页").leaf("vrtype", "web");
        x.leaf("vrid", has(q, "天气") ? "weather" : "web").leaf("type", "vr");
        x.leaf("url", c.frontBase + "view/search?query=" + inAddress(query.substr(0, 300)));
        x.leaf("searchUrl", c.frontBase + "view/search?more=1&query=" + inAddress(query.substr(0, 300)));
        x.leaf("title", query).leaf("yovena", false).close();
        return true;
    }
    return false;
}

std::atomic<int64_t> requestCounter{0};

void say(Ctx& c) {
    auto started = std::chrono::steady_clock::now();
    auto query = c.require("query");
    if (!query) return;
    if (utf16Length(*query) > 200) return c.fail(kTooLarge, "问题太长了");
    char rid[32];
    std::snprintf(rid, sizeof rid, "rid%lld-%lld", static_cast<long long>(c.now()),
                  static_cast<long long>(++requestCounter));
    c.debug = rid;
    const std::string& q = *query;
    auto similar = similarQuestions(c, q);

    if (c.param("uid")) {
        // The older reply: one reply record with the community questions inside it.
        auto& x = c.body;
        x.open("reply");
        const BaikeDef* entry = nullptr;
        for (auto& b : content::baike())
            if (has(q, b.title.c_str())) entry = &b;
        if (entry) x.leaf("lid", entry->lid);
        if (!similar.empty()) x.leaf("qid", similar.front()->id);
        x.leaf("type", entry ? "baike" : "question");
        x.leaf("title", entry ? entry->title : q);
        x.leaf("content", entry ? entry->content
                                : (similar.empty() ? "还没有人问过这个问题，去问问大家吧。" : similar.front()->title));
        if (entry) x.leaf("image", pictureURL(c, entry->image));
        for (size_t i = 0; i < similar.size() && i < 3; ++i) writeQANewQuestion(c, "question", *similar[i], 1, true);
        x.close();
        return;
    }

    // The direct answer: a community question that matches closely and has an adopted answer.
    if (!similar.empty()) {
        const Question& best = *similar.front();
        const Answer* adopted = nullptr;
        for (auto* a : visibleAnswers(c.st, best))
            if (a->selected) adopted = a;
        if (adopted && core(best.title).find(core(q)) != std::string::npos && core(q).size() >= 9) {
            c.body.open("autoAnswer").leaf("type", "question").leaf("qid", best.id).leaf("title", best.title);
            c.body.leaf("content", adopted->content).leaf("yovena", true);
            writeQANewQuestion(c, "question", best, 1);
            c.body.close();
        }
    }
    // Encyclopedia entries come before the other sections in the answer; the page orders the
    // cards itself.
    bool any = false;
    any |= baikeSection(c, q);
    if (!similar.empty()) c.body.open("search").leaf("itemCount", static_cast<int64_t>(similar.size())).close();
    any |= idiomSection(c, q);
    any |= firmSection(c, q);
    any |= verseSection(c, q);
    riddleSection(c, q);
    any |= has(q, "谜");
    any |= worldSection(c, q);
    any |= vrSection(c, q, !any && similar.empty());
    // The robot lists only the close matches (titles holding at least half of the question's
    // terms); the search count covers every match, so a question with loose matches only gets
    // the pointer to the community's list.
    const auto terms = termsOf(q);
    size_t listed = 0;
    for (auto* match : similar) {
        size_t hits = 0;
        for (auto& t : terms) hits += has(match->title, t.c_str()) ? 1 : 0;
        if (listed < 5 && hits * 2 >= terms.size()) {
            writeQANewQuestion(c, "question", *match, 2);
            ++listed;
        }
    }
    c.millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

void registerRobotRoutes(Routes& r) { r["say"] = {say}; }

}  // namespace demo
