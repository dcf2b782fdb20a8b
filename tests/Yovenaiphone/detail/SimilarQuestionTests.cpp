// The similar-questions list against a test server: paging by ten up to offset 490, an empty
// next page that ends the list, failures, the question read left out of its own list, the rows'
// layout, and "关闭" from a question opened from the list.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVSimilarQuestionTableViewCell.h"
#include "Yovenaiphone/detail/YVSimilarQuestionViewController.h"
#include "Yovenaiphone/widgets/PTRRefreshTableDelegate.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using Similar = YVSimilarQuestionViewController;
using testenv::TestServer;

// The ids follow from the offset, so rows differ from page to page: offset 10 gives 110 to 119.
// They start at 100 and so do not clash with question "1", the one being read. A count of zero
// gives a successful answer without questions, the empty page that ends the list.
std::string page(int64_t offset, int count) {
    std::string x = "<yovena><result><status>0</status></result>";
    for (int i = 0; i < count; ++i) {
        const auto id = std::to_string(offset + i + 100);
        x += "<question id=\"" + id + "\"><title>西湖问题" + id +
             "</title><numOfAgreements>2</numOfAgreements><numOfAnswers>3</numOfAnswers></question>";
    }
    return x + "</yovena>";
}

class SimilarList : public ::testing::Test, protected detailtest::ServedStack {
protected:
    SimilarList() {
        // Answers in full pages of ten or with an empty one: with 30 rows, offsets 0, 10 and 20
        // have questions and 30 has none. The number is read at each request, so a test can change
        // it before opening the list.
        server.on("/front/search4say", [this](const TestServer::Request& r) {
            const int64_t offset = std::stoll(r.queryValue("offset").value_or("0"));
            return TestServer::Reply::text(page(offset, offset < rows ? 10 : 0));
        });
    }
    // Pushing the list starts its first load, and the wait covers the answer, so tests begin with
    // the first page in place.
    std::shared_ptr<Similar> open(int32_t sourceIndex = 0) {
        auto s = std::make_shared<Similar>();
        s->setQuestionTitle("西湖哪几个景点最值得看？");
        s->setQuestionID("1");
        s->setSourceIndex(sourceIndex);
        nav->pushViewController(s, false);
        testenv::settle(2);
        return s;
    }
    size_t searches() const {
        size_t n = 0;
        for (auto& r : server.requests()) n += r.path == "/front/search4say";
        return n;
    }
    int64_t rows = 30;  // the service has this many similar questions
};

}  // namespace

TEST_F(SimilarList, PagesByTenUntilAnEmptyPageThenKeepsRowsAndOffset) {
    auto s = open();
    ASSERT_EQ(s->questionArray.size(), 10u);
    // Kept as a copy of the earliest search, because the later pages add more requests to the
    // record.
    std::optional<TestServer::Request> first;
    for (auto& r : server.requests())
        if (!first && r.path == "/front/search4say") first = r;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->queryValue("query"), "西湖哪几个景点最值得看？");
    EXPECT_EQ(first->queryValue("offset"), "0");
    EXPECT_EQ(first->queryValue("limit"), "10");
    for (size_t expected : {20u, 30u}) {
        s->beginToReloadData(PTRRefreshFooter);
        testenv::settle(2);
        EXPECT_EQ(s->questionArray.size(), expected);
    }
    // Asks for offset 30, where the service has nothing more. The cursor must then return from 30
    // to 20, so that pulling again repeats the question for the page that was empty.
    s->beginToReloadData(PTRRefreshFooter);
    testenv::settle(2);
    EXPECT_EQ(s->questionArray.size(), 30u) << "an empty page keeps the rows";
    EXPECT_EQ(s->pageCursor.offset(), 20) << "and goes back to the last page with rows";
    EXPECT_FALSE(s->isReloading());

    s->beginToReloadData(PTRRefreshHeader);
    testenv::settle(2);
    EXPECT_EQ(s->questionArray.size(), 10u) << "a refresh starts again at the top";
    EXPECT_EQ(s->pageCursor.offset(), 0);
}

TEST_F(SimilarList, StopsAfterFiftyPagesAndIgnoresAnOlderRequest) {
    // Far more rows than are asked for: the service would answer at offset 500 too, so the stop
    // must come from the list.
    rows = 1000;
    auto s = open();
    // Jumps straight to the last page allowed instead of loading the pages before it.
    s->pageCursor.setOffset(490);
    const size_t before = searches();
    s->beginToReloadData(PTRRefreshFooter);
    testenv::settle(2);
    EXPECT_EQ(searches(), before) << "no request past offset 490";
    EXPECT_FALSE(s->isReloading());

    // A refresh replaces a load-more in flight: the older answer changes nothing.
    s->pageCursor.setOffset(0);
    s->beginToReloadData(PTRRefreshFooter);
    // No wait between the two calls, so the load-more has no answer yet when the refresh starts.
    // Had both answers been used, there would be 20 rows.
    s->beginToReloadData(PTRRefreshHeader);
    testenv::settle(2);
    EXPECT_EQ(s->questionArray.size(), 10u);
}

TEST_F(SimilarList, FailureToastsAndKeepsTheRows) {
    auto s = open();
    // Set after the first page has loaded, so only the load-more fails.
    server.on("/front/search4say", TestServer::Reply::text("busy", 503));
    s->beginToReloadData(PTRRefreshFooter);
    testenv::settle(1.2);
    EXPECT_EQ(s->questionArray.size(), 10u);
    // The cursor had moved on to 10 for the request and has to come back, or the next attempt
    // would skip a page.
    EXPECT_EQ(s->pageCursor.offset(), 0) << "the failed page can be asked again";
    EXPECT_FALSE(detailtest::toast().empty());
}

// The search by the question's title finds the question itself among the others: the list of
// questions like it leaves it out, on every page.
TEST_F(SimilarList, TheQuestionReadIsNotItsOwnSimilarQuestion) {
    // The question being read, "1", comes first on the first page and last on the second, so
    // leaving it out cannot depend on its position or on the page.
    server.on("/front/search4say", [](const TestServer::Request& r) {
        const bool first = r.queryValue("offset").value_or("0") == "0";
        std::string x = "<yovena><result><status>0</status></result>";
        for (const char* id :
             first ? std::vector<const char*>{"1", "101", "102"} : std::vector<const char*>{"103", "1"})
            x += std::string("<question id=\"") + id + "\"><title>西湖问题" + id + "</title></question>";
        return TestServer::Reply::text(x + "</yovena>");
    });
    auto s = open();
    auto ids = [&] {
        std::vector<std::string> out;
        for (auto& q : s->questionArray) out.push_back(q->dataID.value_or(""));
        return out;
    };
    // Two rows from an answer with three questions.
    EXPECT_EQ(ids(), (std::vector<std::string>{"101", "102"}));
    s->beginToReloadData(PTRRefreshFooter);
    testenv::settle(2);
    EXPECT_EQ(ids(), (std::vector<std::string>{"101", "102", "103"}));
}

TEST_F(SimilarList, RowsCutLongTitlesAndHideAZeroAgreementCount) {
    // The limit lies between the two cases: 46 characters are shown whole and 47 are cut and end
    // in "…". The counts vary along with them, "2" being shown and "0" hidden.
    struct Case {
        const char* name;
        size_t titleLength;  // in characters
        const char* agreements;
        std::string shownTitleEnd;
        bool agreeShown;
    } cases[] = {
        {"46 characters whole", 46, "2", "问", true},
        {"47 characters cut", 47, "0", "…", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = std::make_shared<YVQANewQuestion>();
        std::string title;
        // Each of these characters takes three bytes in UTF-8, so 46 of them are 138 bytes: a
        // limit counted in bytes would cut the first title as well.
        for (size_t i = 0; i < c.titleLength; ++i) title += "问";
        q->title = title;
        q->dataID = "5";
        q->numOfAgreements = c.agreements;
        q->numOfAnswers = "4";
        YVSimilarQuestionTableViewCell row(UITableViewCellStyle::Default, "similarQuestionCell");
        row.initViewWithQuestion(q);
        const std::string shown = row.questionTitleLabel->text();
        // Compares as many bytes from the end as the expected ending has, since both endings are
        // longer than one byte.
        EXPECT_EQ(shown.substr(shown.size() - std::string(c.shownTitleEnd).size()), c.shownTitleEnd);
        EXPECT_EQ(!row.agreeLabel->isHidden(), c.agreeShown);
        EXPECT_EQ(row.extraLabel->text(), "回答 4");
        if (!c.agreeShown) {
            // With the agreement count hidden, the answer count moves to the place of its picture
            // and leaves no gap.
            EXPECT_EQ(row.extraLabel->frame().origin.x, row.agreeImg->frame().origin.x);
        }
        // Filling the row also computes its height, and the frame must have taken on that same
        // value.
        EXPECT_EQ(row.frame().size.height, row.tempHeight);
        EXPECT_GT(row.tempHeight, 0);
    }
}

TEST_F(SimilarList, ARowOpensItsQuestionAndCloseReturnsToTheSource) {
    auto source = std::make_shared<YVMutipleQuestionDetailViewController>();
    source->setQuestionID("1");
    nav->pushViewController(source, false);
    testenv::settle(2);
    // The source is already on the stack when the list is pushed; the index given here is handed
    // on to the question opened from the list.
    auto s = open(1);
    // Ids start at 100 on the first page, so row 2 is question "102".
    s->tableViewDidSelectRowAtIndexPath(s->tableView.get(), NSIndexPath::indexPathForRowInSection(2, 0));
    testenv::settle(2);
    auto opened = std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->questionID(), "102");
    EXPECT_TRUE(opened->showCloseBtn);
    EXPECT_EQ(opened->sourceIndex, 1);
    // Closing must skip the list, which lies between the opened question and the source, and not
    // go back just one screen.
    opened->closeBtnClick();
    testenv::settle(2);
    EXPECT_EQ(nav->topViewController(), source) << "past the list";
}
