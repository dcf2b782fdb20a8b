// The question type picker: its keyword and category rows for each kind of user, its requests
// online and offline, the rebuild after the keyword editor, its failures, and an answer that
// comes after it was left.
#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"
#include "Yovenaiphone/answertab/YVDadaSelectQuestionTypeViewController.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"

using namespace answertabtest;
using Reply = testenv::TestServer::Reply;

namespace {

// The fixture registers good answers for both of the picker's requests before a picker exists. A
// test then signs a user in or out, calls open, and compares shown with the rows it expects; a
// later server.on for the same path replaces the answer given here.
class TypePicker : public AnswertabTest {
protected:
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVDadaSelectQuestionTypeViewController> picker;

    TypePicker() {
        server.on("/front/categories", Reply::text(answerXML(categoriesXML())));
        server.on("/front/user", Reply::text(answerXML("")));
    }
    // Makes a new navigation stack and a new picker on each call, so a loop can open it again for
    // another user or network state. The plain controller below the picker gives the back swipe
    // something to return to. The user must be set up before the call, and the wait lets the first
    // answers arrive.
    void open() {
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        picker = std::make_shared<YVDadaSelectQuestionTypeViewController>();
        nav->pushViewController(picker, false);
        settle(0.5);
    }
    // Each section as "title|strip|flags[rows]" (flags: B button, K keyword).
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& info : picker->expandTableView->sectionInfoArray) {
            // The middle part follows hasTitle, so a section without a strip leaves it empty: 数码
            // reads "数码||[手机,电脑,全部问题]".
            std::string s = info->sectionTitle + "|" + (info->hasTitle ? info->Title : "") + "|" +
                            (info->ifButtonStyle ? "B" : "") + (info->ifContentKind ? "K" : "") + "[";
            for (size_t i = 0; i < info->dataArray.size(); ++i)
                s += (i ? "," : "") + info->dataArray[i]->name.value_or("");
            out.push_back(s + "]");
        }
        return out;
    }
};

// The sections built from the stock categories answer for a user without most-answered categories.
// The strip 分类频道 belongs to the first of them; when 常用分类 comes before it, the strip moves there,
// which is why that case spells out its rows.
const std::vector<std::string> kCategoryRows = {"全部问题|分类频道|[]", "数码||[手机,电脑,全部问题]",
                                                "生活||[美食,全部问题]"};

// The head is taken by value, so it can be extended and returned while the shared tail stays
// unchanged for the next case.
std::vector<std::string> plus(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

TEST_F(TypePicker, RowsForEachKindOfUser) {
    struct Case {
        const char* what;
        int64_t loginType;  // 0: signed out
        std::vector<std::string> keywords;
        std::vector<std::pair<std::string, std::string>> mostAnswered;
        std::vector<std::string> rows;
    };
    // The add button follows two keywords but is gone with six. A signed-out user gets one button
    // that carries the strip itself, in place of the 推荐 section.
    const Case cases[] = {
        {"signed out", 0, {}, {}, plus({"添加擅长关键词|我的擅长|B[]"}, kCategoryRows)},
        {"QQ user without keywords", 2, {}, {}, plus({"推荐|我的擅长|[]", "+ 添加擅长||B[]"}, kCategoryRows)},
        {"WeChat user with keywords",
         1,
         {"摄影", "旅行"},
         {},
         plus({"推荐|我的擅长|[]", "摄影||K[]", "旅行||K[]", "+ 添加擅长||B[]"}, kCategoryRows)},
        {"six keywords",
         2,
         {"a", "b", "c", "d", "e", "f"},
         {},
         plus({"推荐|我的擅长|[]", "a||K[]", "b||K[]", "c||K[]", "d||K[]", "e||K[]", "f||K[]"}, kCategoryRows)},
        {"most-answered categories",
         2,
         {},
         {{"手机", "10101"}, {"美食", "10201"}},
         {"推荐|我的擅长|[]", "+ 添加擅长||B[]", "常用分类|分类频道|[手机,美食]", "全部问题||[]",
          "数码||[手机,电脑,全部问题]", "生活||[美食,全部问题]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loginType)
            signIn(c.loginType, c.keywords, c.mostAnswered);
        else
            signOut();
        open();
        EXPECT_EQ(shown(), c.rows);
        EXPECT_FALSE(picker->expandTableView->haveKeys);
        EXPECT_FALSE(picker->expandTableView->delegate.lock()) << "a choice reaches no host";
        // The last row of the last section is the 全部问题 entry of 生活. It is displayed under the
        // general name, so realName and dataID are what still tell which category was chosen.
        auto& entry = *picker->expandTableView->sectionInfoArray.back()->dataArray.back();
        EXPECT_EQ(entry.realName, "生活");
        EXPECT_EQ(entry.dataID, "102");
    }
}

TEST_F(TypePicker, OnlineItRefreshesTheUserOfflineItReadsTheStoredCategories) {
    signIn(2, {"摄影"});
    open();  // online: the categories answer is stored
    EXPECT_EQ(server.requestsTo("/front/categories").size(), 1u);
    EXPECT_EQ(server.requestsTo("/front/user").size(), 1u);

    setOnline(false);
    // The log is emptied before the second opening, or the two requests of the first one would
    // make the checks for no requests fail.
    server.clearRequests();
    open();
    EXPECT_TRUE(server.requestsTo("/front/categories").empty());
    EXPECT_TRUE(server.requestsTo("/front/user").empty());
    // Six sections: 推荐, 摄影, the add button and the three category sections.
    EXPECT_EQ(shown().size(), 6u) << "built from the stored answer";
}

TEST_F(TypePicker, KeywordRowsRebuiltAfterTheEditorReachTheScreenWithTheCategories) {
    signIn(2, {"摄影"});
    open();
    // The user is changed in place and the notification carries no keywords, so the picker has to
    // read them from the login manager again.
    YVLoginManager::sharedLoginManager()->userObject->keyword = {"摄影", "美食"};
    server.clearRequests();
    NSNotificationCenter::defaultCenter().postNotificationName("changedKeywords");
    EXPECT_EQ(shown().front(), "推荐|我的擅长|[]");
    // Still the six old sections, because the run loop has not turned since the notification. With
    // the second keyword the finished list has seven.
    EXPECT_EQ(shown().size(), 6u) << "not yet";
    settle(0.5);
    EXPECT_EQ(server.requestsTo("/front/categories").size(), 1u);
    EXPECT_EQ(server.requestsTo("/front/user").size(), 1u);
    // Comparing the whole list also catches category sections added to the old ones instead of
    // replacing them.
    EXPECT_EQ(shown(), plus({"推荐|我的擅长|[]", "摄影||K[]", "美食||K[]", "+ 添加擅长||B[]"}, kCategoryRows))
        << "one set of category rows";
}

namespace {
// A failing answer to the categories' request and the toast it brings.
struct FailedLoad {
    const char* what;
    Reply reply;
    const char* toast;  // nullptr: the error's own text
};
}  // namespace

TEST_F(TypePicker, FailuresAreShownAndTheChooserKeepsItsRows) {
    signIn(2, {});
    open();
    const auto before = shown();
    const FailedLoad cases[] = {
        {"no categories", Reply::text(answerXML("")), "数据错误，请稍候重试."},
        {"no answer", Reply::closing(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The picker stays open. Only the answer changes, and the "login" notification makes it
        // ask again, so the rows at risk are those of the earlier good load.
        server.on("/front/categories", c.reply);
        NSNotificationCenter::defaultCenter().postNotificationName("login");
        settle(0.5);
        if (c.toast) {
            EXPECT_EQ(toast(), c.toast);
        } else {
            // The text of a connection error is not fixed here; it is enough that the user sees
            // some message.
            EXPECT_NE(toast(), "");
        }
        EXPECT_EQ(shown(), before);
    }
}

// A first load that fails leaves the chooser without a row: once the toast has gone the picker
// still says why, until the categories come.
TEST_F(TypePicker, AFirstLoadThatFailsSaysSoWhereTheRowsWouldBe) {
    const FailedLoad cases[] = {
        {"no categories", Reply::text(answerXML("")), "数据错误，请稍候重试."},
        {"not the service's answer", Reply::text("<html>500</html>", 500), nullptr},
        {"no answer", Reply::closing(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        signOut();
        // The failing answer has to be in place before open, since the previous round ended by
        // registering the good one.
        server.on("/front/categories", c.reply);
        open();
        if (c.toast) {
            EXPECT_EQ(toast(), c.toast);
        } else {
            EXPECT_NE(toast(), "");
        }
        EXPECT_TRUE(shown().empty());
        // A fatal check, because the lines below dereference the label.
        ASSERT_TRUE(picker->failureLabel);
        EXPECT_FALSE(picker->failureLabel->isHidden());
        EXPECT_EQ(picker->failureLabel->text(), YVDadaQuestionBoxViewController::kLoadFailed);
        EXPECT_TRUE(picker->failureLabel->isDescendantOfView(picker->view().get()));

        server.on("/front/categories", Reply::text(answerXML(categoriesXML())));
        NSNotificationCenter::defaultCenter().postNotificationName("login");
        settle(0.5);
        EXPECT_EQ(shown(), plus({"添加擅长关键词|我的擅长|B[]"}, kCategoryRows));
        // The label is hidden and kept, so a later failure can show it again.
        EXPECT_TRUE(picker->failureLabel->isHidden());
    }
}

TEST_F(TypePicker, AnAnswerAfterLeavingIsDroppedAndASwipeLeaves) {
    signIn(2, {});
    open();
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    settle(0.2);
    // An answer without categories brings an error toast when the picker handles it, as the
    // failure test shows. An empty toast after the notification therefore proves that the covered
    // picker did not react.
    server.on("/front/categories", Reply::text(answerXML("")));
    NSNotificationCenter::defaultCenter().postNotificationName("logout");
    settle(0.5);
    EXPECT_EQ(toast(), "") << "nobody listens any more";
    // The picker must be on top again before the swipe, so that the swipe has a screen to leave.
    nav->popViewControllerAnimated(false);
    settle(0.2);

    // Setting the state by hand stands for a finished swipe; one controller, the root, must
    // remain.
    picker->backSwipe->setState(UIGestureRecognizerState::Ended);
    settle(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
