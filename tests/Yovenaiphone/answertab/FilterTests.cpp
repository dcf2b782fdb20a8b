// The answer tab's filter: what its two sections show and mark, and which default choice it posts,
// over the login type, the user's keywords and most-answered categories, the current choice and
// the last event; the choice made in the chooser, posted once the filter has gone; a failed
// categories request; rebuilds before the first showing and while the categories are on their way.
#include <nlohmann/json.hpp>

#include "Yovenaiphone/answertab/YVDadaFilterViewController.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"

using namespace answertabtest;

namespace {

// The four fields a choice carries between chooser, filter and list. Direct and contentKind are
// strings, so comparing with a JSON boolean or number would fail.
nlohmann::json choice(const std::string& title, const std::string& channel, const std::string& direct,
                      const std::string& kind) {
    return {{"title", title}, {"channelId", channel}, {"direct", direct}, {"contentKind", kind}};
}

// The filter sits in a navigation controller that a plain presenter shows modally, because several
// rules depend on its showing and dismissal. The three data arrays are read directly: keyword
// rows, category rows and the joined array that the marks are taken from.
class AnswerTabFilter : public AnswertabTest {
protected:
    std::shared_ptr<YVDadaFilterViewController> filter = YVDadaFilterViewController::create();
    std::shared_ptr<UINavigationController> nav = std::make_shared<UINavigationController>(filter);
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();

    AnswerTabFilter() {
        // Answers from the start, so a test that wants a failure or a delay replaces this handler
        // before presenting.
        server.on("/front/categories", testenv::TestServer::Reply::text(answerXML(categoriesXML())));
        nav->setNavigationBarHidden(true);
        window->setRootViewController(presenter);
    }
    // Showing the filter sends the categories request if they are not there yet. The wait covers
    // the presentation and the answer.
    void present() {
        presenter->presentViewController(nav, false);
        settle(0.5);
    }
    std::vector<std::string> keywordSection() const {
        std::vector<std::string> names;
        // A record without a name appears as an empty string, so it still takes its place in the
        // comparison.
        for (auto& r : filter->adeptDataArray) names.push_back(r->name.value_or(""));
        return names;
    }
    std::vector<std::string> categorySection() const {
        std::vector<std::string> names;
        for (auto& r : filter->categoryDataArray) names.push_back(r->name.value_or(""));
        return names;
    }
    // Marked rows by name, marked entries as "<row>/<entry>", in display order.
    std::vector<std::string> marked() const {
        std::vector<std::string> names;
        for (auto& r : filter->totalDataArray) {
            if (r->judgeSelected) names.push_back(r->name.value_or(""));
            for (auto& e : r->category2)
                if (e->judgeSelected) names.push_back(r->name.value_or("") + "/" + e->name.value_or(""));
        }
        return names;
    }
    // Searches the categories as received, without the rows that the filter puts before them.
    // Returns null for an unknown name, so callers pass names the test answer contains.
    std::shared_ptr<YVCategoryObject> serverCategory(const std::string& name) const {
        for (auto& c : filter->categoryContainer->category1)
            if (c->name == name) return c;
        return nullptr;
    }
};

}  // namespace

// Each case shows a fresh filter, which builds its sections without posting. It may then set a
// current choice and send one event, which rebuilds the sections. The rows, the marks and the
// posted default are compared after that.
TEST_F(AnswerTabFilter, DecisionTable_SectionsMarksAndDefaultPosts) {
    // With six keywords the row for adding more disappears; the cases with one or two keywords
    // keep it.
    const std::vector<std::string> six = {"摄影", "旅游", "美食", "历史", "诗词", "手机"};
    struct Case {
        const char* name;
        int64_t loginType;  // 0: signed out
        // Used only when the login type is not 0; a signed-out case leaves it empty.
        std::vector<std::string> keywords;
        nlohmann::json current;  // the current choice before the event (null: none)
        const char* event;       // "" : the first showing only
        std::vector<std::string> keywordRows;
        std::vector<std::string> marks;
        const char* posted;  // "" : nothing posted
    } cases[] = {
        {"signed out, first showing", 0, {}, nullptr, "", {"添加擅长关键词"}, {"全部问题"}, ""},
        {"QQ user with keywords, first showing",
         2,
         {"摄影", "旅游"},
         nullptr,
         "",
         {"推荐", "摄影", "旅游", "+ 添加擅长"},
         {"推荐"},
         ""},
        {"six keywords leave no add row",
         2,
         six,
         nullptr,
         "",
         {"推荐", "摄影", "旅游", "美食", "历史", "诗词", "手机"},
         {"推荐"},
         ""},
        {"WeChat user without keywords", 1, {}, nullptr, "", {"添加擅长关键词"}, {"全部问题"}, ""},
        {"maker account without keywords", 3, {}, nullptr, "", {"添加擅长关键词"}, {"全部问题"}, ""},
        {"QQ user without keywords", 2, {}, nullptr, "", {"推荐", "+ 添加擅长"}, {"推荐"}, ""},
        {"login over a category choice, keyword user",
         2,
         {"摄影"},
         choice("手机", "10101", "false", "2"),
         "login",
         {"推荐", "摄影", "+ 添加擅长"},
         {"推荐"},
         "推荐"},
        {"login over a category choice, WeChat user without keywords",
         1,
         {},
         choice("手机", "10101", "false", "2"),
         "login",
         {"添加擅长关键词"},
         {"全部问题"},
         "全部问题"},
        {"login over all questions, QQ user",
         2,
         {"摄影"},
         choice("全部问题", "", "true", "2"),
         "login",
         {"推荐", "摄影", "+ 添加擅长"},
         {"推荐"},
         "推荐"},
        {"logout over a category choice",
         0,
         {},
         choice("手机", "10101", "false", "2"),
         "logout",
         {"添加擅长关键词"},
         {"全部问题"},
         "全部问题"},
        {"logout over the recommended choice",
         0,
         {},
         choice("推荐", "", "true", "1"),
         "logout",
         {"添加擅长关键词"},
         {"全部问题"},
         "全部问题"},
        {"chosen keyword deleted, others remain",
         2,
         {"旅游"},
         choice("摄影", "摄影", "true", "1"),
         "updateKeyWordFinished",
         {"推荐", "旅游", "+ 添加擅长"},
         {"推荐"},
         "推荐"},
        {"chosen keyword kept",
         2,
         {"旅游", "摄影"},
         choice("摄影", "摄影", "true", "1"),
         "updateKeyWordFinished",
         {"推荐", "旅游", "摄影", "+ 添加擅长"},
         {"摄影"},
         ""},
        {"WeChat user deleted every keyword",
         1,
         {},
         choice("摄影", "摄影", "true", "1"),
         "updateKeyWordFinished",
         {"添加擅长关键词"},
         {"全部问题"},
         "全部问题"},
        {"all questions, WeChat user's keywords change",
         1,
         {"摄影"},
         choice("全部问题", "", "true", "2"),
         "updateKeyWordFinished",
         {"推荐", "摄影", "+ 添加擅长"},
         {"全部问题"},
         "全部问题"},
        {"all questions, QQ user's keywords change",
         2,
         {"摄影"},
         choice("全部问题", "", "true", "2"),
         "updateKeyWordFinished",
         {"推荐", "摄影", "+ 添加擅长"},
         {},
         ""},
        {"category entry, keywords change",
         2,
         {"摄影"},
         choice("手机", "10101", "false", "2"),
         "updateKeyWordFinished",
         {"推荐", "摄影", "+ 添加擅长"},
         {"数码/手机"},
         ""},
        {"a category's all-questions entry, keywords change",
         2,
         {"摄影"},
         choice("数码", "101", "false", "2"),
         "updateKeyWordFinished",
         {"推荐", "摄影", "+ 添加擅长"},
         {"数码/全部问题"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter is needed for each case, because the rule that the first build never posts
        // counts from the loading of the view.
        filter = YVDadaFilterViewController::create();
        nav = std::make_shared<UINavigationController>(filter);
        if (c.loginType == 0)
            signOut();
        else
            signIn(c.loginType, c.keywords);
        // Starts after the sign-in and before the showing, so whatever the first build posts would
        // be recorded.
        auto log = PostLog::start();
        present();
        // Without categories the marking loop below would have nothing to read, so the case stops
        // here.
        ASSERT_TRUE(filter->categoryContainer);
        EXPECT_TRUE(log->choices.empty()) << "the first build after the view loads never posts";
        if (*c.event) {
            // Set directly and not through the chooser, so the matching entry marks have to be
            // added by hand below.
            filter->currentDataDic = c.current;
            // The type is tested first, since a null choice has no fields to read. For "手机" the
            // entry of that name is marked; for "数码" the first entry of that category. For "全部问题"
            // the added first entry of every category matches by name, so the expected marks also
            // prove that the rebuild clears those.
            if (c.current.is_object() && c.current["contentKind"] == "2")  // as chosen in the chooser
                for (auto& category : filter->categoryContainer->category1)
                    for (auto& entry : category->category2)
                        entry->judgeSelected = entry->name == c.current["title"].get<std::string>() ||
                                               (entry == category->category2.front() &&
                                                category->name == c.current["title"].get<std::string>());
            // Observers run inside this call, so the results can be checked without waiting.
            NSNotificationCenter::defaultCenter().postNotificationName(c.event);
        }
        EXPECT_EQ(keywordSection(), c.keywordRows);
        EXPECT_EQ(marked(), c.marks);
        if (*c.posted) {
            ASSERT_EQ(log->choices.size(), 1u);
            // The kind follows from the title: "2" for all questions, "1" for the recommended row.
            // Both defaults have an empty channel and are direct.
            const bool all = std::string(c.posted) == "全部问题";
            EXPECT_EQ(log->choices[0], choice(c.posted, "", "true", all ? "2" : "1"));
            // The filter has to remember the default it posted; otherwise the next event would be
            // judged by the old choice.
            EXPECT_EQ(*filter->currentDataDic, log->choices[0]);
        } else {
            EXPECT_TRUE(log->choices.empty());
        }
        // The presenter is used again by the next case and has to be free before it can present
        // another filter.
        presenter->dismissViewControllerAnimated(false);
        settle(0.5);
    }
}

// When keywords change under a chosen entry, the category holding it is flagged to start open, so
// the mark is in view after the rebuild. A login replaces the choice by the default, and the flag
// has to go with it.
TEST_F(AnswerTabFilter, ChangedKeywordsReopenTheChosenEntrysCategory) {
    signIn(2, {"摄影"});
    present();
    filter->currentDataDic = choice("手机", "10101", "false", "2");
    NSNotificationCenter::defaultCenter().postNotificationName("updateKeyWordFinished");
    EXPECT_TRUE(serverCategory("数码")->defaultOpen);
    EXPECT_FALSE(serverCategory("生活")->defaultOpen);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    EXPECT_FALSE(serverCategory("数码")->defaultOpen);
}

TEST_F(AnswerTabFilter, CategorySectionOrder_WithAndWithoutMostAnsweredCategories) {
    // The third argument gives the most-answered categories as pairs of name and id. They become
    // the entries of an extra first row.
    signIn(2, {"摄影"}, {{"美食", "10201"}, {"手机", "10101"}});
    present();
    EXPECT_EQ(categorySection(), (std::vector<std::string>{"常用分类", "全部问题", "数码", "生活"}));
    auto common = filter->categoryDataArray[0];
    EXPECT_TRUE(common->hasTitle);
    EXPECT_EQ(common->title, "分类频道");
    ASSERT_EQ(common->category2.size(), 2u);
    EXPECT_EQ(common->category2[0]->name, "美食");
    EXPECT_EQ(common->category2[1]->dataID, "10101");
    // The section title belongs to whichever row comes first, so "全部问题" loses it here and regains
    // it in the second half, where the extra row is missing.
    EXPECT_FALSE(filter->categoryDataArray[1]->hasTitle);
    // Every server category starts with an added entry that chooses the whole category.
    auto digital = serverCategory("数码");
    ASSERT_EQ(digital->category2.size(), 3u);
    EXPECT_EQ(digital->category2[0]->name, "全部问题");
    EXPECT_EQ(digital->category2[0]->realName, "数码");
    EXPECT_EQ(digital->category2[0]->dataID, "101");
    // The chooser shows both sections, keyword rows first.
    ASSERT_EQ(filter->expandTableView->sectionInfoArray.size(), 3u + 4u);
    EXPECT_EQ(filter->expandTableView->sectionInfoArray[3]->sectionTitle, "常用分类");

    presenter->dismissViewControllerAnimated(false);
    settle(0.5);
    signOut();
    filter = YVDadaFilterViewController::create();
    nav = std::make_shared<UINavigationController>(filter);
    present();
    EXPECT_EQ(categorySection(), (std::vector<std::string>{"全部问题", "数码", "生活"}));
    EXPECT_TRUE(filter->categoryDataArray[0]->hasTitle);
    EXPECT_EQ(filter->categoryDataArray[0]->title, "分类频道");
}

// The choice is stored at once but posted only after the dismissal has completed, so listeners act
// when the filter no longer covers them.
TEST_F(AnswerTabFilter, AChoiceIsPostedOnceTheFilterHasGone) {
    signIn(2, {"摄影"});
    present();
    auto log = PostLog::start();
    const auto picked = choice("手机", "10101", "false", "2");
    filter->expandTableViewSelectedWithDic(picked);
    EXPECT_TRUE(log->choices.empty());
    EXPECT_EQ(*filter->currentDataDic, picked);
    // Runs what is already waiting in the run loop, to show that the post is tied to the end of
    // the dismissal and not just put off to the next turn.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log->choices.empty()) << "not before the dismissal has completed";
    settle(0.6);
    ASSERT_EQ(log->choices.size(), 1u);
    EXPECT_EQ(log->choices[0], picked);
    EXPECT_FALSE(presenter->presentedViewController());

    filter->expandTableViewClearAllSelectItem();
    // Clearing stores a JSON null inside the optional and does not empty it, so the optional can
    // still be dereferenced.
    EXPECT_TRUE(filter->currentDataDic->is_null());
}

TEST_F(AnswerTabFilter, FailedCategoriesShowTheKeywordSectionAndAreAskedAgainAtTheNextShowing) {
    server.on("/front/categories", testenv::TestServer::Reply::closing());
    signIn(2, {"摄影"});
    present();
    EXPECT_FALSE(toast().empty());
    // The missing container is what makes the next showing ask again.
    EXPECT_FALSE(filter->categoryContainer);
    // The keyword section needs nothing from the server, so its three rows are shown in spite of
    // the failure.
    ASSERT_EQ(filter->expandTableView->sectionInfoArray.size(), 3u);
    EXPECT_EQ(filter->expandTableView->sectionInfoArray[0]->sectionTitle, "推荐");
    EXPECT_EQ(server.requestCountTo("/front/categories"), 1u);

    server.on("/front/categories", testenv::TestServer::Reply::text(answerXML(categoriesXML())));
    presenter->dismissViewControllerAnimated(false);
    settle(0.5);
    auto log = PostLog::start();
    // The same filter is shown a second time, so its view is already loaded. The retry builds the
    // category section and still posts no default.
    present();
    EXPECT_EQ(server.requestCountTo("/front/categories"), 2u);
    EXPECT_EQ(categorySection(), (std::vector<std::string>{"全部问题", "数码", "生活"}));
    EXPECT_TRUE(log->choices.empty());

    // Showing again once they are there asks nothing more.
    presenter->dismissViewControllerAnimated(false);
    settle(0.5);
    present();
    EXPECT_EQ(server.requestCountTo("/front/categories"), 2u);
}

TEST_F(AnswerTabFilter, AnswerWithoutCategoriesIsADataError) {
    // The request succeeds but brings no categories. Unlike the failed request above, this leaves
    // the chooser without even the keyword rows.
    server.on("/front/categories", testenv::TestServer::Reply::text(answerXML("")));
    signIn(2, {"摄影"});
    present();
    EXPECT_EQ(toast(), "数据错误，请稍候重试.");
    EXPECT_TRUE(filter->expandTableView->sectionInfoArray.empty());
}

TEST_F(AnswerTabFilter, RebuildsBeforeTheFirstShowingMayPost_AndALateAnswerAddsNoSecondSection) {
    signIn(2, {"摄影"});
    auto log = PostLog::start();
    // The filter has been created but not shown, so its view is not loaded; it nevertheless
    // listens for events already.
    filter->currentDataDic = choice("手机", "10101", "false", "2");
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    ASSERT_EQ(log->choices.size(), 1u) << "the view has not loaded yet: its first-build rule does not apply";
    EXPECT_EQ(log->choices[0], choice("推荐", "", "true", "1"));

    // A login while the categories are on their way: the answer builds the category section
    // once, after the rebuild's own.
    server.on("/front/categories", [](const testenv::TestServer::Request&) {
        auto r = testenv::TestServer::Reply::text(answerXML(categoriesXML()));
        // Holds the answer back long enough for the login below to rebuild the sections first.
        r.delay = 0.2;
        return r;
    });
    // Presented directly and not through present(), whose wait would let the answer arrive before
    // the login is posted.
    presenter->presentViewController(nav, false);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle(0.5);
    EXPECT_EQ(categorySection(), (std::vector<std::string>{"全部问题", "数码", "生活"}));
    // Had the late answer appended its section to the one from the rebuild, the joined array would
    // be longer than its two parts.
    EXPECT_EQ(filter->totalDataArray.size(), filter->adeptDataArray.size() + filter->categoryDataArray.size());
    EXPECT_EQ(filter->expandTableView->sectionInfoArray.size(), 3u + 3u);
}

TEST_F(AnswerTabFilter, KeywordEditorIsPushedOnceAndDroppedWhenTheFilterShowsAgain) {
    signIn(2, {"摄影", "旅游"});
    present();
    filter->gotoSetupKeywordByDelegate();
    // Two calls in a row, as from a double tap: the second finds the editor already held and
    // pushes nothing, so the stack has two controllers and not three.
    filter->gotoSetupKeywordByDelegate();
    settle(0.5);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto editor = std::dynamic_pointer_cast<YVKeywordSetupViewController>(nav->viewControllers().back());
    ASSERT_TRUE(editor);
    // The editor starts with the user's keywords in their order.
    EXPECT_EQ(editor->keywords, (std::vector<std::string>{"摄影", "旅游"}));
    nav->popViewControllerAnimated(false);
    settle(0.5);
    // The filter lets go of the editor when it shows again. While it is held a new one is not
    // pushed, so keeping it would block the next opening.
    EXPECT_FALSE(filter->keyWordSetupController);
}
