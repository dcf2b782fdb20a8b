// The newer part's question detail screen: what it requests (an audit id goes under "id"),
// what it keeps of an answer, that failures are a line on the standard output and "加载失败." in
// the table, and that it shows nothing else but its bar above an empty red table.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVSQuestionDetailViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
// The server, the navigation stack and the window used here come from the base fixture.
class SQuestionDetail : public ::testing::Test, protected detailtest::ServedStack {
protected:
    // The ids are set before the screen goes on the stack, so they are in place by the time its
    // view is loaded and the request is made. The second layout pass applies what the answer
    // changed, because the tests read frames afterwards.
    std::shared_ptr<YVSQuestionDetailViewController> show(std::optional<std::string> id,
                                                          std::optional<std::string> auditID) {
        auto screen = std::make_shared<YVSQuestionDetailViewController>();
        screen->setQuestionID(id);
        screen->setQuestionAuditID(auditID);
        screen->setAnswerID("99");
        nav->setViewControllers({screen}, false);
        window->layoutIfNeeded();
        testenv::settle(2);
        window->layoutIfNeeded();
        return screen;
    }
};
}  // namespace

TEST_F(SQuestionDetail, KeepsTheAnswerButShowsOnlyItsBar) {
    server.on("/front/q", testenv::TestServer::Reply::text(*yv::Files::read(
                              testenv::sourcePath("tests/fixtures/answers/YVQuestionDetailContainerObject.xml"))));
    // Capturing has to begin before show(), since the request is made and answered inside it.
    // Empty output then means that no failure line was written.
    testing::internal::CaptureStdout();
    auto screen = show("7203155", "a1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Both ids are given here and the question id wins: "7203155" is sent, not "a1". The audit id
    // takes its place when there is no question id, as in the first case of the next test.
    EXPECT_EQ(server.lastRequest().queryValue("id"), "7203155");
    // Fatal on failure, because the lines below dereference the question.
    ASSERT_TRUE(screen->question);
    EXPECT_EQ(screen->questionAsker, screen->question->user);
    EXPECT_EQ(screen->questionAnswerArray, screen->question->answer);
    EXPECT_FALSE(screen->questionAnswerArray.empty());
    EXPECT_TRUE(screen->shareWapUrl.has_value());
    // The bar 64 high across the top, the red table under it, empty.
    const CGRect bounds = screen->view()->bounds();
    // Both frames follow from the view's bounds. With bounds of 320 by 480 the bar would be (0, 0,
    // 320, 64) and the table (0, 64, 320, 416), so together they fill the view without
    // overlapping.
    EXPECT_EQ(screen->navigationBar->frame(), CGRectMake(0, 0, bounds.size.width, 64));
    EXPECT_EQ(screen->tableView->frame(), CGRectMake(0, 64, bounds.size.width, bounds.size.height - 64));
    EXPECT_TRUE(sameColor(screen->tableView->backgroundColor(), UIColor::redColor()));
    // The answers were found to be non-empty above, so zero rows means that they are kept but not
    // fed to the table.
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    // After a good answer the label must not even exist. The next test is looser and also accepts
    // a hidden one.
    EXPECT_FALSE(screen->failureLabel);
}

TEST_F(SQuestionDetail, RequestsAndFailures) {
    struct Case {
        const char* name;
        std::optional<std::string> id, auditID;
        testenv::TestServer::Reply reply;
        // The expected output also marks the failing cases: empty means success. The trailing
        // underscore keeps the name clear of the standard stdout macro.
        std::string sentID, stdout_;
    } cases[] = {
        {"audit id under id", std::nullopt, "a77",
         testenv::TestServer::Reply::text("<yovena><result><status>0</status></result><question id=\"1\">"
                                          "<title>t</title></question></yovena>"),
         "a77", ""},
        {"refused with a message", "5", std::nullopt,
         testenv::TestServer::Reply::text("<yovena><result><status>150</status><message>没了</message></result>"
                                          "</yovena>"),
         "5", "Request Fail 没了\n"},
        {"refused without a message", "5", std::nullopt,
         testenv::TestServer::Reply::text("<yovena><result><status>3</status></result></yovena>"), "5",
         "Request Fail\n"},
        {"transport failure", "5", std::nullopt, testenv::TestServer::Reply::text("busy", 503), "5", "Request Fail\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by all the cases, so its log is emptied to let the count of one
        // below speak for this case alone.
        server.clearRequests();
        server.on("/front/q", c.reply);
        testing::internal::CaptureStdout();
        auto screen = show(c.id, c.auditID);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.stdout_);
        // Fatal on failure, since lastRequest() is meaningful only when a request has arrived.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.lastRequest().queryValue("id"), c.sentID);
        // An audit id must travel under "id" and not also under a name of its own.
        EXPECT_FALSE(server.lastRequest().queryValue("auditId"));
        EXPECT_TRUE(screen->questionAnswerArray.empty());
        EXPECT_TRUE(screen->similarQuestionArray.empty());
        // Taken from the table of cases, not from the screen, so the label is held against an
        // independent expectation.
        const bool failed = !c.stdout_.empty();
        // The null test comes first because a screen that has not failed may have no label at all.
        EXPECT_EQ(screen->failureLabel && !screen->failureLabel->isHidden(), failed);
        if (failed) {
            EXPECT_EQ(screen->failureLabel->text(), YVSQuestionDetailViewController::kLoadFailed);
            // A null target converts to window coordinates. Label and table are thus compared in
            // one system, whatever views lie between them, and the label must fit wholly inside
            // the table.
            const CGRect seen = screen->failureLabel->convertRectToView(screen->failureLabel->bounds(), nullptr);
            const CGRect table = screen->tableView->convertRectToView(screen->tableView->bounds(), nullptr);
            EXPECT_TRUE(CGRectContainsRect(table, seen));
        }
    }
}
