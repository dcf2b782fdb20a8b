#pragma once
// The similar-questions card: the title strip "悠维社区相似问题", one question-and-answer row per
// question (laid out for the answer page), then, when the caller knows of 4 or more matches,
// a "查看更多" strip (recommendSeeMore), and with the footer an ask button " 向悠维社区求助"
// (ask with no sender). Filling sizes the card at once (shown over 0.25 seconds): table =
// rows (+ 80 with the footer), card = table + strip + 37; it never calls updateViewLayout and
// never resizes again.
//
// Selecting a row calls cellClick with its question; the robot's own answer (`goodAnswer`)
// first sends the tap report "autoAnswer" with "id" = its id (left out when it has none). The
// rows send the card's delegate avatarBtnClick themselves.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "platform/uikit/UITableView.h"

class YVQANewQuestion;

class YVQARecommendView : public YVQACardView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr double kTitleHeight = 37;
    static constexpr double kTableTop = 38;
    static constexpr double kFooterHeight = 80;
    static constexpr int64_t kMoreThreshold = 4;
    static constexpr double kAnimationDuration = 0.25;

    // initWithFrame:containFooterView:
    YVQARecommendView(const CGRect& frame, bool containFooterView);
    void build() override;

    const bool containFooterView;
    std::vector<std::shared_ptr<YVQANewQuestion>> listArray;
    std::shared_ptr<UIView> titleView;
    std::shared_ptr<UIButton> askButton;

    void updateWithQuestionArray(const std::vector<std::shared_ptr<YVQANewQuestion>>& questions, int64_t count);
    void adjustHeightOfTableview() override;
    void seeMore() override;
    void ask();

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
};
