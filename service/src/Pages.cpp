// The service's web pages that the application opens in its web page screens: poem pages,
// the riddle score page, question and article pages, world records, rule pages, the
// anniversary pages and the encyclopedia entries.
#include "service/src/Pages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "service/src/Api.h"
#include "service/src/Content.h"

namespace demo {

namespace {

// Pages are built by joining strings, so plain text has to pass through here just before it is
// joined. Text escaped twice would show its entities to the reader.
std::string esc(const std::string& s) { return Xml::escape(s); }

// Escapes the title itself, in both places it appears, but inserts the body as it is. Callers
// therefore pass a raw title and a body whose texts they have already escaped.
std::string htmlPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
           "<title>" +
           esc(title) +
           "</title><style>"
           "body{font-family:sans-serif;margin:0;background:#f4f6f8;color:#222}"
           "header{background:#0c82da;color:#fff;padding:14px 16px;font-size:18px}"
           "main{padding:16px;line-height:1.7}.card{background:#fff;border-radius:8px;padding:14px;margin-bottom:12px}"
           ".muted{color:#707070;font-size:13px}.head{color:#ce5642;font-weight:bold}"
           "img{max-width:100%;border-radius:6px}"
           ".poem{font-size:20px;text-align:center;letter-spacing:2px}"
           "</style></head><body><header>" +
           esc(title) + "</header><main>" + body + "</main></body></html>";
}

// Escapes first and turns line ends into tags afterwards; the other way round the tags themselves
// would be escaped. "a\nb" becomes "a<br>b". Going byte by byte is enough, because no byte of a
// multi-byte UTF-8 character equals '\n'.
std::string textBlock(const std::string& text) {
    std::string out;
    for (char ch : esc(text)) {
        if (ch == '\n')
            out += "<br>";
        else
            out.push_back(ch);
    }
    return out;
}

// The application's 32-bit FNV-1a variant (bytes sign-extended, one round per UTF-16 unit),
// in upper-case hexadecimal.
std::string fnvHex(const std::string& text) {
    uint32_t hash = 2166136261u;
    // The count is in UTF-16 units but the index below is in bytes, so text outside ASCII is
    // hashed only in part: "中" is three bytes and one unit, and only its first byte enters the
    // hash. The minimum keeps the index within the string.
    size_t rounds = std::min(utf16Length(text), text.size());
    for (size_t i = 0; i < rounds; ++i) {
        // The sign extension changes the result for bytes from 0x80 up: 0xE4 enters the
        // exclusive-or as 0xFFFFFFE4. The arithmetic stays unsigned, so the multiplication wraps
        // modulo 2^32.
        int32_t b = static_cast<int8_t>(text[i]);
        hash = (hash ^ static_cast<uint32_t>(b)) * 16777619u;
    }
    // At most eight digits and the terminator are written. Leading zeros are not, so a check value
    // to be compared must be written without them too.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", hash);
    return buf;
}

// Hands the parser the parameter with its "content=" put back, then shows each line with the
// character after every '_' highlighted: "_春风" gives a marked 春 followed by a plain 风. The marks
// themselves are not shown.
std::string poemPage(const Ctx& c) {
    auto lines = poemLinesFromURL("content=" + c.value("content"));
    if (lines.empty()) return htmlPage("藏头诗", "<div class=\"card\">这首诗的内容无法显示。</div>");
    std::string body = "<div class=\"card poem\">";
    for (auto& line : lines) {
        std::string shown;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == '_') {
                // A '_' at the very end of a line has no character after it. The 0 gives a length
                // of 1, substr at the end yields an empty string, and the loop ends with an empty
                // span.
                unsigned char ch = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
                // The first byte of a UTF-8 character tells its length: 春 begins with 0xE6, whose
                // upper four bits are 14, so three bytes are taken. substr cuts the piece short if
                // the line ends sooner.
                size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
                shown += "<span class=\"head\">" + esc(line.substr(i + 1, n)) + "</span>";
                i += 1 + n;
            } else {
                unsigned char ch = static_cast<unsigned char>(line[i]);
                size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
                // Each character is escaped after it has been cut out. Were the line escaped
                // beforehand, "_&" would highlight only the first character of "&amp;".
                shown += esc(line.substr(i, n));
                i += n;
            }
        }
        body += shown + "<br>";
    }
    body += "</div><p class=\"muted\">悠维藏头诗，写给最特别的你。</p>";
    return htmlPage("藏头诗", body);
}

// The score comes in the page's address together with a check value. The page computes that value
// again from the two numbers and the key, and shows the score only when both agree.
std::string riddleScorePage(const Ctx& c) {
    // content = correct/finished/check
    std::string content = c.value("content");
    int correct = -1, finished = -1;
    // The width 31 in the format below leaves room for the terminator; the two must be changed
    // together.
    char check[32] = {0};
    // All three parts must be read and 0 <= correct <= finished <= 1000 must hold, which also
    // keeps the product correct * 100 below well within an int.
    bool parsed = std::sscanf(content.c_str(), "%d/%d/%31s", &correct, &finished, check) == 3 && correct >= 0 &&
                  finished >= correct && finished <= 1000;
    // The hashed text is written anew from the parsed numbers, so "08/10" is hashed as "8/10",
    // followed directly by the key. The comparison is exact, and fnvHex gives upper-case digits.
    bool genuine =
        parsed && fnvHex(std::to_string(correct) + "/" + std::to_string(finished) + c.riddleScoreKey) == check;
    if (!genuine) return htmlPage("悠维猜灯谜", "<div class=\"card\">这个成绩无法验证，快来亲自挑战吧！</div>");
    // Integer arithmetic from left to right: 8 of 10 gives 80, then 72, plus 4 makes 76. 20 of 20
    // would reach 100 and is held at 99. With nothing finished the result is 0.
    int beat = finished == 0 ? 0 : std::min(99, correct * 100 / std::max(1, finished) * 9 / 10 + correct / 2);
    std::string who = "一位玩家";
    // The users are kept by id, not by encodedUid, so all of them are looked through. Without a
    // match the general wording stays.
    if (auto u = c.param("user")) {
        for (auto& [id, user] : c.st.users)
            if (user.encodedUid == *u) who = user.nickname;
    }
    return htmlPage("悠维猜灯谜", "<div class=\"card\"><p>" + esc(who) + "在悠维猜灯谜中答对了<b>" +
                                      std::to_string(correct) + "</b>题（共" + std::to_string(finished) +
                                      "题），战胜了" + std::to_string(beat) + "%的人类！</p><p>不服来战！</p></div>");
}

// Shows the question and then its answers in the order visibleAnswers gives them; which answers
// appear is decided there, not here.
std::string questionPage(Ctx& c) {
    Question* q = findQuestion(c.st, c.value("id"));
    if (!q) return htmlPage("悠维问答", "<div class=\"card\">问题不存在或已被删除。</div>");
    const User* asker = findUser(c.st, q->uid);
    std::string body = "<div class=\"card\"><h3>" + esc(q->title) + "</h3><p>" + textBlock(q->content) + "</p>";
    for (auto& img : q->images) body += "<img src=\"" + esc(pictureURL(c, img)) + "\">";
    // The nickname is read only when the question is not anonymous and its user was found, so a
    // missing user is shown as an anonymous one. The answers below follow the same rule.
    body += "<p class=\"muted\">" + esc(q->anonymous || !asker ? std::string("匿名用户") : asker->nickname) + " · " +
            formatTime(q->time) + "</p></div>";
    for (const Answer* a : visibleAnswers(c.st, *q)) {
        const User* u = findUser(c.st, a->uid);
        body += "<div class=\"card\">" + std::string(a->selected ? "<p class=\"head\">满意答案</p>" : "") + "<p>" +
                textBlock(a->content) + "</p><p class=\"muted\">" +
                esc(a->anonymous || !u ? std::string("匿名用户") : u->nickname) + " · 赞 " +
                std::to_string(a->agreed.size()) + "</p></div>";
    }
    body += "<p class=\"muted\">下载悠维，有问题来悠维。</p>";
    return htmlPage("悠维问答", body);
}

std::string articlePage(const Ctx& c) {
    const ArticleDef* a = content::article(c.value("id"));
    if (!a) return htmlPage("悠维日报", "<div class=\"card\">文章不存在。</div>");
    return htmlPage("悠维日报", "<div class=\"card\"><h3>" + esc(a->title) + "</h3><img src=\"" +
                                    esc(pictureURL(c, a->image)) + "\"><p>" + textBlock(a->content) + "</p></div>");
}

// An unknown id still gives a page with a message, as the other item pages do, so renderPage does
// not report the path as unknown.
std::string topWorldPage(const Ctx& c) {
    for (auto& t : content::topWorld())
        if (t.id == c.value("id"))
            return htmlPage(t.category, "<div class=\"card\"><h3>" + esc(t.title) + "</h3><img src=\"" +
                                            esc(pictureURL(c, t.image)) + "\"><p>" + textBlock(t.content) +
                                            "</p></div>");
    return htmlPage("世界之最", "<div class=\"card\">记录不存在。</div>");
}

// What the page of results says about one way of travelling between two places
// ("北京到上海的航班"); nothing for a text that names no single way or no two places.
std::string travelNote(const std::string& query) {
    // "从北京到上海的高铁" is split at the first "到"; without its "从" the first part is 北京, and the second,
    // cut at "的", is 上海. A text that begins with "到" names no starting place.
    const auto to = query.find("到");
    if (to == std::string::npos || to == 0) return "";
    std::string from = query.substr(0, to), dest = query.substr(to + std::string("到").size());
    if (from.rfind("从", 0) == 0) from = from.substr(std::string("从").size());
    dest = dest.substr(0, dest.find("的"));
    // For texts without "的": "北京到上海航班" leaves 上海. When a word is absent, find gives npos and
    // substr keeps the whole text.
    for (const char* w : {"航班", "飞机", "火车", "高铁", "长途车", "自驾"}) dest = dest.substr(0, dest.find(w));
    if (from.empty() || dest.empty()) return "";
    // The kinds are flags (searchPage tests them with &), so a text naming two ways of travelling
    // matches no single case and gets no note.
    switch (travelKinds(query)) {
        case kTravelAir:
            return "从" + from + "飞往" + dest +
                   "的航班每天都有多班，航班时刻以航空公司公布的为准。"
                   "建议提前两小时到达机场，留出值机、安检和候机的时间。";
        case kTravelRail:
            return from + "到" + dest +
                   "的火车有高铁、动车和普通列车，可在车站或网上购票。"
                   "出发前请留意车次、发车站和检票口，提前半小时进站。";
        case kTravelCoach:
            return from + "到" + dest +
                   "的长途车从汽车站发车，班次以车站公布的为准。"
                   "车程较长，建议提前购票，带好身份证件。";
        case kTravelCar:
            return "从" + from + "自驾到" + dest +
                   "，出发前请检查车况、规划好路线和休息的服务区，"
                   "连续驾驶不要超过四小时。";
        default:
            return "";
    }
}

// The place a weather question asks about ("北京" of "北京天气"): the words before "天气", without
// the day ("今天", "明天"). Empty when it names none.
std::string weatherPlace(const std::string& query) {
    // "今天天气" leaves "今天" here, and nothing once the day is removed; "北京今天天气" leaves 北京.
    std::string place = query.substr(0, query.find("天气"));
    for (const char* day : {"今天", "明天"})
        for (auto p = place.find(day); p != std::string::npos; p = place.find(day))
            place.erase(p, std::string(day).size());
    return place;
}

// The page of results (at most kResultsOnAPage questions), or with "more=1" the further results
// ("更多搜索结果"): the questions after those, without what the first page shows.
constexpr size_t kResultsOnAPage = 10;

// The list is filtered before it is split, so both pages cut the same list. With 13 questions
// left, the first page shows ten and the further results show three; with 25, the further results
// show the 11th to the 20th.
std::string searchPage(Ctx& c) {
    std::string query = c.value("query");
    const bool more = c.value("more") == "1";
    std::string body = "<div class=\"card\">“" + esc(query) + "”的" + (more ? "更多" : "") + "搜索结果</div>";
    auto found = searchQuestions(c.st, query);
    const bool weather = query.find("天气") != std::string::npos;
    // The forecast is the answer: it comes first, and beside it only the community's questions
    // about the weather (a question about the same city's food is no answer to it).
    if (weather) std::erase_if(found, [](const Question* q) { return q->title.find("天气") == std::string::npos; });
    // Beside the way of travelling asked about, only the community's questions about it.
    const std::string note = travelNote(query);
    // A question that names other ways besides the one asked about is kept, since one common flag
    // is enough. Only pointers are removed from the result list; the questions themselves stay.
    if (!note.empty())
        std::erase_if(found,
                      [kinds = travelKinds(query)](const Question* q) { return !(travelKinds(q->title) & kinds); });
    if (more) {
        // The minimum matters when fewer than ten were found: begin() + 10 would then lie beyond
        // the end.
        found.erase(found.begin(),
                    found.begin() + static_cast<std::ptrdiff_t>(std::min(found.size(), kResultsOnAPage)));
    } else {
        if (weather)
            body += "<div class=\"card\"><b>" + esc(weatherPlace(query)) +
                    "天气</b><p>今天晴转多云，气温15℃~24℃，东南风3级，适宜出行。</p></div>";
        if (!note.empty()) body += "<div class=\"card\">" + esc(note) + "</div>";
    }
    for (size_t i = 0; i < found.size() && i < kResultsOnAPage; ++i)
        body += "<div class=\"card\"><a href=\"" + esc(c.frontBase + "view/question?id=" + found[i]->id) + "\">" +
                esc(found[i]->title) + "</a></div>";
    // Entries whose title occurs in the query are listed on the first page only. They do not count
    // as found questions, so the message below can stand under them.
    if (!more)
        for (auto& b : content::baike())
            if (query.find(b.title) != std::string::npos)
                body += "<div class=\"card\"><b>" + esc(b.title) + "</b><p>" + esc(b.content) + "</p></div>";
    if (found.empty()) body += "<div class=\"card muted\">没有找到更多结果，去悠维问问大家吧。</div>";
    return htmlPage("搜索", body);
}

std::string shopPage(const Ctx& c) {
    for (auto& s : content::shops())
        if (s.id == c.value("id")) {
            // The answer's tag lists are comma-separated; the page the user reads lists them as Chinese does.
            std::string dishes;
            // Both branches must be strings of their own, because "、" takes three bytes. A comma
            // byte cannot be part of a multi-byte UTF-8 character, so the names stay whole.
            for (char ch : s.dishTags) dishes += ch == ',' ? std::string("、") : std::string(1, ch);
            return htmlPage(s.name, "<div class=\"card\"><h3>" + esc(s.name) + "（" + esc(s.branch) + "）</h3><p>" +
                                        esc(s.address) + "</p><p>人均 " + esc(s.avgPrice) + " 元 · " + esc(s.category) +
                                        " · " + esc(s.star) + " 星</p><p>推荐菜：" + esc(dishes) + "</p></div>");
        }
    return htmlPage("商户", "<div class=\"card\">商户不存在。</div>");
}

// Returns an empty string for an unknown name, which renderSitePage turns into nothing.
std::string rulePage(const std::string& name) {
    if (name == "score_rule.htm")
        return htmlPage(
            "积分规则",
            "<div class=\"card\"><p>每天首次登录得 2 积分；回答问题得 5 积分；回答被采纳得 20 积分及悬赏积分；"
            "提问悬赏的积分在提问时扣除。</p></div>");
    if (name == "audit_rule.htm")
        return htmlPage("审核规则",
                        "<div class=\"card\"><p>发布广告、联系方式、违法信息或人身攻击的内容将不能通过审核；"
                        "未通过审核的提问和回答可以修改后重新提交。</p></div>");
    if (name == "exp_rule.htm") {
        // The table follows levelTitle and levelFloor, whereas the points named in the texts are
        // written out here and have to be kept in step by hand.
        std::string rows;
        for (int64_t l = 1; l <= 10; ++l)
            rows += "<p>LV" + std::to_string(l) + " " + levelTitle(l) + "：经验值 " + std::to_string(levelFloor(l)) +
                    "</p>";
        return htmlPage(
            "经验值与等级",
            "<div class=\"card\"><p>提问得 2 经验，回答得 5 经验，回答被采纳得 20 经验，回答被赞得 1 经验。</p>" +
                rows + "</div>");
    }
    if (name == "penalize_rule.htm")
        return htmlPage(
            "作弊与处罚",
            "<div "
            "class=\"card\"><p>刷分、自问自答、恶意灌水等行为一经发现，将扣除积分，情节严重的将封禁账号。</p></div>");
    return "";
}

std::string lemmaPage(const Ctx& c) {
    std::string lid = c.value("lid");
    // Cuts a fragment off the id: "12#3" looks up "12". An id without '#' stays whole.
    lid = lid.substr(0, lid.find('#'));
    for (auto& b : content::baike())
        if (b.lid == lid) {
            std::string body = "<div class=\"card\"><h3>" + esc(b.title) + "</h3><img src=\"" +
                               esc(pictureURL(c, b.image)) + "\"><p>" + esc(b.content) + "</p></div>";
            // Each paragraph's anchor becomes an element id, so a link's fragment can lead
            // straight to it.
            for (auto& p : b.paragraphs)
                body += "<div class=\"card\" id=\"" + esc(p.anchor) + "\"><b>" + esc(p.title) + "</b><p>" +
                        esc(p.content) + "</p></div>";
            return htmlPage(b.title, body);
        }
    // Idioms are tried only after the encyclopedia entries, so an id present in both opens the
    // entry.
    for (auto& i : content::idioms())
        if (i.id == lid)
            return htmlPage(i.name, "<div class=\"card\"><h3>" + esc(i.name) + "</h3><p>" + esc(i.pinyin) + "</p><p>" +
                                        esc(i.meaning) + "</p><p class=\"muted\">出处：" + esc(i.source) +
                                        "</p></div>");
    return htmlPage("百科", "<div class=\"card\">词条不存在。</div>");
}

std::string anniversaryPage(Ctx& c, const std::string& name) {
    if (name == "my_lms.jsp") {
        if (!c.me) return htmlPage("红包提现", "<div class=\"card\">请先登录悠维再来提现。</div>");
        int64_t ready = 0;
        std::string rows;
        for (auto& e : c.st.envelopes) {
            if (e.owner != c.me->id) continue;
            // The count is made signed before it is compared and subtracted. With 1 opener of 5
            // the row says that 4 more are needed.
            bool done = static_cast<int64_t>(e.openers.size()) >= e.inviters;
            // The amount is kept as text. atoll reads its leading whole number and gives 0 where
            // there is none.
            if (done) ready += std::atoll(e.qb.c_str());
            rows += "<p>" + esc(e.qb) + "Q币 · " +
                    (done ? std::string("可提现")
                          : "还需" + std::to_string(e.inviters - static_cast<int64_t>(e.openers.size())) + "人拆开") +
                    "</p>";
        }
        return htmlPage("红包提现", "<div class=\"card\"><p>" + esc(c.me->nickname) + "，你可以提现 <b>" +
                                        std::to_string(ready) + "</b> Q币。</p>" + rows + "</div>");
    }
    if (name == "lm.jsp") {
        // This page needs no sign-in: the envelope is found by its lmid alone, whoever opens it.
        for (auto& e : c.st.envelopes)
            if (e.lmid == c.value("lmid")) {
                const User* owner = findUser(c.st, e.owner);
                return htmlPage("悠维七周年红包",
                                "<div class=\"card\"><p>" + esc(owner ? owner->nickname : std::string("悠维用户")) +
                                    "的红包价值 " + esc(e.qb) + " Q币，已有 " + std::to_string(e.openers.size()) +
                                    " 位好友帮忙拆开。</p>"
                                    "<p>下载悠维，帮TA拆红包！</p></div>");
            }
        return htmlPage("悠维七周年红包", "<div class=\"card\">红包不存在。</div>");
    }
    // The campaign's page: a signed-in user's envelopes, each opening its own page, and where to
    // cash them out; a guest is told where to sign in. Then the rules and the prizes.
    std::string body;
    if (c.me) {
        std::string rows;
        for (auto& e : c.st.envelopes) {
            if (e.owner != c.me->id) continue;
            const int64_t opened = static_cast<int64_t>(e.openers.size());
            rows += "<p><a href=\"" + esc(c.server + "/anniv7/lm.jsp?lmid=" + e.lmid) + "\">" + esc(e.qb) +
                    "Q币红包</a> · " +
                    (opened >= e.inviters ? std::string("已拆开，可提现")
                                          : "还需" + std::to_string(e.inviters - opened) + "位好友拆开") +
                    "</p>";
        }
        if (rows.empty()) rows = "<p class=\"muted\">你还没有红包，明天再来看看吧。</p>";
        body = "<div class=\"card\"><p><b>" + esc(c.me->nickname) + "</b>，你的七周年红包：</p>" + rows +
               "<p><a href=\"" + esc(c.server + "/anniv7/my_lms.jsp") + "\">去提现 ›</a></p></div>";
    } else {
        body =
            "<div class=\"card\"><p>悠维七周年啦！登录悠维领取红包，邀请好友帮你拆开，就能提现Q币。</p>"
            "<p>在悠维「精彩」里打开「七周年红包」，点「登录参与活动」就能领取。</p></div>";
    }
    body +=
        "<div class=\"card\"><b>活动规则</b>"
        "<p>1. 活动期间登录悠维，即可领取Q币红包。</p>"
        "<p>2. 在「精彩」的「七周年红包」里打开红包，点「召集小伙伴一起拆红包」分享给好友。</p>"
        "<p>3. 拆开的好友够了，就能提现你抢到的Q币。</p></div>"
        "<div class=\"card\"><b>活动奖品</b><p>iphone5s、iPad Mini、耳机、Q币红包</p></div>";
    return htmlPage("悠维七周年", body);
}

}  // namespace

// Paths are compared whole and without a leading slash. An item that cannot be found still gives a
// page with a message, so nothing is returned only for a path not listed here.
std::optional<std::string> renderPage(Ctx& c, const std::string& path) {
    if (path == "poemview") return poemPage(c);
    if (path == "view/riddlescore") return riddleScorePage(c);
    if (path == "view/question") return questionPage(c);
    if (path == "view/article") return articlePage(c);
    if (path == "view/topworld") return topWorldPage(c);
    if (path == "view/search") return searchPage(c);
    if (path == "view/shop") return shopPage(c);
    if (path == "view/topic")
        return htmlPage("中秋猜灯谜", "<div class=\"card\"><img src=\"" + esc(pictureURL(c, "yvcover_topic.png")) +
                                          "\"><p>中秋佳节，悠维猜灯谜活动火热进行中！答对越多，积分越多。</p></div>");
    if (path == "view/download")
        return htmlPage("下载悠维", "<div class=\"card\"><p>悠维 " + content::newestRelease(c.offerUpdate).version +
                                        "：有问题来悠维。</p></div>");
    if (path == "view/riddles")
        return htmlPage("猜灯谜", "<div class=\"card\"><p>" + esc(c.value("category", "谜语")) +
                                      "：在悠维猜灯谜，和好友一起挑战！</p></div>");
    return std::nullopt;
}

std::optional<std::string> renderSitePage(Ctx& c, const std::string& path) {
    const std::string rules = "mobile/yovenaapp/htm/";
    // Looking only at position 0 makes this a test for the prefix; what follows it is the rule
    // page's name.
    if (path.rfind(rules, 0) == 0) {
        std::string page = rulePage(path.substr(rules.size()));
        if (!page.empty()) return page;
        return std::nullopt;
    }
    // "anniv7/" has seven characters, so anniversaryPage receives the bare file name. index.jsp
    // matches neither name it tests and gets the campaign's page.
    if (path == "anniv7/my_lms.jsp" || path == "anniv7/index.jsp" || path == "anniv7/lm.jsp")
        return anniversaryPage(c, path.substr(7));
    if (path == "lemmaInfo.jsp") return lemmaPage(c);
    return std::nullopt;
}

}  // namespace demo
