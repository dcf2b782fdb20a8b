/*
 * Supplies what the service's request handlers share: reading form parameters, converting text and
 * times, looking things up in the State, writing records as XML, searching questions, and storing
 * messages and uploads. A Ctx carries one request through these functions, with its form, the
 * state, the viewer in me (null when there is none) and the body being written. Functions that
 * refuse input record the reason with fail and return nullopt or false, so the caller just stops.
 * No mutex is locked here although many functions return pointers into the state, so the caller
 * must hold the store's lock while it uses them.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>
#include <vector>

#include "platform/foundation/Files.h"
#include "service/src/Api.h"
#include "service/src/Content.h"
#include "service/src/PictureHeader.h"

namespace demo {

// ---- context ---------------------------------------------------------------------------------

std::optional<std::string> Ctx::require(const std::string& name, bool allowEmpty) {
    // allowEmpty admits an empty value but not an absent one.
    auto v = form.get(name);
    if (!v || (!allowEmpty && v->empty())) {
        fail(kMissingParameter, "缺少参数：" + name);
        return std::nullopt;
    }
    // Broken UTF-8 is stopped here because clipUTF16, utf16Length and termsOf rely on lead bytes
    // to tell how long a character is.
    if (!validUTF8(*v)) {
        fail(kBadValue, "参数不是有效的文字：" + name);
        return std::nullopt;
    }
    return v;
}

std::optional<int64_t> Ctx::integer(const std::string& name, int64_t fallback, int64_t lo, int64_t hi) {
    auto v = form.get(name);
    // An absent or empty parameter takes the fallback, clamped into the range, while a given
    // number outside the range is refused. With lo 1, hi 50 and fallback 100, an empty value gives
    // 50 but "100" fails.
    if (!v || v->empty()) return std::clamp(fallback, lo, hi);
    const std::string& s = *v;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    // A sign alone has no digits. At most 12 digits, leading zeros included, keep n below 10^12,
    // so the sum below cannot overflow.
    if (i >= s.size() || s.size() - i > 12) {
        fail(kBadValue, "参数错误：" + name);
        return std::nullopt;
    }
    int64_t n = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
            fail(kBadValue, "参数错误：" + name);
            return std::nullopt;
        }
        n = n * 10 + (s[i] - '0');
    }
    if (neg) n = -n;
    if (n < lo || n > hi) {
        fail(kBadValue, "参数超出范围：" + name);
        return std::nullopt;
    }
    return n;
}

// Only the word "true", in any mix of case, counts as set. An absent parameter or another text
// such as "1" is false and does not fail the request.
bool Ctx::flag(const std::string& name) const {
    auto v = form.get(name);
    if (!v || v->size() != 4) return false;
    std::string l = *v;
    for (auto& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l == "true";
}

// ---- text and time -----------------------------------------------------------------------------

std::string formatTime(int64_t seconds) {
    // Adding eight hours and then formatting as UTC gives China's time whatever zone the host is
    // set to: 0 becomes "1970-01-01 08:00:00".
    std::time_t t = static_cast<std::time_t>(seconds + 8 * 3600);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string formatDay(int64_t seconds) { return formatTime(seconds).substr(0, 10); }

// RFC 3629: the shortest form only, no surrogates, nothing above U+10FFFF.
bool validUTF8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the sequence. 0 marks a byte that cannot begin a
        // character: a continuation byte, or one from 0xF8 up.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // Keeps the payload bits of the lead byte, and each continuation byte then adds six more.
        // E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        uint32_t code = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < n; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next >> 6) != 2) return false;
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code that needs n bytes. C0 80 decodes to 0, which is below 0x80, so this
        // longer spelling is refused.
        const uint32_t shortest = n == 1 ? 0 : n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// A line break becomes \x0A, so logged text cannot begin a new line. The backslash is escaped too,
// otherwise a text that contains "\x0A" literally would look like an escaped line break. Bytes
// from 0x80 up pass unchanged, which leaves Chinese text readable.
std::string escapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F || ch == '\\') {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", byte);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

// Continuation bytes are skipped, and a four-byte character counts as two units, the surrogate
// pair it becomes in UTF-16. "中a" followed by U+1F600 gives 1 + 1 + 2 = 4. Expects valid UTF-8.
size_t utf16Length(const std::string& s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c >> 6) == 2) continue;
        units += (c >> 3) == 30 ? 2 : 1;
    }
    return units;
}

// Stops before the first character that does not fit whole, so neither a UTF-8 sequence nor a
// surrogate pair is cut in two: with one unit left, a four-byte character is dropped. Expects
// valid UTF-8.
std::string clipUTF16(const std::string& s, size_t units) {
    size_t used = 0, i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        size_t u = n == 4 ? 2 : 1;
        if (used + u > units) break;
        used += u;
        i += n;
    }
    return s.substr(0, i);
}

bool passesAudit(const std::string& text) {
    static const char* banned[] = {"加微信", "代开发票", "稳赚不赔", "刷单", "赌博"};
    for (auto* b : banned)
        if (text.find(b) != std::string::npos) return false;
    return true;
}

// ---- pictures and levels -------------------------------------------------------------------

// Pictures go out as complete addresses on this service. The application turns a picture id
// into an address on its configured picture host, but hands back unchanged any text that holds
// a "/", so complete addresses load from here whatever host it is configured with.
std::string pictureURL(const Ctx& c, const std::string& id) {
    if (id.find('/') != std::string::npos) return id;
    // The first seven characters of an id serve as its folder, so a shorter id has no address.
    // "yvavatr_00.png" becomes /p/yvavatr/yvavatr_00.png on this server.
    if (id.size() < 7) return "";
    return c.server + "/p/" + id.substr(0, 7) + "/" + id;
}

// A null user gets the neutral picture. The writers below pass nullptr on purpose to hide an
// anonymous author's photo.
std::string photoURL(const Ctx& c, const User* u) { return pictureURL(c, u ? u->photo : "yvavatr_00.png"); }

// The first entry is padding, so that the index equals the level. Levels outside 1 to 10 are
// clamped.
int64_t levelFloor(int64_t level) {
    static const int64_t floors[] = {0, 0, 50, 150, 400, 800, 1500, 3000, 6000, 10000, 20000};
    return floors[std::clamp<int64_t>(level, 1, 10)];
}

// A floor belongs to its own level: 399 is level 3 and 400 is level 4. Anything below 50, negative
// numbers included, is level 1.
int64_t levelOf(int64_t experience) {
    int64_t level = 1;
    while (level < 10 && experience >= levelFloor(level + 1)) ++level;
    return level;
}

std::string levelTitle(int64_t level) {
    static const char* titles[] = {"新手上路", "初出茅庐", "小有名气", "渐入佳境", "出类拔萃",
                                   "博学多才", "学富五车", "才高八斗", "一代宗师", "悠维大神"};
    return titles[std::clamp<int64_t>(level, 1, 10) - 1];
}

// ---- lookups ---------------------------------------------------------------------------------

User* findUser(State& st, const std::string& id) {
    auto it = st.users.find(id);
    return it == st.users.end() ? nullptr : &it->second;
}

// A question that failed the audit is treated as absent. Code that has to reach such a question
// must look in st.questions itself.
Question* findQuestion(State& st, const std::string& id) {
    auto it = st.questions.find(id);
    if (it == st.questions.end() || it->second.auditFailed) return nullptr;
    return &it->second;
}

// Unlike findQuestion, this also returns answers that failed the audit, so the caller has to check
// auditFailed where it matters.
Answer* findAnswer(State& st, const std::string& id) {
    auto it = st.answers.find(id);
    return it == st.answers.end() ? nullptr : &it->second;
}

// Follow-ups live inside their answers and have no index, so this scans all of them. holder may be
// null, and it is written only on a hit.
FollowUp* findFollowUp(State& st, const std::string& id, Answer** holder) {
    for (auto& [aid, a] : st.answers)
        for (auto& f : a.followUps)
            if (f.id == id) {
                if (holder) *holder = &a;
                return &f;
            }
    return nullptr;
}

int64_t unreadCount(const State& st, const std::string& uid) {
    int64_t n = 0;
    for (auto& m : st.messages)
        if (m.uid == uid && !m.read) ++n;
    return n;
}

// Keeps the order of q.answers and skips ids without a stored answer. Counts shown to readers come
// from this list and not from q.answers.size().
std::vector<const Answer*> visibleAnswers(const State& st, const Question& q) {
    std::vector<const Answer*> out;
    for (auto& id : q.answers) {
        auto it = st.answers.find(id);
        if (it != st.answers.end() && !it->second.auditFailed) out.push_back(&it->second);
    }
    return out;
}

namespace {

// helped counts distinct people, today starts at midnight in UTC+8, and lastAnswer stays 0 for a
// user without answers.
struct UserCounts {
    int64_t answers = 0, best = 0, helped = 0, today = 0;
    int64_t lastAnswer = 0;
};

UserCounts countsOf(const State& st, const std::string& uid, int64_t now) {
    UserCounts n;
    std::set<std::string> askers;
    // The last midnight in UTC+8. For now = 100000, (100000 + 28800) % 86400 is 42400, so the day
    // began at 57600, which is 16:00 UTC.
    int64_t dayStart = now - ((now + 8 * 3600) % 86400);
    for (auto& [id, a] : st.answers) {
        if (a.uid != uid || a.auditFailed) continue;
        ++n.answers;
        if (a.selected) ++n.best;
        if (a.time >= dayStart) ++n.today;
        n.lastAnswer = std::max(n.lastAnswer, a.time);
        auto q = st.questions.find(a.qid);
        // The set counts an asker once however many of their questions were answered, and answers
        // to one's own questions help nobody.
        if (q != st.questions.end() && q->second.uid != uid) askers.insert(q->second.uid);
    }
    n.helped = static_cast<int64_t>(askers.size());
    return n;
}

std::string agreeCount(const Answer& a) { return std::to_string(a.agreed.size()); }

}  // namespace

// ---- records ---------------------------------------------------------------------------------

void writePlace(Xml& x, const std::string& element, const Place& p, bool withHide) {
    // An empty place writes no element at all. Whether a hidden place may be shown is not decided
    // here: callers test hide first, and withHide only adds the flag to the output.
    if (p.empty()) return;
    x.open(element);
    if (withHide) {
        x.leaf("name", p.name).leaf("latitude", p.latitude).leaf("longitude", p.longitude);
        x.leaf("judgeHide", p.hide);
    } else {
        x.leaf("latitude", p.latitude).leaf("longitude", p.longitude).leaf("name", p.name);
    }
    x.close();
}

// Writes either a short record or, with full, the whole profile. The unread count and the settings
// go out only when the viewer is this user. c.me may be null, and then nobody counts as self.
void writeUserObject(Ctx& c, const std::string& element, const User& u, bool full) {
    auto& x = c.body;
    const bool self = c.me && c.me->id == u.id;
    int64_t level = levelOf(u.experience);
    x.open(element, {{"id", u.id}});
    x.leaf("name", u.name);
    if (full) {
        x.leaf("location", u.location);
        x.leaf("introduction", u.introduction);
    }
    x.leaf("gender", u.gender);
    x.leaf("score", u.score);
    if (full) {
        // Walks through all answers in the state, which is one reason the short form leaves the
        // statistics out.
        auto n = countsOf(c.st, u.id, c.now());
        x.open("stats")
            .leaf("numOfBestAnswers", n.best)
            .leaf("numOfHelpedPeople", n.helped)
            .leaf("numOfAnswers", n.answers);
        if (self) x.leaf("msgCnt", unreadCount(c.st, u.id));
        x.close();
    }
    x.leaf("photo", photoURL(c, &u));
    x.leaf("level", level);
    x.leaf("nickname", u.nickname);
    if (full) {
        for (auto& k : u.keywords) x.leaf("keyword", k);
        x.leaf("experience", u.experience);
    }
    x.leaf("pseudo", u.pseudo).leaf("system", u.system);
    // The short form ends here, and its element must be closed before leaving.
    if (!full) return void(x.close());
    if (self) x.open("settings").leaf("qqremind", u.qqremind).close();
    int64_t next = std::min<int64_t>(level + 1, 10);
    // At level 10 next equals level and the span would be 0, hence the minimum of 1. With 600
    // experience the level is 4 (floor 400) and the next floor is 800, so progress is 200 * 100 /
    // 400 = 50 and the deficit is 200.
    int64_t span = std::max<int64_t>(1, levelFloor(next) - levelFloor(level));
    int64_t progress = level >= 10 ? 100 : std::clamp<int64_t>((u.experience - levelFloor(level)) * 100 / span, 0, 100);
    x.open("levelInfo")
        .leaf("progress", progress)
        .leaf("deficit", std::to_string(std::max<int64_t>(0, levelFloor(next) - u.experience)))
        .leaf("experience", std::to_string(u.experience))
        .leaf("nextTitle", levelTitle(next))
        .leaf("nextLevel", std::to_string(next))
        .leaf("title", levelTitle(level))
        .leaf("level", level);
    // How many users stand at each level around this one.
    for (int64_t l = std::max<int64_t>(1, level - 1); l <= std::min<int64_t>(10, level + 1); ++l) {
        // Counted afresh by a pass over all users for each level shown, leaving out pseudo users.
        // Levels 1 and 10 have one neighbour, so they show two ranks and not three.
        int64_t count = 0;
        for (auto& [id, other] : c.st.users)
            if (!other.pseudo && levelOf(other.experience) == l) ++count;
        x.open("rank").leaf("users", std::to_string(count)).leaf("level", std::to_string(l)).close();
    }
    x.close();
    // The categories the user answers most in.
    std::map<std::string, int64_t> byCategory;
    for (auto& [id, a] : c.st.answers) {
        if (a.uid != u.id || a.auditFailed) continue;
        auto q = c.st.questions.find(a.qid);
        if (q == c.st.questions.end()) continue;
        const CategoryDef* cat = content::category(q->second.categoryId);
        // Climbs until the parent is a top category, so answers are gathered on the second level:
        // one in a leaf three levels down counts for the middle category. A question filed
        // directly under a top category, or in one, stays where it is.
        while (cat && !cat->parent.empty() && content::category(cat->parent) &&
               !content::category(cat->parent)->parent.empty())
            cat = content::category(cat->parent);
        if (cat) ++byCategory[cat->id];
    }
    std::vector<std::pair<int64_t, std::string>> ranked;
    // The count is negated so that the plain ascending sort puts the largest first and orders ties
    // by id. The sign is turned back when the number is written.
    for (auto& [id, n] : byCategory) ranked.push_back({-n, id});
    std::sort(ranked.begin(), ranked.end());
    for (size_t i = 0; i < ranked.size() && i < 3; ++i) {
        const CategoryDef* cat = content::category(ranked[i].second);
        x.open("mostAnsweredCategory", {{"id", cat->id}})
            .leaf("numOfQuestions", std::to_string(-ranked[i].first))
            .leaf("name", cat->realName)
            .close();
    }
    x.close();
}

void writeDetailUser(Ctx& c, const std::string& element, const User* u, bool anonymous) {
    auto& x = c.body;
    const bool self = u && c.me && c.me->id == u->id;
    // The hidden form has no id and the neutral picture, so nothing in it points to the author. A
    // user that no longer exists is written the same way. Viewers still see their own anonymous
    // record in full.
    if (!u || (anonymous && !self)) {
        x.open(element).leaf("photo", photoURL(c, nullptr)).leaf("nickname", "匿名用户").leaf("myself", false).close();
        return;
    }
    auto n = countsOf(c.st, u->id, c.now());
    x.open(element, {{"id", u->id}})
        .leaf("level", levelOf(u->experience))
        .leaf("photo", photoURL(c, u))
        // Past the check above an anonymous record is the viewer's own, who sees their own name.
        .leaf("nickname", u->nickname)
        .leaf("numOfBestAnswers", n.best)
        .leaf("numOfAnswers", n.answers)
        .leaf("gender", u->gender)
        .leaf("myself", self)
        .leaf("pseudo", u->pseudo)
        .leaf("system", u->system)
        .close();
}

void writeCenterUser(Ctx& c, const std::string& element, const User* u, bool anonymous) {
    auto& x = c.body;
    const bool self = u && c.me && c.me->id == u->id;
    // Hides an author by the same rule as writeDetailUser, but says so in an anonymous leaf. A
    // missing user is reported as anonymous even if the question was not.
    if (!u || (anonymous && !self)) {
        x.open(element)
            .leaf("nickname", "匿名用户")
            .leaf("photo", photoURL(c, nullptr))
            .leaf("anonymous", true)
            .close();
        return;
    }
    x.open(element, {{"id", u->id}})
        .leaf("nickname", u->nickname)
        .leaf("photo", photoURL(c, u))
        .leaf("anonymous", anonymous)
        .close();
}

void writeNearlyQuestion(Ctx& c, const Question& q) {
    auto& x = c.body;
    x.open("question", {{"id", q.id}});
    x.leaf("urgent", q.urgent);
    x.leaf("time", formatTime(q.time));
    x.leaf("numOfAnswers", static_cast<int64_t>(visibleAnswers(c.st, q).size()));
    if (q.score > 0) x.leaf("score", q.score);
    x.leaf("anonymous", q.anonymous);
    x.leaf("solved", q.solved);
    writeCenterUser(c, "user", findUser(c.st, q.uid), q.anonymous);
    if (const CategoryDef* cat = content::category(q.categoryId))
        x.open("category", {{"id", cat->id}}).leaf("name", cat->realName).close();
    x.leaf("title", q.title);
    x.leafIf("content", q.content);
    // A hidden place is left out for everyone here, the asker included; writeQuestionDetail does
    // show it to its owner.
    if (!q.place.hide) writePlace(x, "location", q.place, false);
    for (auto& img : q.images) x.leaf("image", pictureURL(c, img));
    x.close();
}

// maxAnswers limits the answers written, while the totals and goodAnswer are worked out over all
// visible answers. With older set, the question's time, goodAnswer and both totals are left out.
void writeQANewQuestion(Ctx& c, const std::string& element, const Question& q, size_t maxAnswers, bool older) {
    auto& x = c.body;
    auto answers = visibleAnswers(c.st, q);
    // The selected answer comes first, then those with more agreements. The stable sort leaves
    // ties in the order of q.answers.
    std::stable_sort(answers.begin(), answers.end(), [](const Answer* a, const Answer* b) {
        if (a->selected != b->selected) return a->selected;
        return a->agreed.size() > b->agreed.size();
    });
    int64_t agrees = 0;
    bool good = false;
    for (auto* a : answers) {
        agrees += static_cast<int64_t>(a->agreed.size());
        // One selected answer, or one with at least five agreements, is enough to call the
        // question well answered.
        good = good || a->selected || a->agreed.size() >= 5;
    }
    x.open(element, {{"id", q.id}});
    if (!older) x.leaf("time", formatTime(q.time));
    const User* asker = findUser(c.st, q.uid);
    // Here an anonymous author gets no user element at all, even when the viewer is that author.
    if (asker && !q.anonymous) writeUserObject(c, "user", *asker, false);
    x.leaf("title", q.title);
    x.leaf("anonymous", q.anonymous);
    x.leafIf("content", q.content);
    if (!q.place.hide) writePlace(x, "location", q.place, false);
    for (auto& img : q.images) x.leaf("image", pictureURL(c, img));
    if (!older) x.leaf("goodAnswer", good);
    for (size_t i = 0; i < answers.size() && i < maxAnswers; ++i) {
        const Answer& a = *answers[i];
        x.open("answer", {{"id", a.id}});
        const User* au = findUser(c.st, a.uid);
        if (au && !a.anonymous) writeUserObject(c, "user", *au, false);
        x.leaf("anonymous", a.anonymous);
        x.leaf("content", a.content);
        x.leaf("numOfAgreements", agreeCount(a));
        x.leaf("time", formatTime(a.time));
        for (auto& img : a.images) x.leaf("image", pictureURL(c, img));
        if (!a.place.hide) writePlace(x, "location", a.place, false);
        x.close();
    }
    if (!older) {
        x.leaf("numOfAgreements", std::to_string(agrees));
        x.leaf("numOfAnswers", std::to_string(answers.size()));
    }
    x.close();
}

void writeQuestionDetail(Ctx& c, const Question& q) {
    auto& x = c.body;
    const bool mine = c.me && c.me->id == q.uid;
    // A question that failed the audit goes out without its id and carries an auditId instead.
    if (q.auditFailed)
        x.open("question");
    else
        x.open("question", {{"id", q.id}});
    x.leaf("pv", std::to_string(q.pv));
    x.leaf("solved", q.solved);
    x.leaf("urgent", q.urgent);
    x.leaf("anonymous", q.anonymous);
    x.leaf("mine", mine);
    if (q.score > 0) x.leaf("score", std::to_string(q.score));
    x.leaf("time", formatTime(q.time));
    if (q.auditFailed) x.leaf("auditId", q.auditId);
    // The owner sees a place marked hidden, and the judgeHide leaf tells the client that others do
    // not. Answers and follow-ups below keep the same rule with their own authors.
    if (!q.place.hide || mine) writePlace(x, "location", q.place, true);
    writeDetailUser(c, "user", findUser(c.st, q.uid), q.anonymous);
    if (const CategoryDef* cat = content::category(q.categoryId))
        x.open("category", {{"id", cat->id}}).leaf("name", cat->realName).close();
    x.leaf("title", q.title);
    x.leafIf("content", q.content);
    for (auto& img : q.images) x.leaf("image", pictureURL(c, img));
    for (auto& s : q.supplements) {
        x.open("supplement", {{"id", s.id}}).leaf("time", formatTime(s.time)).leaf("content", s.content);
        for (auto& img : s.images) x.leaf("image", pictureURL(c, img));
        x.close();
    }
    auto answers = visibleAnswers(c.st, q);
    // Only the selected answer moves to the front. Agreements play no part, unlike in
    // writeQANewQuestion, so the others stay in the order of q.answers.
    std::stable_sort(answers.begin(), answers.end(),
                     [](const Answer* a, const Answer* b) { return a->selected && !b->selected; });
    for (const Answer* a : answers) {
        const bool amine = c.me && c.me->id == a->uid;
        // Without a signed-in viewer both vote flags are false.
        const bool agreed = c.me && std::count(a->agreed.begin(), a->agreed.end(), c.me->id) > 0;
        const bool disagreed = c.me && std::count(a->disagreed.begin(), a->disagreed.end(), c.me->id) > 0;
        x.open("answer", {{"id", a->id}});
        x.leaf("agreed", agreed).leaf("disagreed", disagreed).leaf("selected", a->selected);
        x.leaf("elite", a->elite).leaf("anonymous", a->anonymous).leaf("mine", amine);
        x.leaf("time", formatTime(a->time));
        if (!a->place.hide || amine) writePlace(x, "location", a->place, true);
        writeDetailUser(c, "user", findUser(c.st, a->uid), a->anonymous);
        if (!a->teamId.empty())
            x.open("team", {{"id", a->teamId}})
                .leaf("photo", pictureURL(c, "yvavatr_11.png"))
                .leaf("nickname", "悠维答疑团")
                .close();
        x.leaf("content", a->content);
        x.open("numOfAgreements")
            .leaf("comment", std::to_string(a->comments.size()))
            .leaf("yes", agreeCount(*a))
            .leaf("no", std::to_string(a->disagreed.size()))
            .close();
        for (auto& f : a->followUps) {
            const bool fmine = c.me && c.me->id == f.uid;
            x.open("followUp", {{"id", f.id}});
            x.leaf("anonymous", f.anonymous).leaf("ask", f.ask).leaf("mine", fmine);
            x.leaf("time", formatTime(f.time));
            x.leaf("content", f.content);
            if (!f.place.hide || fmine) writePlace(x, "location", f.place, true);
            writeDetailUser(c, "user", findUser(c.st, f.uid), f.anonymous);
            for (auto& img : f.images) x.leaf("image", pictureURL(c, img));
            x.close();
        }
        for (auto& img : a->images) x.leaf("image", pictureURL(c, img));
        x.close();
    }
    x.close();
}

void writeRelated(Ctx& c, const Question& q) {
    // First what the search by the question's title finds (the card's "更多" list searches so),
    // then the newest questions of its categories.
    std::vector<const Question*> related;
    for (const Question* found : searchQuestions(c.st, q.title))
        if (found->id != q.id) related.push_back(found);
    std::vector<const Question*> nearby;
    for (auto& [id, other] : c.st.questions) {
        if (other.auditFailed || other.id == q.id) continue;
        // Comparing addresses works because searchQuestions returns pointers into this same state.
        // It keeps a question found by the search from being listed twice.
        if (std::find(related.begin(), related.end(), &other) != related.end()) continue;
        // Near means that one category lies within the other, in either direction, or that both
        // have the same parent.
        if (content::categoryWithin(other.categoryId, q.categoryId) ||
            content::categoryWithin(q.categoryId, other.categoryId) ||
            (content::category(other.categoryId) && content::category(q.categoryId) &&
             content::category(other.categoryId)->parent == content::category(q.categoryId)->parent))
            nearby.push_back(&other);
    }
    std::sort(nearby.begin(), nearby.end(), [](const Question* a, const Question* b) { return a->time > b->time; });
    related.insert(related.end(), nearby.begin(), nearby.end());
    if (related.empty()) return;
    auto& x = c.body;
    x.open("related");
    // At most five go out. Search hits stand in front, so category neighbours merely fill the
    // places left over.
    for (size_t i = 0; i < related.size() && i < 5; ++i) {
        const Question& r = *related[i];
        int64_t agrees = 0;
        auto answers = visibleAnswers(c.st, r);
        for (auto* a : answers) agrees += static_cast<int64_t>(a->agreed.size());
        x.open("question", {{"id", r.id}})
            .leaf("time", formatTime(r.time))
            .leaf("numOfAnswers", std::to_string(answers.size()))
            .leaf("numOfAgreements", std::to_string(agrees))
            .leaf("title", r.title)
            .close();
    }
    x.close();
}

// ---- search ------------------------------------------------------------------------------------

// The terms of a text: each pair of neighbouring Chinese characters and each ASCII word;
// a text of one Chinese character is its own term.
std::vector<std::string> termsOf(const std::string& text) {
    // The length of an entry later tells its kind: 0 is a separator, 1 an ASCII letter or digit in
    // lower case, 3 a Chinese character.
    std::vector<std::string> chars;  // UTF-8 characters, blanks and punctuation as separators ("")
    for (size_t i = 0; i < text.size();) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
        std::string glyph = text.substr(i, n);
        i += n;
        if (n == 1) {
            if (std::isalnum(ch))
                chars.push_back(std::string(1, static_cast<char>(std::tolower(ch))));
            else
                chars.push_back("");
        } else if (n == 3 && glyph >= "\xE4\xB8\x80" && glyph <= "\xE9\xBF\xBF") {
            // The bounds are the UTF-8 forms of U+4E00 and U+9FFF. Comparing bytes is enough,
            // since UTF-8 sorts in the same order as the code points.
            chars.push_back(glyph);
        } else {
            chars.push_back("");
        }
    }
    std::vector<std::string> terms;
    std::string word;
    // Runs one step past the end with an empty entry, which flushes a word that ends the text.
    // "去北京 ABC" gives "去北", "北京" and "abc".
    for (size_t i = 0; i <= chars.size(); ++i) {
        const std::string cur = i < chars.size() ? chars[i] : "";
        if (cur.size() == 1) {
            word += cur;
            continue;
        }
        if (!word.empty()) {
            terms.push_back(word);
            word.clear();
        }
        if (cur.size() == 3 && i + 1 < chars.size() && chars[i + 1].size() == 3) terms.push_back(cur + chars[i + 1]);
    }
    // Reached when there was neither a pair nor a word, so "猫" becomes a term by itself.
    if (terms.empty())
        for (auto& ch : chars)
            if (ch.size() == 3) terms.push_back(ch);
    // Very common pairs say little about a question.
    static const std::set<std::string> stop = {"什么", "怎么", "为什么", "如何", "有没", "没有", "可以", "一个",
                                               "是不", "不是", "吗？",   "哪些", "有哪", "这个", "那个", "自己"};
    // Drops the common pairs and repeats while keeping the first order. The result can be empty,
    // as for the text "什么" alone, and searchQuestions then finds nothing.
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (auto& t : terms)
        if (!stop.count(t) && seen.insert(t).second) out.push_back(t);
    return out;
}

namespace {

// Changes ASCII bytes only, so the bytes of Chinese characters stay whole. The search needs it
// because termsOf gives its words in lower case.
std::string lowered(const std::string& s) {
    std::string r = s;
    for (auto& ch : r)
        if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return r;
}

}  // namespace

// Returns a set of bits, one for each kind of transport the text names: "飞机还是高铁" sets both
// kTravelAir and kTravelRail. 0 means that none is named.
unsigned travelKinds(const std::string& text) {
    static const std::vector<std::pair<unsigned, std::vector<std::string>>> words = {
        {kTravelAir, {"航班", "飞机", "机票", "航空"}},
        {kTravelRail, {"火车", "高铁", "动车", "列车"}},
        {kTravelCoach, {"长途车", "大巴", "客车", "汽车站"}},
        {kTravelCar, {"自驾", "开车", "驾车"}},
    };
    unsigned kinds = 0;
    for (auto& [kind, list] : words)
        for (auto& w : list)
            if (text.find(w) != std::string::npos) kinds |= kind;
    return kinds;
}

std::vector<const Question*> searchQuestions(const State& st, const std::string& text) {
    auto terms = termsOf(text);
    std::vector<std::pair<int64_t, const Question*>> scored;
    if (terms.empty()) return {};
    const unsigned travel = travelKinds(text);
    for (auto& [id, q] : st.questions) {
        if (q.auditFailed) continue;
        if (travel) {
            // A search that names a means of transport drops questions whose titles name only
            // other ones, so a search for "北京机票" does not list a title about "高铁". Titles that
            // name none stay in.
            const unsigned named = travelKinds(q.title);
            if (named && !(named & travel)) continue;
        }
        const std::string title = lowered(q.title), body = lowered(q.content);
        int64_t score = 0;
        // Each term scores at most once per field, 3 in the title and 1 in the content. Two terms
        // both in the title and one of them also in the content make 3 + 3 + 1 = 7.
        for (auto& t : terms) {
            if (title.find(t) != std::string::npos) score += 3;
            if (body.find(t) != std::string::npos) score += 1;
        }
        if (score > 0) scored.push_back({score, &q});
    }
    // Better matches come first, then newer questions, then the larger id. As ids differ, the
    // order is complete and the same search on unchanged data lists the same sequence.
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) {
        if (a.first != b.first) return a.first > b.first;
        if (a.second->time != b.second->time) return a.second->time > b.second->time;
        return a.second->id > b.second->id;
    });
    std::vector<const Question*> out;
    for (auto& [s, q] : scored) out.push_back(q);
    return out;
}

std::vector<const Question*> similarQuestions(const Ctx& c, const std::string& text) {
    auto found = searchQuestions(c.st, text);
    if (!c.me) return found;
    // Leaves out the viewer's own questions under exactly this title, so askers are not offered
    // what they have just posted themselves.
    std::erase_if(found, [&](const Question* q) { return q->uid == c.me->id && q->title == text; });
    return found;
}

// ---- writes ------------------------------------------------------------------------------------

void addMessage(Ctx& c, const std::string& to, const std::string& type, std::vector<std::string> qids,
                std::vector<std::string> aids, const std::string& agreeUid, bool fromService) {
    // Callers need not check first. Nothing is sent to an empty or unknown recipient, nor to
    // people about their own actions unless fromService is set.
    if (to.empty() || (!fromService && c.me && c.me->id == to) || !findUser(c.st, to)) return;
    Message m;
    m.id = c.store.newId("5");
    m.uid = to;
    m.type = type;
    m.time = c.now();
    m.qids = std::move(qids);
    m.aids = std::move(aids);
    if (!agreeUid.empty()) {
        m.agreeUid = agreeUid;
        m.agreeTime = c.now();
    }
    c.st.messages.push_back(std::move(m));
    c.changed = true;
}

namespace {
// Why an uploaded picture cannot be kept, judged by its header before anything keeps it: every
// reader of the post would decode it.
SavedPicture::Problem uploadProblem(const FormFile& f, std::optional<PictureSize>& size) {
    // The cheap test of the byte count comes first, and after it only the header is read, so no
    // pixels are decoded. size is filled whenever the result is None, which savePicture relies on.
    // The pixel product is computed in 64 bits so that two large sides cannot wrap round to a
    // small number.
    if (f.data.size() > kMaxPictureBytes) return SavedPicture::Problem::TooLarge;
    size = readPictureSize(f.data);
    if (!size) return SavedPicture::Problem::BadFormat;
    // A strip as long as the pixel budget is as much a burden to a reader as a square.
    if (size->width > kMaxPictureSide || size->height > kMaxPictureSide ||
        uint64_t(size->width) * size->height > kMaxPicturePixels)
        return SavedPicture::Problem::TooLarge;
    return SavedPicture::Problem::None;
}
}  // namespace

SavedPicture savePicture(Ctx& c, const FormFile& f) {
    std::optional<PictureSize> size;
    // Judged here as well as in collectPictures, because this function can be called by itself and
    // needs size below.
    if (const auto problem = uploadProblem(f, size); problem != SavedPicture::Problem::None) return {problem, ""};
    // The ending follows the format found in the header and not the name the upload came with.
    const char* ext = size->format == PictureSize::Format::JPEG ? ".jpg" : ".png";
    char id[48];
    // The counter in the state makes the name unique: after nextId 1234 a PNG becomes
    // "yvupld_1235.png". The prefix is seven characters long, which is what pictureURL takes as
    // the folder.
    std::snprintf(id, sizeof id, "yvupld_%lld%s", static_cast<long long>(++c.st.nextId), ext);
    if (!yv::Files::writeAtomically(c.store.dir() + "/pictures/" + id, f.data))
        return {SavedPicture::Problem::NotWritten, ""};
    c.changed = true;
    return {SavedPicture::Problem::None, id};
}

// Appends the new ids to ids in the order of the fields. On false the caller should not use ids,
// since a write that fails part way leaves the earlier ones in it.
bool collectPictures(Ctx& c, std::vector<std::string>& ids) {
    // Every picture is judged before the first is kept, so a refused post keeps none.
    std::vector<const FormFile*> pictures;
    for (int k = 1; k <= 9; ++k) {
        const FormFile* f = c.form.file("pic" + std::to_string(k));
        // Gaps are allowed: with only pic1 and pic3 given, two pictures are kept, in that order.
        if (!f) continue;
        std::optional<PictureSize> size;
        const auto problem = uploadProblem(*f, size);
        if (problem == SavedPicture::Problem::TooLarge) {
            c.fail(kTooLarge, "第" + std::to_string(k) + "张图片太大了");
            return false;
        }
        if (problem != SavedPicture::Problem::None) {
            c.fail(kBadValue, "图片格式不正确：pic" + std::to_string(k));
            return false;
        }
        pictures.push_back(f);
    }
    for (const FormFile* f : pictures) {
        const SavedPicture saved = savePicture(c, *f);
        if (saved.problem != SavedPicture::Problem::None) {
            c.fail(kBadValue, "图片格式不正确：" + f->name);
            return false;
        }
        ids.push_back(saved.id);
    }
    return true;
}

std::optional<double> decimalCoordinate(std::string_view text, double range) {
    // "-"? digits ("." digits)?: what the application writes, and nothing strtod would read
    // besides (blanks, "+", hexadecimal, exponents, "nan", "inf").
    if (text.empty() || text.size() > kMaxCoordinateText) return std::nullopt;
    // In "-12.5" the whole part starts at 1 and ends at the point at 3, and the fraction runs from
    // 4 to the end at 5. "5.", ".5" and "-" each lack a required digit and are refused.
    size_t at = text.front() == '-' ? 1 : 0;
    const size_t whole = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == whole) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        const size_t fraction = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == fraction) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    double value = 0;
    // from_chars does not depend on the locale, so the point stays the decimal sign on any host.
    // The range includes its ends: with 90, "90" passes and "90.1" does not.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || std::fabs(value) > range) return std::nullopt;
    return value;
}

bool placeFromForm(Ctx& c, Place& place) {
    // Cleared first, so the caller is left with an empty place both when none is given and when
    // the coordinates are refused.
    place = Place{};
    const std::string latitude = c.form.value("latitude"), longitude = c.form.value("longitude");
    // Neither given, or both empty (a place the composer knows by name only): no place.
    if (latitude.empty() && longitude.empty()) return true;
    // One coordinate without the other also ends here, because an empty text is no number.
    if (!decimalCoordinate(latitude, 90) || !decimalCoordinate(longitude, 180)) {
        c.fail(kBadValue, "坐标不正确");
        return false;
    }
    // The text is kept as it came and not the parsed number, so the coordinates go out again digit
    // for digit.
    place.latitude = latitude;
    place.longitude = longitude;
    std::string name = c.form.value("locationName");
    // A bad name does not refuse the post: broken UTF-8 gives an empty name, and a long one is cut
    // to 60 UTF-16 units. Validity is tested first because clipUTF16 relies on it.
    place.name = validUTF8(name) ? clipUTF16(name, 60) : std::string();
    place.hide = c.flag("hide");
    return true;
}

}  // namespace demo
