// The QQ-group guest page: its fixed layout and sample rows, the member strip's tap and its snap
// at the end of a drag (rounding, fling limits), and leaving with and without a navigation
// controller.
#include <gtest/gtest.h>

#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueCell.h"
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueHeadView.h"
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/usercenter/EditorTestSupport.h"

using namespace editortest;

namespace {
class QQGroupPage : public EditorTest, public ::testing::Test {};
}  // namespace

// The array has 9 entries before the page is opened, which matches the nine members of the strip,
// while the table shows 5 rows. The row count must not be taken from the array.
TEST_F(QQGroupPage, LayoutAndSampleRows) {
    auto page = std::make_shared<YVQQGroupGuestStatueViewController>();
    EXPECT_EQ(page->dataArray.size(), 9u);
    open(page);
    EXPECT_EQ(page->navBar->frame(), CGRectMake(0, 0, 320, 64));
    EXPECT_EQ(page->headView->frame(), CGRectMake(0, 64, 320, 150));
    // The head view ends at 64 + 150 = 214, so 53 points are left between it and the table, which
    // then fills the screen down to 568.
    EXPECT_EQ(page->tableView->frame(), CGRectMake(0, 267, 320, 568 - 267));
    EXPECT_EQ(page->tableView->contentInset().bottom, 40);
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 5);
    const std::string dump = page->view()->recursiveDescription();
    EXPECT_NE(dump.find("群知识(50)"), std::string::npos);
    EXPECT_NE(dump.find("卡泽社区搜索恋爱交流群"), std::string::npos);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(nullptr, NSIndexPath::indexPathForRowInSection(row, 0)), 100);
        auto cell = std::dynamic_pointer_cast<YVQQGroupGuestStatueCell>(
            page->tableViewCellForRowAtIndexPath(page->tableView.get(), NSIndexPath::indexPathForRowInSection(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLabel->text(), "仓鼠一天吃多少");
        // Counted in UTF-16 units. size() on the string would count UTF-8 bytes, three for each
        // common Chinese character.
        EXPECT_EQ(yv::Text::utf16Length(cell->contentLabel->text()), 126u);
    }
    auto& strip = *page->headView->scrollView;
    // Nine members lie 45 points apart. The width of 320 + 8 × 45 = 680 lets the strip scroll to
    // 360, just enough to bring the last member to the middle.
    EXPECT_EQ(strip.contentSize(), CGSizeMake(320 + 8 * 45, 50));
    ASSERT_EQ(strip.subviews().size() >= 9, true);
}

// A member's centre is at 160 + tag × 45 and the strip is 320 wide, so the offset that centres it
// is tag × 45: member 3 lies at 295 and needs 135.
TEST_F(QQGroupPage, ATappedMemberScrollsToTheMiddle) {
    auto head = YVQQGroupGuestStatueHeadView::createWithFrame(CGRectMake(0, 64, 320, 150));
    for (const auto& [tag, offset] : {std::pair{8, 360.0}, std::pair{0, 0.0}, std::pair{3, 135.0}}) {
        std::shared_ptr<UIButton> member;
        // Views have tag 0 unless told otherwise, so the cast to a button is needed to keep
        // another subview from being taken for member 0.
        for (const auto& v : head->scrollView->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == tag) member = b;
        ASSERT_TRUE(member);
        EXPECT_DOUBLE_EQ(member->center().x, 160 + tag * 45.0);
        head->headClicked(member.get());
        // Gives the scroll time to finish; the offset read right after the tap could still be on
        // its way.
        settle(0.5);
        EXPECT_DOUBLE_EQ(head->scrollView->contentOffset().x, offset);
        EXPECT_EQ(head->currentPage, tag);
    }
}

TEST(QQGroupStrip, ADragEndsWithAMemberInTheMiddle) {
    // The offset, moved on by the fling, is divided by 45, rounded and held to the members there
    // are. If 1.5 moves it 90 points, 10 moves it 600: (200 + 600) / 45 is 17.8, held to 8. An
    // empty strip gives 0, although there is no member 0, so the result must not be used as an
    // index without a check.
    struct Case {
        double offset, velocity;
        size_t members;
        int64_t index;
    } cases[] = {
        {100, 0, 9, 2},                     // 2.22 → 2
        {112.5, 0, 9, 3},                   // 2.5 rounds away from zero
        {112.4, 0, 9, 2}, {200, 10, 9, 8},  // a fling past the end stops at the last member
        {100, -10, 9, 0},                   // and towards the start at the first
        {-30, 0, 9, 0},   {50, 0, 0, 0},    // no members
        {0, 1.5, 9, 2},                     // 90 points ahead
    };
    for (const auto& c : cases)
        EXPECT_EQ(YVQQGroupGuestStatueHeadView::snapIndex(c.offset, c.velocity, c.members), c.index)
            << c.offset << " at " << c.velocity;
}

TEST_F(QQGroupPage, TheSnapSetsOnlyTheHorizontalTarget) {
    auto head = YVQQGroupGuestStatueHeadView::createWithFrame(CGRectMake(0, 0, 320, 150));
    head->scrollView->setContentOffset(CGPointMake(100, 0));
    // The target comes in as the scroll view's own proposal and is changed in place. The result
    // follows the current offset: 100 / 45 rounds to 2, so x becomes 90, whereas the proposed 300
    // would have led to member 7. The y of 7 passes through.
    CGPoint target = CGPointMake(300, 7);
    head->scrollViewWillEndDraggingWithVelocityTargetContentOffset(head->scrollView.get(), CGPointMake(0, 0), &target);
    EXPECT_EQ(target, CGPointMake(90, 7));
    EXPECT_EQ(head->currentPage, 2);
}

TEST_F(QQGroupPage, TheBackItemPopsWhenThereIsANavigationController) {
    auto page = std::make_shared<YVQQGroupGuestStatueViewController>();
    open(page);
    EXPECT_TRUE(page->navigationBarShouldPopItem(nullptr, nullptr));
    settle();
    EXPECT_EQ(nav->topViewController(), root);

    // A page without a navigation controller has nothing to pop from. The call must still return
    // true and not fail.
    auto alone = std::make_shared<YVQQGroupGuestStatueViewController>();
    alone->view();
    EXPECT_TRUE(alone->navigationBarShouldPopItem(nullptr, nullptr));
}
