#pragma once
// The riddle card: the first riddles of the robot's riddle answer as riddle rows, laid out by
// the match kind (the rows' `property`). "by_answer" shows up to 5 rows and keeps "查看更多"
// only with more than 5 riddles; "by_face_fuzzy" shows up to 3 and never has it; any other
// kind shows up to 3 and keeps it only with more than 3, its rows laid out as face matches
// when the kind is unknown. "查看更多" hands the page the whole list (riddleSeeMore). The card
// sizes itself to its rows (an empty list: no rows, no footer, height 0) and tells the page
// updateViewLayout. Rows do nothing when selected; the card sends no report.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "platform/uikit/UITableView.h"

class YVRiddlesObject;
class YVRiddleObject;

class YVRiddleView : public YVQACardView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "Cell";

    using YVQACardView::YVQACardView;
    void build() override;

    std::vector<std::shared_ptr<YVRiddleObject>> listArray;
    std::shared_ptr<YVRiddlesObject> currentRiddleObject;

    void loadRiddleData(const std::shared_ptr<YVRiddlesObject>& riddles);
    void seeMore() override;
    // How many rows the match kind shows at most.
    int64_t shownLimit() const;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
};
