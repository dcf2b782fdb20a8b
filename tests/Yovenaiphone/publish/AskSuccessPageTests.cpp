// The ask success page: the local question, the footer per login type and reminder setting,
// the similar questions and where back leads.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVPublishQuestionSuccessForQQUserFooterView.h"
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/publish/ComposerTestSupport.h"

using SuccessPage = YVPublishSuccessViewController;

namespace {

// Numbers the questions from 1, so similar(2) yields ids 701 and 702. A count of 0 still gives a
// reply with status 0, which makes the case "nothing found" differ from a failed search.
std::string similar(int count) {
    std::string body = "<yovena><result><status>0</status></result>";
    for (int i = 1; i <= count; ++i)
        body += "<question><id>" + std::to_string(700 + i) + "</id><title>相似问题" + std::to_string(i) +
                "</title></question>";
    return body + "</yovena>";
}

class AskSuccessPageTest : public publishtest::ServedComposerTest {
protected:
    std::shared_ptr<SuccessPage> show(std::map<std::string, std::string> record, int found) {
        // The reply is registered before the push, so it is already in place when the page sends
        // its search.
        server.on("/front/search4say", testenv::TestServer::Reply::text(similar(found)));
        auto page = std::make_shared<SuccessPage>(SuccessPage::kInterfaceFile);
        page->questionDic = std::move(record);
        navigation->pushViewController(page, false);
        settle();
        return page;
    }
};

}  // namespace

TEST_F(AskSuccessPageTest, ShowsTheQuestionAndUpToThreeSimilarOnes) {
    signInLocally(1, 10);
    // The server ignores the limit and returns all five questions in the first case, so the page
    // itself has to cut the list to three. With none found there is no list view at all.
    struct Case {
        int found;
        size_t rows;
        std::optional<std::string> anonymous;
    } cases[] = {{5, 3, "true"}, {1, 1, std::nullopt}, {0, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        std::map<std::string, std::string> record{{"title", "长城能从太空看到吗"}};
        if (c.anonymous) record["anonymous"] = *c.anonymous;
        auto page = show(record, c.found);
        // Earlier rounds may have searched too, so the last request is the one that belongs to
        // this page. The list must not be empty before back() is used on it.
        const auto search = server.requestsTo("/front/search4say");
        ASSERT_FALSE(search.empty());
        EXPECT_EQ(search.back().queryValue("limit"), "3");
        EXPECT_EQ(search.back().queryValue("offset"), "0");
        EXPECT_TRUE(page->question->fake);
        EXPECT_TRUE(page->question->mine);
        // The record leaves the key out instead of holding "false". A missing key has to read as
        // not anonymous.
        EXPECT_EQ(page->question->anonymous, c.anonymous.has_value());
        EXPECT_EQ(page->question->title, "长城能从太空看到吗");
        if (c.rows == 0) {
            EXPECT_FALSE(page->recommendView);
        } else {
            ASSERT_TRUE(page->recommendView);
            EXPECT_EQ(page->recommendView->listArray.size(), c.rows);
            page->cellClick(page->recommendView->listArray.front());
            auto detail =
                std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(navigation->topViewController());
            ASSERT_TRUE(detail);
        }
        // Drops the success page and the detail page, so the next round starts again from the
        // composer alone.
        navigation->setViewControllers({composer}, false);
        settle();
    }
}

TEST_F(AskSuccessPageTest, FooterFollowsTheQQReminder) {
    signInLocally(2, 10, false);
    // Two similar questions are served so that the list below the footer exists and its move can
    // be checked later.
    auto page = show({{"title", "问题"}}, 2);
    ASSERT_TRUE(page->newFooterView->qqNotifView);
    EXPECT_FALSE(page->newFooterView->qqNotifView->isHidden());
    // The reminder bar accounts for 44 points: 131 with it, 87 without.
    EXPECT_EQ(page->newFooterView->height, 131);

    // Changing the setting alone does not reach the footer; the notification makes it lay itself
    // out again.
    YVLoginManager::sharedLoginManager()->userObject->settings->qqremind = true;
    NSNotificationCenter::defaultCenter().postNotificationName(SuccessPage::kQQInfoChangedNotification);
    EXPECT_TRUE(page->newFooterView->qqNotifView->isHidden());
    EXPECT_EQ(page->newFooterView->height, 87);
    const double head = page->ctlOffset - 87;
    ASSERT_TRUE(page->recommendView);
    // The head height cancels out, so this asks that the list starts 3 points below ctlOffset
    // after the footer has shrunk.
    EXPECT_EQ(page->recommendView->frame().origin.y, head + 87 + 3);

    signInLocally(1, 10, false);
    // The reminder is off here as well, so only the login type can explain the absent bar. The
    // height comes out as 87 although the frame asks for 100.
    auto other = std::make_shared<YVPublishQuestionSuccessForQQUserFooterView>(CGRectMake(0, 0, 320, 100));
    EXPECT_FALSE(other->qqNotifView) << "other login types never see the bar";
    EXPECT_EQ(other->height, 87);
}

TEST_F(AskSuccessPageTest, BackLeadsToTheFirstPushedScreenOrTheRoot) {
    signInLocally(1, 10);
    auto first = std::make_shared<UIViewController>();
    navigation->pushViewController(first, false);
    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    // The stack is now composer, first, a second screen and the page. Back skips the second screen
    // and lands on the one directly above the root.
    auto page = show({{"title", "问题"}}, 0);
    page->navigationBarShouldPopItem(nullptr, nullptr);
    settle();
    EXPECT_EQ(navigation->topViewController(), first);

    auto direct = show({{"title", "问题"}}, 0);
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    // With the page itself directly above the root there is no earlier pushed screen to return to,
    // so back goes to the composer.
    navigation->setViewControllers({composer, direct}, false);
    direct->navigationBarShouldPopItem(nullptr, nullptr);
    settle();
    EXPECT_EQ(navigation->topViewController(), composer);
}
