// The signed-in user's own lists: the questions they asked and the questions they answered
// (paged by history id, newest first, failed audits included so that they can be corrected), and
// their favourites (questions, magazine articles, acrostic poems; paged by offset, 19 a page
// unless a limit is given, the page size the collections screen steps by).
#include <algorithm>
#include <set>

#include "service/src/Api.h"
#include "service/src/Content.h"

namespace demo {

namespace {

// ---- history lists ------------------------------------------------------------------------

std::optional<int64_t> cursor(Ctx& c) {
    auto v = c.param("beforeitem");
    // Without a cursor the limit is the largest value, so the test hid < before lets every item
    // through and the first page needs no case of its own.
    if (!v || v->empty()) return INT64_MAX;
    return c.integer("beforeitem", 0, 0, INT64_MAX / 2);
}

// The next page is asked for with the last "hid" received as "beforeitem". The comparison is
// strict, so that item is not repeated, and questions asked in between do not shift the page.
void questionHistory(Ctx& c) {
    auto before = cursor(c);
    if (!before) return;
    auto limit = c.integer("limit", 10, 1, 50);
    if (!limit) return;
    std::vector<const Question*> list;
    for (auto& [id, q] : c.st.questions)
        if (q.uid == c.me->id && q.hid < *before) list.push_back(&q);
    // The order follows hid, not time. ask() hands out rising numbers and keeps the old one when a
    // held-back question is sent again, so a corrected question gets a new time but stays in its
    // place.
    std::sort(list.begin(), list.end(), [](const Question* a, const Question* b) { return a->hid > b->hid; });
    auto& x = c.body;
    x.open("qhistory");
    for (auto* q : page(list, 0, *limit)) {
        x.open("question", {{"id", q->id}}).leaf("hid", std::to_string(q->hid));
        x.leaf("anonymous", q->anonymous).leaf("solved", q->solved);
        // ask() takes this id back as "auditId" to replace the held-back question instead of
        // adding a new one.
        if (q->auditFailed) x.leaf("auditId", q->auditId);
        x.leaf("title", q->title).leafIf("content", q->content);
        // The list's place record has no hide mark and its cell shows any place it gets, so a
        // hidden place is left out, as in the answer history and every other list.
        if (!q->place.hide) writePlace(x, "location", q->place, false);
        x.leaf("time", formatTime(q->time));
        for (auto& img : q->images) x.leaf("image", pictureURL(c, img));
        if (q->score > 0) x.leaf("score", std::to_string(q->score));
        x.leaf("numOfAnswers", static_cast<int64_t>(visibleAnswers(c.st, *q).size()));
        x.close();
    }
    x.close();
}

// Works as the question history does, but the cursor runs over the hid of the answers, and each
// answer is written inside the question it belongs to.
void answerHistory(Ctx& c) {
    auto before = cursor(c);
    if (!before) return;
    auto limit = c.integer("limit", 10, 1, 50);
    if (!limit) return;
    std::vector<const Answer*> list;
    for (auto& [id, a] : c.st.answers)
        if (a.uid == c.me->id && a.hid < *before && c.st.questions.count(a.qid)) list.push_back(&a);
    std::sort(list.begin(), list.end(), [](const Answer* a, const Answer* b) { return a->hid > b->hid; });
    auto& x = c.body;
    x.open("ahistory");
    for (auto* a : page(list, 0, *limit)) {
        // at() cannot throw here, because the filter above kept only answers whose question still
        // exists.
        const Question& q = c.st.questions.at(a->qid);
        // The outer element carries the answer's hid, not the question's: it is the value that
        // "beforeitem" is compared with. Putting the question's number here would break the
        // paging.
        x.open("question", {{"id", q.id}}).leaf("hid", std::to_string(a->hid));
        x.open("myanswer", {{"id", a->id}}).leaf("hid", std::to_string(a->hid)).leaf("content", a->content);
        x.leaf("selected", a->selected).leaf("time", formatTime(a->time));
        if (a->auditFailed) x.leaf("auditId", a->auditId);
        x.leaf("numOfAgreements", static_cast<int64_t>(a->agreed.size())).leaf("anonymous", a->anonymous);
        for (auto& img : a->images) x.leaf("image", pictureURL(c, img));
        x.close();
        x.leaf("title", q.title);
        if (!q.place.hide) writePlace(x, "location", q.place, false);
        x.leaf("time", formatTime(q.time));
        for (auto& img : q.images) x.leaf("image", pictureURL(c, img));
        x.leaf("score", q.score);
        x.close();
    }
    x.close();
}

// ---- favourites ------------------------------------------------------------------------------

void writeCollectedQuestion(Ctx& c, const Question& q) {
    auto& x = c.body;
    auto answers = visibleAnswers(c.st, q);
    // The adopted answer comes first, then the most agreed: agreement counts of 5, 2 (adopted) and
    // 7 are ordered 2, 7, 5. Ties keep the order visibleAnswers() gave. The front answer is the
    // one shown below.
    std::stable_sort(answers.begin(), answers.end(), [](const Answer* a, const Answer* b) {
        if (a->selected != b->selected) return a->selected;
        return a->agreed.size() > b->agreed.size();
    });
    // Both cover all visible answers, not just the one shown: one elite answer makes the question
    // elite.
    int64_t agrees = 0;
    bool elite = false;
    for (auto* a : answers) {
        agrees += static_cast<int64_t>(a->agreed.size());
        elite = elite || a->elite;
    }
    x.open("question", {{"id", q.id}});
    x.leaf("pv", std::to_string(q.pv)).leaf("elite", elite).leaf("solved", q.solved);
    if (q.score > 0) x.leaf("score", std::to_string(q.score));
    x.leaf("time", formatTime(q.time));
    // The asker's element is left out for an anonymous question and for a user who is not found.
    const User* asker = findUser(c.st, q.uid);
    if (asker && !q.anonymous)
        x.open("user", {{"id", asker->id}}).leaf("photo", photoURL(c, asker)).leaf("nickname", asker->nickname).close();
    if (const CategoryDef* cat = content::category(q.categoryId))
        x.open("category", {{"id", cat->id}}).leaf("name", cat->realName).close();
    x.leaf("title", q.title).leafIf("content", q.content);
    x.leaf("numOfAnswers", std::to_string(answers.size())).leaf("numOfAgreements", std::to_string(agrees));
    if (!answers.empty()) {
        const Answer& a = *answers.front();
        const User* au = findUser(c.st, a.uid);
        int64_t best = 0, total = 0;
        // Counts the author's answers to all questions, without those that failed the audit. An
        // adopted answer adds 1 to both numbers: three answers with one adopted give best 1 and
        // total 3.
        for (auto& [id, other] : c.st.answers)
            if (other.uid == a.uid && !other.auditFailed) {
                ++total;
                best += other.selected;
            }
        x.open("answer", {{"id", a.id}});
        x.open("user")
            .leaf("numOfBestAnswers", std::to_string(best))
            .leaf("numOfAnswers", std::to_string(total))
            .leaf("photo", a.anonymous ? photoURL(c, nullptr) : photoURL(c, au))
            .close();
        x.leaf("anonymous", a.anonymous).leaf("mine", c.me && c.me->id == a.uid).leaf("content", a.content);
        x.leaf("numOfAgreements", std::to_string(a.agreed.size())).leaf("time", formatTime(a.time));
        for (auto& img : a.images) x.leaf("image", pictureURL(c, img));
        x.leaf("elite", a.elite).leaf("selected", a.selected);
        if (!a.place.hide) writePlace(x, "location", a.place, false);
        x.close();
    }
    x.leaf("anonymous", q.anonymous);
    x.close();
}

void favorites(Ctx& c) {
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 19, 1, 50);
    if (!limit) return;
    std::vector<const Favorite*> list;
    for (auto& f : c.st.favorites) {
        if (f.uid != c.me->id) continue;
        // Must happen before the page is cut: a vanished question then leaves no gap in a page,
        // and the lookup that is dereferenced below cannot come back null.
        if (f.type == "QUESTION" && !findQuestion(c.st, f.qid)) continue;
        list.push_back(&f);
    }
    // The id settles equal times. std::sort does not keep the order of equal elements, so without
    // it an item could change places between two page requests.
    std::sort(list.begin(), list.end(), [](const Favorite* a, const Favorite* b) {
        if (a->time != b->time) return a->time > b->time;
        return a->id > b->id;
    });
    auto& x = c.body;
    for (auto* f : page(list, *offset, *limit)) {
        x.open("fitem", {{"id", f->id}}).leaf("time", formatTime(f->time)).leaf("type", f->type);
        if (f->type == "QUESTION") {
            writeCollectedQuestion(c, *findQuestion(c.st, f->qid));
        } else if (f->type == "ARTICLE") {
            // A known article gets its link and title from the content table; otherwise the stored
            // link is used with a general title, and content and image are left out.
            const ArticleDef* a = content::article(f->articleId);
            x.open("article");
            x.leaf("uri", a ? c.frontBase + "view/article?id=" + a->id : f->url);
            x.leaf("title", a ? a->title : std::string("收藏的文章"));
            if (a) x.leaf("content", a->content).leaf("image", pictureURL(c, a->image));
            x.close();
        } else {
            x.open("poem").leaf("url", f->url.empty() ? poemPageURL(c.frontBase, f->lines) : f->url);
            x.leafIf("tags", f->tags);
            for (auto& l : f->lines) x.leaf("line", l);
            x.close();
        }
        x.close();
    }
}

// Fills the favourite completely and looks for a duplicate before it takes an id, so a refused
// request uses up no id and leaves the list as it was.
void addFavorite(Ctx& c) {
    auto type = c.require("type");
    if (!type) return;
    Favorite f;
    f.uid = c.me->id;
    f.time = c.now();
    if (*type == "question") {
        auto qid = c.require("qid");
        if (!qid) return;
        if (!findQuestion(c.st, *qid)) return c.fail(kNotFound, "问题不存在或已被删除");
        f.type = "QUESTION";
        f.qid = *qid;
    } else if (*type == "article" || *type == "poem") {
        auto url = c.require("url");
        if (!url) return;
        if (url->size() > 2048) return c.fail(kTooLarge, "链接太长了");
        f.url = *url;
        if (*type == "article") {
            f.type = "ARTICLE";
            auto pos = url->find("id=");
            if (pos != std::string::npos) {
                // Takes the value up to the next "&": "id=12&from=x" gives 12. If no "&" follows,
                // find() returns npos and substr() keeps the rest. An id without an article leaves
                // articleId empty, and the listing falls back to the stored link.
                std::string id = url->substr(pos + 3);
                id = id.substr(0, id.find('&'));
                if (content::article(id)) f.articleId = id;
            }
        } else {
            f.type = "POEM";
            f.lines = poemLinesFromURL(*url);
            std::string tags = c.value("tags");
            if (!validUTF8(tags)) return c.fail(kBadValue, "参数不是有效的文字：tags");
            f.tags = clipUTF16(tags, 40);
        }
    } else {
        return c.fail(kBadValue, "不支持的收藏类型");
    }
    // One test serves all types: a question has an empty url, so qid decides, while articles and
    // poems have an empty qid, so url decides.
    for (auto& old : c.st.favorites)
        if (old.uid == f.uid && old.type == f.type && old.qid == f.qid && old.url == f.url)
            return c.fail(kRepeated, "您收藏过啦");
    f.id = c.store.newId("6");
    c.st.favorites.push_back(f);
    c.changed = true;
}

// Removes by favourite ids, by question id or by both at once. Ids that match nothing are ignored
// as long as at least one favourite is removed.
void deleteFavorite(Ctx& c) {
    auto ids = postedIds(c);
    std::string qid = c.value("qid");
    if (ids.empty() && qid.empty()) return c.fail(kMissingParameter, "缺少参数：id");
    std::set<std::string> wanted(ids.begin(), ids.end());
    auto& v = c.st.favorites;
    size_t before = v.size();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Favorite& f) {
                               // The owner test applies to both ways of matching, so ids of other
                               // users' favourites remove nothing. The test for an empty qid is
                               // essential: articles and poems are stored with an empty qid and
                               // would otherwise all match.
                               return f.uid == c.me->id && (wanted.count(f.id) || (!qid.empty() && f.qid == qid));
                           }),
            v.end());
    if (v.size() == before) return c.fail(kNotFound, "收藏不存在");
    c.changed = true;
}

}  // namespace

// The second value is needsLogin. The handlers here read c.me->id without a null test, so they
// depend on it.
void registerMyListRoutes(Routes& r) {
    r["questionhistory"] = {questionHistory, true};
    r["answerhistory"] = {answerHistory, true};
    r["favorite"] = {favorites, true};
    r["addfavorite"] = {addFavorite, true};
    r["deletefavorite"] = {deleteFavorite, true};
}

}  // namespace demo
