// A short session of the application against the demo service, through the data layer only:
// a question is posted, found in the list, answered and shown with its answer; a message is
// read and deleted; a list is paged to its end.
#include <set>

#include "Yovenaiphone/data/YVMsgFormDataSubmiter.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/data/providers/YVUserCenterProvider.h"
#include "Yovenaiphone/data/providers/YVUserQuestionsProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "tests/e2e/EndToEndSupport.h"

using namespace e2e;

namespace {
// The loading helpers check the status with EXPECT and carry on, giving an empty list or null when
// the answer has another class. Tests therefore guard the returned value with ASSERT before they
// dereference it.
class Session : public ServiceTest {
protected:
    // The newest questions of every category.
    std::vector<std::shared_ptr<YVNearlyQuestionObject>> newest(int64_t offset, int64_t limit) {
        // No category and no reference question are given, so a page is chosen by offset and limit
        // alone.
        Outcome out = load(YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(
            std::nullopt, offset, limit, std::nullopt));
        EXPECT_EQ(out.status(), 0) << out.describe();
        EXPECT_TRUE(out.skipped.empty()) << out.describe();
        auto list = std::dynamic_pointer_cast<YVNearlyQuestionContainerObject>(out.answer);
        return list ? list->question : std::vector<std::shared_ptr<YVNearlyQuestionObject>>{};
    }
    std::shared_ptr<YVUserCenterMsgBoxObject> messageBox() {
        // At most 50 messages are asked for. The count check in the message test relies on the
        // whole box fitting in that: with 51 messages, both loads could return 50 although one had
        // been deleted.
        Outcome out = load(YVUserCenterProvider::createWithOffsetLimitBg(0, 50, "false"));
        EXPECT_EQ(out.status(), 0) << out.describe();
        auto box = std::dynamic_pointer_cast<YVUserCenterContainerObject>(out.answer);
        return box ? box->msgbox : nullptr;
    }
    Outcome postMessages(const std::string& URI, const std::vector<std::string>& ids) {
        // The Kept wrapper selects the submit overload that can read the answer's bytes again; a
        // plain YVMsgFormDataSubmiter has no keptBytes().
        return submit(std::make_shared<Kept<YVMsgFormDataSubmiter>>(URI, std::string("id"), ids,
                                                                    &YVStatusContainerObject::classInfo()));
    }
};
}  // namespace

TEST_F(Session, PostedQuestionIsListedAnsweredAndShownWithItsAnswer) {
    signIn();
    const std::string title = "周末带孩子去哪里看银杏？";
    // The asking screen's fields: a short title is the whole text (no "content"), a shown place,
    // no reward, not anonymous (no "anonymous" and no "hide" field).
    Outcome asked = submit(formPost("ask", {{"title", title},
                                            {"score", "0"},
                                            {"latitude", "39.98"},
                                            {"longitude", "116.31"},
                                            {"locationName", "北京市海淀区"}}));
    // Fatal, because every later step needs the posted question to exist.
    ASSERT_EQ(asked.status(), 0) << asked.describe();

    // It heads the newest questions and the asker's own history.
    auto list = newest(0, 10);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front()->title, title);
    // The post is answered with a status record only, so the question's id is taken from the list.
    // The history, detail and answer steps below all use it.
    const std::string qid = list.front()->dataID.value_or("");
    ASSERT_FALSE(qid.empty());
    Outcome mine = load(YVUserQuestionsProvider::createWithmaxQuestionIDCount("", 10));
    auto history = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(mine.answer);
    // The order of the && terms matters: each pointer is tested before the next term goes through
    // it.
    ASSERT_TRUE(history && history->qhistory && !history->qhistory->question.empty()) << mine.describe();
    EXPECT_EQ(history->qhistory->question.front()->dataID, qid);

    // Its detail has no answer yet; after the answer it shows it.
    auto detail = [&] {
        // Each call loads the detail afresh, so `before` and `after` are separate answers from the
        // service and not one object seen twice.
        Outcome out = load(YVQuestionDetailProvider::createWithQusetionDetailID(qid));
        EXPECT_EQ(out.status(), 0) << out.describe();
        EXPECT_TRUE(out.skipped.empty()) << out.describe();
        auto d = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(out.answer);
        return d ? d->question : nullptr;
    };
    auto before = detail();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->title, title);
    EXPECT_TRUE(before->answer.empty());

    // Another user answers it.
    const std::string asker = YVLoginManager::sharedLoginManager()->uin.value_or("");
    // The login manager holds one user at a time, so the asker's uin is copied before this sign-in
    // replaces it. The check proves that the reply really comes from a different account.
    ASSERT_NE(signIn("kz_demo_10002"), asker);
    const std::string reply = "香山和钓鱼台银杏大道都不错，地铁可达。";
    // The answer composer's fields with a location fix ("anonymous" only when ticked).
    Outcome answered = submit(formPost("answer", {{"qid", qid},
                                                  {"content", reply},
                                                  {"latitude", "39.91"},
                                                  {"longitude", "116.39"},
                                                  {"locationName", "北京市西城区"}}));
    ASSERT_EQ(answered.status(), 0) << answered.describe();
    auto after = detail();
    ASSERT_TRUE(after);
    // Exactly one answer is required, so front() below can only be the reply just posted.
    ASSERT_EQ(after->answer.size(), 1u);
    EXPECT_EQ(after->answer.front()->content, reply);
    EXPECT_FALSE(after->answer.front()->anonymous);
    ASSERT_TRUE(after->answer.front()->location);
    // Question and answer were posted with different districts, so a location attached to the
    // wrong record would show up here or in the question's check below.
    EXPECT_EQ(after->answer.front()->location->name, "北京市西城区");
    ASSERT_TRUE(after->location);
    EXPECT_EQ(after->location->name, "北京市海淀区");
    EXPECT_FALSE(after->answer.front()->dataID.value_or("").empty());

    // Answering the same question twice is refused as done before.
    Outcome again = submit(formPost("answer", {{"qid", qid}, {"content", reply}}));
    // The first answer was accepted with status 0, so the 4 is due to the repetition and not to
    // the question id.
    EXPECT_EQ(again.status(), 4) << again.describe();
}

TEST_F(Session, MessageIsReadThenDeletedOnlyWhenSignedIn) {
    // Without the session cookies the message box answers "not signed in".
    Outcome guest = load(YVUserCenterProvider::createWithOffsetLimitBg(0, 50, "false"));
    // SetUp emptied the cookie storage, so this has to run before signIn. Both loading the box and
    // posting to it must give 101.
    EXPECT_EQ(guest.status(), 101) << guest.describe();
    EXPECT_EQ(postMessages("readmsg", {"1"}).status(), 101);

    signIn();
    auto box = messageBox();
    ASSERT_TRUE(box);
    std::shared_ptr<YVUserCenterObject> unread;
    // The loop does not stop at the first match, so the last unread message in the box is the one
    // used.
    for (auto& m : box->msg)
        if (!m->read) unread = m;
    ASSERT_TRUE(unread) << "the demo user has an unread message";
    const std::string id = unread->dataID.value_or("");
    // Taken before anything is changed, as the base for the count after deletion.
    const size_t count = box->msg.size();

    Outcome read = postMessages("readmsg", {id});
    ASSERT_EQ(read.status(), 0) << read.describe();
    auto find = [&](const std::shared_ptr<YVUserCenterMsgBoxObject>& b) -> std::shared_ptr<YVUserCenterObject> {
        // A null box counts as "not found", so a failed load gives null here and not a crash.
        if (b)
            for (auto& m : b->msg)
                if (m->dataID == id) return m;
        return nullptr;
    };
    auto afterRead = find(messageBox());
    ASSERT_TRUE(afterRead);
    // Reading must only set the flag: the message is still found under the same id.
    EXPECT_TRUE(afterRead->read);

    Outcome deleted = postMessages("deletemsg", {id});
    ASSERT_EQ(deleted.status(), 0) << deleted.describe();
    auto last = messageBox();
    ASSERT_TRUE(last);
    // The box itself is checked first, because find() also returns null for a missing box and this
    // expectation would then pass without proof of the deletion.
    EXPECT_FALSE(find(last));
    EXPECT_EQ(last->msg.size(), count - 1);
}

TEST_F(Session, PagingReturnsEveryItemOnceAndEndsWithAShortPage) {
    const auto all = newest(0, 60);
    // More than 5 items guarantees at least two pages of 4, for example 6 items as 4 and 2. Fewer
    // than 60 shows that the limit did not cut the reference list short.
    ASSERT_GT(all.size(), 5u);
    ASSERT_LT(all.size(), 60u) << "the whole list fits one page";
    const int64_t limit = 4;
    std::vector<std::string> seen;
    // The loop has no end condition and stops at the first page below the limit. With 8 items,
    // offsets 0 and 4 give full pages and offset 8 gives an empty one, which ends it.
    for (int64_t offset = 0;; offset += limit) {
        auto page = newest(offset, limit);
        for (auto& q : page) seen.push_back(q->dataID.value_or(""));
        ASSERT_LE(page.size(), static_cast<size_t>(limit));
        if (page.size() < static_cast<size_t>(limit)) break;
        // Stops a service that ignores the offset and returns full pages forever.
        ASSERT_LT(offset, 1000) << "paging never ended";
    }
    std::vector<std::string> expected;
    for (auto& q : all) expected.push_back(q->dataID.value_or(""));
    // Comparing vectors checks order as well as content, so a gap, a repeat or a swap between
    // pages fails.
    EXPECT_EQ(seen, expected);
    // Needed besides the comparison above, since an id repeated in the reference list too would go
    // unnoticed there.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size());
}

TEST_F(Session, HistoryPagingByCursorReturnsEveryQuestionOnce) {
    signIn();
    auto page = [&](const std::string& before, int64_t limit) {
        Outcome out = load(YVUserQuestionsProvider::createWithmaxQuestionIDCount(before, limit));
        EXPECT_EQ(out.status(), 0) << out.describe();
        EXPECT_TRUE(out.skipped.empty()) << out.describe();
        auto h = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(out.answer);
        return h && h->qhistory ? h->qhistory->question : std::vector<std::shared_ptr<YVUserQuestionObject>>{};
    };
    const auto all = page("", 50);
    // At least 3 questions are needed so that a limit of 2 takes more than one page and the cursor
    // is really used.
    ASSERT_GT(all.size(), 2u);
    ASSERT_LT(all.size(), 50u);
    const int64_t limit = 2;
    std::vector<std::string> seen;
    std::string cursor;
    for (int round = 0;; ++round) {
        auto rows = page(cursor, limit);
        for (auto& q : rows) seen.push_back(q->dataID.value_or(""));
        // Tested before rows.back(), so an empty last page, as with 4 questions and a limit of 2,
        // never reaches it.
        if (rows.size() < static_cast<size_t>(limit)) break;
        // The cursor is the last row's `hid`, while the rows are compared by `dataID`; the two
        // fields are not interchangeable here.
        cursor = rows.back()->hid.value_or("");
        // An empty cursor asks for the first page, so going on with one would start the list
        // again.
        ASSERT_FALSE(cursor.empty());
        ASSERT_LT(round, 100) << "paging never ended";
    }
    std::vector<std::string> expected;
    for (auto& q : all) expected.push_back(q->dataID.value_or(""));
    EXPECT_EQ(seen, expected);
}
