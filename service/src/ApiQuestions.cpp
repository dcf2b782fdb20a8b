// Questions, answers, follow-ups, comments, votes and the question lists.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "service/src/Api.h"
#include "service/src/Content.h"

namespace demo {

namespace {

constexpr size_t kTitleUnits = 140;
// The composers' limits, counted as they count: UTF-16 units without the blanks (comments also
// without their line breaks), so that everything the application lets through is taken.
constexpr size_t kQuestionUnits = 500;
constexpr size_t kAnswerUnits = 10000;
constexpr size_t kFollowUpUnits = 1000;
constexpr size_t kCommentUnits = 1000;
// Blanks are not counted, but a text stays within a reasonable length of its limit.
constexpr size_t kUncountedFactor = 8;

// `what` is what the user calls the text they typed ("问题", "回答", ...): the message is shown
// to them as it stands.
bool checkText(Ctx& c, const std::string& what, const std::string& text, size_t maxUnits) {
    // Blanks count here, unlike in checkWrittenText(); titles and search queries go through this
    // check.
    if (utf16Length(text) > maxUnits) {
        c.fail(kTooLarge, what + "太长了");
        return false;
    }
    return true;
}

enum class Counting { WithoutBlanks, WithoutBlanksAndLineBreaks };

bool checkWrittenText(Ctx& c, const std::string& what, const std::string& text, size_t maxUnits,
                      Counting counting = Counting::WithoutBlanks) {
    // Removing single bytes is sound in UTF-8, since each byte of a longer character is 0x80 or
    // above and cannot equal a blank or a line break. Full-width blanks and tabs still count.
    std::string written;
    for (char ch : text)
        if (ch != ' ' && !(ch == '\n' && counting == Counting::WithoutBlanksAndLineBreaks)) written.push_back(ch);
    // Two limits apply. A question may have 500 counted units and 4000 in all, so 500 characters
    // with 3600 blanks between them are refused although the counted part fits.
    if (utf16Length(written) > maxUnits || utf16Length(text) > maxUnits * kUncountedFactor) {
        c.fail(kTooLarge, what + "太长了");
        return false;
    }
    return true;
}

// The category a new question falls in, guessed from its words.
std::string guessCategory(const std::string& text) {
    static const std::pair<const char*, const char*> rules[] = {
        {"诗", "10501"},   {"词", "10501"},     {"历史", "10502"}, {"皇帝", "10502"},   {"书法", "10503"},
        {"练字", "10503"}, {"手机", "10301"},   {"电脑", "10302"}, {"软件", "10303"},   {"旅游", "10401"},
        {"景点", "10401"}, {"玩", "10401"},     {"高铁", "10403"}, {"飞机", "10403"},   {"火车", "10403"},
        {"出国", "10402"}, {"吃", "10101"},     {"做法", "10101"}, {"菜", "10101"},     {"猫", "10104"},
        {"狗", "10104"},   {"减肥", "1010302"}, {"健康", "10103"}, {"英语", "1020201"}, {"考试", "10203"},
        {"学习", "10201"}, {"足球", "10601"},   {"篮球", "10602"}, {"跑步", "10603"},   {"健身", "10603"},
        {"恋爱", "10701"}, {"父母", "10702"},   {"理财", "10801"}, {"基金", "10801"},   {"工作", "10802"},
        {"面试", "10802"}, {"星", "10901"},     {"月亮", "10901"}, {"电影", "11001"},   {"歌", "11002"},
        {"游戏", "11003"},
    };
    // The first rule in table order wins, not the first word in the text: 手机游戏 falls under 手机
    // (10301) because that rule stands before 游戏. Words also match inside longer ones, so the
    // place of a new rule matters, above all for a single character.
    for (auto& [word, id] : rules)
        if (text.find(word) != std::string::npos) return id;
    return "101";
}

// The pointers lead into st.questions, so they hold only while those entries are not erased.
// Comparing ids at equal times keeps the order the same from one request to the next.
std::vector<const Question*> newestFirst(const State& st) {
    std::vector<const Question*> all;
    for (auto& [id, q] : st.questions)
        if (!q.auditFailed) all.push_back(&q);
    std::sort(all.begin(), all.end(), [](const Question* a, const Question* b) {
        if (a->time != b->time) return a->time > b->time;
        return a->id > b->id;
    });
    return all;
}

void writeQuestionList(Ctx& c, const std::vector<const Question*>& list) {
    for (auto* q : list) writeNearlyQuestion(c, *q);
}

// The question and answer named by "qid" and "aid", with the answer belonging to the question.
bool questionAndAnswer(Ctx& c, Question*& q, Answer*& a) {
    auto qid = c.require("qid");
    if (!qid) return false;
    auto aid = c.require("aid");
    if (!aid) return false;
    // Both pointers are set before they are checked, so after a false return they may be null or
    // belong to different questions; callers have to stop there.
    q = findQuestion(c.st, *qid);
    a = findAnswer(c.st, *aid);
    // An answer to another question and one held back by the audit get the same reply as a missing
    // one.
    if (!q || !a || a->qid != q->id || a->auditFailed) {
        c.fail(kNotFound, "回答不存在或已被删除");
        return false;
    }
    return true;
}

// A missing or empty "uid" passes; a value that differs from the signed-in user is refused. It
// dereferences c.me, so it is only for routes that need a login.
bool uidMatches(Ctx& c) {
    auto uid = c.param("uid");
    if (uid && !uid->empty() && *uid != c.me->id) {
        c.fail(kNotAllowed, "用户信息不一致，请重新登录");
        return false;
    }
    return true;
}

// Haversine formula on a sphere with a radius of 6371 km: one degree of latitude along a meridian
// gives about 111.2 km.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
    const double r = 6371.0, d = M_PI / 180.0;
    double dlat = (lat2 - lat1) * d, dlon = (lon2 - lon1) * d;
    double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(lat1 * d) * std::cos(lat2 * d) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can push a just above 1 for points on opposite sides of the globe, where asin()
    // would return NaN and upset the comparisons made with the distance.
    return 2 * r * std::asin(std::sqrt(std::min(1.0, a)));
}

// lat and lon are written only once both values are valid; on a false return they keep what the
// caller put there.
bool coordinates(Ctx& c, double& lat, double& lon) {
    auto la = c.require("latitude"), lo = c.require("longitude");
    if (!la || !lo) return false;
    const auto latitude = decimalCoordinate(*la, 90), longitude = decimalCoordinate(*lo, 180);
    if (!latitude || !longitude) {
        c.fail(kBadValue, "坐标不正确");
        return false;
    }
    lat = *latitude;
    lon = *longitude;
    return true;
}

// Scans all places, and the first one wins a tie. The table must not be empty, because front() is
// the starting value. There is no greatest distance, so a far-off point is still given the name of
// some place.
const PlaceDef& nearestPlace(double lat, double lon) {
    const PlaceDef* best = &content::places().front();
    double bestD = 1e18;
    for (auto& p : content::places()) {
        double d = distanceKm(lat, lon, p.latitude, p.longitude);
        if (d < bestD) {
            bestD = d;
            best = &p;
        }
    }
    return *best;
}

// ---- reads -------------------------------------------------------------------------------------

void questionDetail(Ctx& c) {
    Question* q = nullptr;
    // A non-empty "auditId" takes precedence, and "id" is then not read at all.
    if (auto auditId = c.param("auditId"); auditId && !auditId->empty()) {
        for (auto& [id, cand] : c.st.questions)
            if (cand.auditFailed && cand.auditId == *auditId) q = &cand;
        // A question held back by the audit is shown to its asker only.
        if (q && !(c.me && c.me->id == q->uid)) q = nullptr;
    } else {
        auto id = c.require("id");
        if (!id) return;
        q = findQuestion(c.st, *id);
    }
    if (!q) return c.fail(kNotFound, "问题不存在或已被删除");
    // Counted only after the checks above, so a refused request adds no visit, and before the
    // writing, so the question is written with this visit included.
    ++q->pv;
    c.store.noteChange();  // the count is shown in lists too
    writeQuestionDetail(c, *q);
    writeRelated(c, *q);
    // A question held back by the audit gets no link to its public page.
    if (!q->auditFailed) c.body.open("wapinfo").leaf("url", c.frontBase + "view/question?id=" + q->id).close();
}

void comments(Ctx& c) {
    Question* q = nullptr;
    Answer* a = nullptr;
    if (!questionAndAnswer(c, q, a)) return;
    auto& x = c.body;
    // Writes the user of a comment or of a quoted one. An anonymous user appears without an id,
    // except to themselves: they get their own full entry. A user who is not found writes nothing.
    auto user = [&](const std::string& uid, bool anonymous) {
        const User* u = findUser(c.st, uid);
        if (!u) return;
        if (anonymous && !(c.me && c.me->id == u->id)) {
            x.open("user")
                .leaf("photo", photoURL(c, nullptr))
                .leaf("nickname", "匿名用户")
                .leaf("myself", false)
                .close();
            return;
        }
        x.open("user", {{"id", u->id}})
            .leaf("level", levelOf(u->experience))
            .leaf("photo", photoURL(c, u))
            .leaf("nickname", u->nickname)
            .leaf("myself", c.me && c.me->id == u->id)
            .close();
    };
    for (auto& cm : a->comments) {
        x.open("comment", {{"id", cm.id}}).leaf("time", formatTime(cm.time));
        user(cm.uid, cm.anonymous);
        x.leaf("content", cm.content);
        // The thread holds ids of comments on the same answer. Each is looked up and written with
        // its own author and anonymity, and an id that no longer matches a comment is skipped.
        for (auto& tid : cm.thread) {
            for (auto& earlier : a->comments) {
                if (earlier.id != tid) continue;
                x.open("thread", {{"id", earlier.id}}).leaf("time", formatTime(earlier.time));
                user(earlier.uid, earlier.anonymous);
                x.leaf("content", earlier.content).close();
            }
        }
        x.close();
    }
}

// Builds three levels from the flat table by matching parents: an empty parent marks the top
// level. The table order is kept within each level, and anything deeper than the third level is
// not written.
void categoryTree(Ctx& c) {
    auto& x = c.body;
    for (auto& top : content::categories()) {
        if (!top.parent.empty()) continue;
        x.open("category1", {{"id", top.id}}).leaf("name", top.name);
        for (auto& second : content::categories()) {
            if (second.parent != top.id) continue;
            x.open("category2", {{"id", second.id}}).leaf("name", second.name).leaf("realName", second.realName);
            for (auto& third : content::categories())
                if (third.parent == second.id) x.open("category3", {{"id", third.id}}).leaf("name", third.name).close();
            x.close();
        }
        x.close();
    }
}

void categoryQuestions(Ctx& c) {
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 10, 1, 60);
    if (!limit) return;
    std::string cat = c.value("category");
    if (!cat.empty() && !content::category(cat)) return c.fail(kNotFound, "分类不存在");
    std::vector<const Question*> list;
    for (auto* q : newestFirst(c.st))
        if (cat.empty() || content::categoryWithin(q->categoryId, cat)) list.push_back(q);
    // With a reference question the page continues right after it, so questions asked in the
    // meantime do not shift the list.
    int64_t start = *offset;
    // A reference question at index 9 makes the page start at 10, whatever the offset says. If it
    // is not in the list, for instance because it belongs to another category, the offset applies.
    if (auto ref = c.param("refqid"); ref && !ref->empty()) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->id == *ref) start = static_cast<int64_t>(i) + 1;
    }
    writeQuestionList(c, page(list, start, *limit));
}

void recommendedQuestions(Ctx& c) {
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 20, 1, 60);
    if (!limit) return;
    // May be null: the route does not demand a login, and a "uid" that is not found replaces the
    // signed-in user with null. Without a user there are no stored keywords, and no questions are
    // left out as their own.
    const User* who = c.me;
    if (auto uid = c.param("uid"); uid && !uid->empty()) who = findUser(c.st, *uid);
    std::vector<std::string> words;
    // A given keyword replaces the user's stored keywords; the two are not combined.
    if (auto kw = c.param("keyword"); kw && !kw->empty())
        words.push_back(*kw);
    else if (who)
        words = who->keywords;
    std::vector<const Question*> list;
    for (auto* q : newestFirst(c.st)) {
        if (who && q->uid == who->id) continue;
        if (c.flag("auto") && q->solved) continue;
        // With no words to go by, everything matches. Otherwise a single word found in the title,
        // the content or the category name is enough.
        bool match = words.empty();
        const CategoryDef* cat = content::category(q->categoryId);
        for (auto& w : words)
            if (q->title.find(w) != std::string::npos || q->content.find(w) != std::string::npos ||
                (cat && cat->name.find(w) != std::string::npos))
                match = true;
        if (match) list.push_back(q);
    }
    // The server's own choice falls back to the newest open questions when nothing matches.
    if (list.empty() && c.flag("auto"))
        for (auto* q : newestFirst(c.st))
            if (!q->solved && !(who && q->uid == who->id)) list.push_back(q);
    writeQuestionList(c, page(list, *offset, *limit));
}

void nearbyQuestions(Ctx& c) {
    double lat = 0, lon = 0;
    if (!coordinates(c, lat, lon)) return;
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 10, 1, 60);
    if (!limit) return;
    std::vector<std::pair<double, const Question*>> ranked;
    for (auto* q : newestFirst(c.st)) {
        // A question whose place is hidden is left out altogether, since its rank by distance
        // would give the place away.
        if (q->place.empty() || q->place.hide) continue;
        ranked.push_back(
            {distanceKm(lat, lon, std::atof(q->place.latitude.c_str()), std::atof(q->place.longitude.c_str())), q});
    }
    // A stable sort, so questions at the same distance stay newest first, as newestFirst()
    // delivered them.
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<const Question*> list;
    for (auto& r : ranked) list.push_back(r.second);
    // The name is that of the nearest known place, while latitude and longitude go back as the
    // text that was sent.
    const PlaceDef& here = nearestPlace(lat, lon);
    c.body.open("location")
        .leaf("latitude", c.value("latitude"))
        .leaf("longitude", c.value("longitude"))
        .leaf("name", here.name)
        .close();
    writeQuestionList(c, page(list, *offset, *limit));
}

// Open questions with a reward, the highest first and equal rewards newest first. The list is cut
// at 20 and reads no paging values.
void rewardQuestions(Ctx& c) {
    std::vector<const Question*> list;
    for (auto* q : newestFirst(c.st))
        if (q->score > 0 && !q->solved) list.push_back(q);
    std::stable_sort(list.begin(), list.end(),
                     [](const Question* a, const Question* b) { return a->score > b->score; });
    writeQuestionList(c, page(list, 0, 20));
}

void rankOfToday(Ctx& c) {
    auto count = c.integer("count", 3, 1, 50);
    if (!count) return;
    // Collected for one user in a single pass over the answers. last stays 0 for a user without
    // answers and is then written as an empty time.
    struct Row {
        const User* user;
        int64_t today = 0, total = 0, last = 0;
    };
    // The day begins at midnight in UTC+8: at 01:00 UTC it is 09:00 there, so dayStart is 16:00
    // UTC of the day before.
    int64_t dayStart = c.now() - ((c.now() + 8 * 3600) % 86400);
    std::vector<Row> rows;
    for (auto& [id, u] : c.st.users) {
        if (u.pseudo) continue;
        Row r{&u};
        // Runs over all answers once per user, so the cost grows with users times answers. Answers
        // that failed the audit count towards neither number.
        for (auto& [aid, a] : c.st.answers) {
            if (a.uid != id || a.auditFailed) continue;
            ++r.total;
            if (a.time >= dayStart) ++r.today;
            r.last = std::max(r.last, a.time);
        }
        rows.push_back(r);
    }
    // Today's count decides, then the total, then the id, so no two users share a rank. Users with
    // 2 today of 5, 2 of 9 and 3 of 3 are ranked third, second and first.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.today != b.today) return a.today > b.today;
        if (a.total != b.total) return a.total > b.total;
        return a.user->id < b.user->id;
    });
    auto& x = c.body;
    auto write = [&](const Row& r, size_t rank) {
        x.open("user", {{"id", r.user->id}})
            .leaf("lastAnswerTime", r.last ? formatTime(r.last) : std::string())
            .leaf("rank", std::to_string(rank))
            .leaf("todayAnswerCnt", std::to_string(r.today))
            .leaf("level", std::to_string(levelOf(r.user->experience)))
            .leaf("photo", photoURL(c, r.user))
            .leaf("nickname", r.user->nickname)
            .leaf("myself", c.me && c.me->id == r.user->id)
            .close();
    };
    // Keeps the signed-in user from being written twice. With a count of 3 and the user in place
    // 12, four users are written, the last with rank 12.
    bool meListed = false;
    for (size_t i = 0; i < rows.size() && static_cast<int64_t>(i) < *count; ++i) {
        write(rows[i], i + 1);
        meListed = meListed || (c.me && rows[i].user->id == c.me->id);
    }
    // The signed-in user always sees where they stand.
    if (c.me && !meListed)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].user->id == c.me->id) write(rows[i], i + 1);
}

void search(Ctx& c) {
    auto query = c.require("query");
    if (!query) return;
    if (!checkText(c, "搜索内容", *query, 200)) return;
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 10, 1, 50);
    if (!limit) return;
    for (auto* q : page(similarQuestions(c, *query), *offset, *limit)) writeQANewQuestion(c, "question", *q, 1);
}

void smartbox(Ctx& c) {
    std::string query = c.value("query");
    // Measured in bytes, so 300 allows about 100 Hanzi.
    if (!validUTF8(query) || query.size() > 300) return c.fail(kBadValue, "参数错误：query");
    std::vector<std::string> out;
    // Stops at ten entries and drops repeats. The prepared suggestions are added first, so
    // question titles only fill the places that are left.
    auto add = [&](const std::string& s) {
        if (out.size() < 10 && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    for (auto& s : content::suggestions())
        if (query.empty() || s.find(query) != std::string::npos) add(s);
    if (!query.empty())
        for (auto* q : searchQuestions(c.st, query)) add(q->title);
    for (auto& s : out) c.body.leaf("suggestion", s);
}

void location(Ctx& c) {
    double lat = 0, lon = 0;
    if (!coordinates(c, lat, lon)) return;
    const PlaceDef& p = nearestPlace(lat, lon);
    c.body.open("location")
        .leaf("latitude", c.value("latitude"))
        .leaf("longitude", c.value("longitude"))
        .leaf("name", p.name)
        .close();
}

// ---- votes and adoption --------------------------------------------------------------------

void agree(Ctx& c) {
    if (!uidMatches(c)) return;
    Question* q = nullptr;
    Answer* a = nullptr;
    if (!questionAndAnswer(c, q, a)) return;
    if (a->uid == c.me->id) return c.fail(kNotAllowed, "不能评价自己的回答哦");
    auto has = [&](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), c.me->id) != v.end(); };
    // One vote for each user and answer, in either direction: an agreement cannot be turned into a
    // disagreement later.
    if (has(a->agreed) || has(a->disagreed)) return c.fail(kRepeated, "你已经评价过这个回答了");
    // A disagreement is only recorded. An agreement also gives the author one point of experience
    // and a message; if the author is not found, the vote still counts.
    if (c.flag("negate")) {
        a->disagreed.push_back(c.me->id);
    } else {
        a->agreed.push_back(c.me->id);
        if (User* author = findUser(c.st, a->uid)) author->experience += 1;
        addMessage(c, a->uid, "answer_agreed", {q->id}, {a->id}, c.me->id);
    }
    c.changed = true;
}

void adopt(Ctx& c) {
    if (!uidMatches(c)) return;
    Question* q = nullptr;
    Answer* a = nullptr;
    if (!questionAndAnswer(c, q, a)) return;
    if (q->uid != c.me->id) return c.fail(kNotAllowed, "只有提问者才能采纳答案");
    // Along with setting solved below, this makes sure that the reward is paid out only once.
    if (q->solved) return c.fail(kRepeated, "这个问题已经采纳过答案了");
    if (a->uid == c.me->id) return c.fail(kNotAllowed, "不能采纳自己的回答");
    a->selected = true;
    q->solved = true;
    if (User* author = findUser(c.st, a->uid)) {
        author->experience += 20;
        // The asker's score was already lowered when the question was posted, so the reward is
        // only added here. For a reward of 50 the asker paid 50 in ask(), and the author now gains
        // 50 points and 20 experience.
        author->score += q->score;
    }
    addMessage(c, a->uid, "answer_adopted", {q->id}, {a->id});
    c.changed = true;
}

// ---- posts -------------------------------------------------------------------------------------

void ask(Ctx& c) {
    if (c.me->banned) return c.fail(kAccountBanned, "您的账号已封禁");
    auto title = c.require("title");
    if (!title) return;
    std::string text = c.value("content");
    if (!validUTF8(text)) return c.fail(kBadValue, "参数不是有效的文字：content");
    if (!checkText(c, "问题", *title, kTitleUnits) || !checkWrittenText(c, "问题", text, kQuestionUnits)) return;
    auto score = c.integer("score", 0, 0, 1000000);
    if (!score) return;

    // Null means a new question; otherwise q points to the held-back one that is being sent again,
    // and refund is the reward already taken for it.
    Question* q = nullptr;
    int64_t refund = 0;
    if (auto auditId = c.param("auditId"); auditId && !auditId->empty()) {
        for (auto& [id, cand] : c.st.questions)
            if (cand.auditFailed && cand.auditId == *auditId && cand.uid == c.me->id) q = &cand;
        if (!q) return c.fail(kNotFound, "要重新提交的问题不存在");
        refund = q->score;  // the reward of the held-back question is offered again
    }
    // With 5 points left and 30 tied up in the held-back question, a reward of 35 passes and 36 is
    // refused.
    if (*score > c.me->score + refund) return c.fail(kNotEnoughPoints, "积分不足，悬赏失败");
    Place place;
    if (!placeFromForm(c, place)) return;
    std::vector<std::string> pictures;
    if (!collectPictures(c, pictures)) return;

    // The last check is behind us. Ids, history number and points are taken only from here on, so
    // a refused request uses up none of them.
    Question fresh;
    if (!q) {
        fresh.id = c.store.newId("2");
        fresh.uid = c.me->id;
        fresh.hid = c.st.nextHid++;
        // emplace() stores a copy, and q has to point to that copy: the assignments below would be
        // lost if they went to the local object.
        q = &c.st.questions.emplace(fresh.id, fresh).first->second;
        // Granted for a new question only; sending a held-back one again earns nothing more.
        c.me->experience += 2;
    }
    // Settles the old and the new reward in one step: 5 points with a refund of 30 and a new
    // reward of 35 leave 0. The check above keeps the result from going below zero.
    c.me->score += refund - *score;
    q->title = *title;
    q->content = text;
    q->anonymous = c.flag("anonymous");
    q->score = *score;
    q->place = place;
    q->images = pictures;
    q->time = c.now();
    q->categoryId = guessCategory(*title + text);
    q->auditFailed = !passesAudit(*title + text);
    if (q->auditFailed) {
        // A question that fails again keeps its auditId, so the id its asker already holds goes on
        // working.
        if (q->auditId.empty()) q->auditId = c.store.newId("9");
        addMessage(c, c.me->id, "q_audit_failed", {q->id}, {}, "", true);
    } else {
        // Once the text has passed, the old id is dropped and a later failure would be given a new
        // one.
        q->auditId.clear();
    }
    c.changed = true;
}

void answer(Ctx& c) {
    if (c.me->banned) return c.fail(kAccountBanned, "您的账号已封禁");
    auto text = c.require("content");
    if (!text) return;
    if (!checkWrittenText(c, "回答", *text, kAnswerUnits)) return;
    std::vector<std::string> pictures;

    Answer* a = nullptr;
    Question* q = nullptr;
    // Sending a held-back answer again takes the question from the stored answer, so "qid" is not
    // read, and only the user's own answer is found.
    if (auto auditId = c.param("auditId"); auditId && !auditId->empty()) {
        for (auto& [id, cand] : c.st.answers)
            if (cand.auditFailed && cand.auditId == *auditId && cand.uid == c.me->id) a = &cand;
        if (!a) return c.fail(kNotFound, "要重新提交的回答不存在");
        q = findQuestion(c.st, a->qid);
        if (!q) return c.fail(kNotFound, "问题不存在或已被删除");
    } else {
        auto qid = c.require("qid");
        if (!qid) return;
        q = findQuestion(c.st, *qid);
        if (!q) return c.fail(kNotFound, "问题不存在或已被删除");
        // One answer per user and question. An answer that failed the audit does not count here,
        // so it does not bar its author from writing a new one.
        for (auto& id : q->answers)
            if (auto* other = findAnswer(c.st, id); other && other->uid == c.me->id && !other->auditFailed)
                return c.fail(kRepeated, "你已经回答过这个问题了，可以在回答下补充");
    }
    Place place;
    if (!placeFromForm(c, place)) return;
    if (!collectPictures(c, pictures)) return;
    if (!a) {
        Answer fresh;
        fresh.id = c.store.newId("3");
        fresh.qid = q->id;
        fresh.uid = c.me->id;
        fresh.hid = c.st.nextHid++;
        // As in ask(), a points to the stored copy so that the assignments below reach the state.
        a = &c.st.answers.emplace(fresh.id, fresh).first->second;
        c.me->experience += 5;
    }
    a->content = *text;
    a->anonymous = c.flag("anonymous");
    a->place = place;
    a->images = pictures;
    a->time = c.now();
    // Looked up so that an id already in the question's list is not added a second time.
    bool wasListed = std::find(q->answers.begin(), q->answers.end(), a->id) != q->answers.end();
    // The answer is stored either way, but only one that passes is entered in the question's list
    // and reported to the asker. A failing one brings a message to its own author instead.
    a->auditFailed = !passesAudit(*text);
    if (a->auditFailed) {
        if (a->auditId.empty()) a->auditId = c.store.newId("9");
        addMessage(c, c.me->id, "a_audit_failed", {q->id}, {a->id}, "", true);
    } else {
        a->auditId.clear();
        if (!wasListed) q->answers.push_back(a->id);
        addMessage(c, q->uid, "got_answer", {q->id}, {a->id});
    }
    c.changed = true;
}

void followUp(Ctx& c) {
    Question* q = nullptr;
    Answer* a = nullptr;
    if (!questionAndAnswer(c, q, a)) return;
    auto text = c.require("content");
    if (!text) return;
    bool asker = q->uid == c.me->id, answerer = a->uid == c.me->id;
    if (!asker && !answerer) return c.fail(kNotAllowed, "只有提问者和回答者可以追问或补充");
    if (!checkWrittenText(c, asker ? "追问" : "补充", *text, kFollowUpUnits)) return;
    Place place;
    if (!placeFromForm(c, place)) return;
    std::vector<std::string> pictures;
    if (!collectPictures(c, pictures)) return;
    FollowUp f;
    f.id = c.store.newId("7");
    f.uid = c.me->id;
    f.content = *text;
    // Someone who answered their own question is both asker and answerer; what they add counts as
    // an addition, not as a further question.
    f.ask = asker && !answerer;
    f.anonymous = c.flag("anonymous");
    f.time = c.now();
    f.place = place;
    f.images = pictures;
    std::string lastAsk;
    for (auto& earlier : a->followUps)
        if (earlier.ask) lastAsk = earlier.id;
    // Has to be worked out before the push below; afterwards back() would be the new entry itself.
    const bool answersAsk = !a->followUps.empty() && a->followUps.back().ask;
    a->followUps.push_back(f);
    // Take a question F1 followed by two additions F2 and F3: F1 is reported to the answerer, F2
    // to the asker as the reply to F1, and F3, which follows an addition, as something more.
    // lastAsk is what ties F2 to F1.
    if (f.ask)
        addMessage(c, a->uid, "asked_again", {q->id, f.id}, {a->id});
    else if (answersAsk)
        addMessage(c, q->uid, "answered_again", {q->id, lastAsk}, {a->id, f.id});
    else
        addMessage(c, q->uid, "answered_more", {q->id}, {a->id, f.id});
    c.changed = true;
}

void comment(Ctx& c) {
    Question* q = nullptr;
    Answer* a = nullptr;
    if (!questionAndAnswer(c, q, a)) return;
    auto text = c.require("content");
    if (!text || !checkWrittenText(c, "评论", *text, kCommentUnits, Counting::WithoutBlanksAndLineBreaks)) return;
    // A comment that fails the audit is refused at once; unlike questions and answers it is not
    // stored for correction.
    if (!passesAudit(*text)) return c.fail(kBadValue, "评论含有不允许的内容");
    Comment cm;
    cm.id = c.store.newId("4");
    cm.uid = c.me->id;
    cm.content = *text;
    cm.time = c.now();
    cm.anonymous = c.flag("judgeAnonymous");
    a->comments.push_back(cm);
    c.changed = true;
}

}  // namespace

// The entries with true need a login, and their handlers read c.me->id directly. The others either
// do not use c.me or test it for null first, and code added to them has to do the same.
void registerQuestionRoutes(Routes& r) {
    r["q"] = {questionDetail};
    r["comments"] = {.handler = comments, .cacheable = true};
    r["categories"] = {.handler = categoryTree, .cacheable = true};
    r["catquestions"] = {.handler = categoryQuestions, .cacheable = true};
    r["recquestions"] = {.handler = recommendedQuestions, .cacheable = true};
    r["nearby"] = {.handler = nearbyQuestions, .cacheable = true};
    r["reward"] = {.handler = rewardQuestions, .cacheable = true};
    r["rankoftoday"] = {rankOfToday};
    r["search4say"] = {.handler = search, .cacheable = true};
    r["smartbox"] = {.handler = smartbox, .cacheable = true};
    r["location"] = {.handler = location, .cacheable = true};
    r["agree"] = {agree, true};
    r["select"] = {adopt, true};
    r["ask"] = {ask, true};
    r["answer"] = {answer, true};
    r["followup"] = {followUp, true};
    r["comment"] = {comment, true};
}

}  // namespace demo
