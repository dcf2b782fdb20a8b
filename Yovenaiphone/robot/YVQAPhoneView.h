#pragma once
// The phone-directory card: the firms of the robot's phone answer, 61-point rows, five at
// first; "查看更多" (down arrow) grows the list in place to the next multiple of ten and hides
// itself once every entry shows; the footer keeps the mark "卡泽号簿" either way. Selecting an
// entry with a number offers "呼叫<number>" in an action sheet; confirming sends the tap report
// ("firm", "tel" = the number) and then opens "tel://<number>" (only a number of digits, "+",
// "-", "#" and blanks forms that address). Cancelling does nothing. The card never shrinks.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UITableView.h"

class YVFirmtel;
class YVFirm;

class YVQAPhoneView : public YVQACardView,
                      public UITableViewDataSource,
                      public UITableViewDelegate,
                      public UIActionSheetDelegate {
public:
    static constexpr double kRowHeight = 61;
    static constexpr int64_t kFirstCount = 5;
    static constexpr int64_t kStep = 10;
    static constexpr const char* kReuseIdentifier = "phoneNumber";

    using YVQACardView::YVQACardView;
    void build() override;

    std::vector<std::shared_ptr<YVFirm>> listArray;
    int64_t currentCount = 0;
    std::shared_ptr<YVFirm> currentFirm;

    void updatePhoneList(const std::shared_ptr<YVFirmtel>& firmtel);
    void seeMore() override;
    // Does what selecting the row does.
    void dailClick(const NSIndexPath& indexPath);

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;
};
