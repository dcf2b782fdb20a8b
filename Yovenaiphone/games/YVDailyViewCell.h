#pragma once
// One issue of the daily magazine: the cover picture, the issue text (or its date as "MM.dd")
// and weekday, and four article slots; tapping an article posts "gotoDailyWebView" with the
// article's place (an NSNumber, 0 to 3) as the object and the issue's articles as the user
// information. Every fill starts from empty slots, so a reused cell never shows or opens an
// article of the issue it showed before, and a tap on an empty slot does nothing. Rows are 371
// points high. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableViewCell.h"

class YVDailyObject;
class YVInnerDailyObject;

class YVDailyViewCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "dailyCell";
    static constexpr const char* kOpenNotification = "gotoDailyWebView";
    static constexpr double kHeight = 371;
    static constexpr int kFirstArticleTag = 11;

    // The layout of the cell's interface file, built in code.
    YVDailyViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<YVImageView> titleImage;
    std::shared_ptr<UILabel> issueLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> firstLabel;
    std::shared_ptr<UILabel> thirdBigLabel;
    std::shared_ptr<YVAutoResizeLabel> secondLabel;
    std::shared_ptr<YVAutoResizeLabel> thirdLabel;
    std::shared_ptr<YVAutoResizeLabel> fourthLabel;
    // The article controls, tags 11 to 14.
    std::shared_ptr<UIButton> articleControls[4];

    std::shared_ptr<YVInnerDailyObject> item1, item2, item3, item4;
    std::optional<std::string> issueStr;
    std::optional<std::string> rememberFirstTitle, rememberSecondTitle, rememberThirdTitle, rememberFourthTitle;

    // Fills the cell with the issue.
    void initDaily(const std::shared_ptr<YVDailyObject>& daily);
    // The action of the four article controls.
    void dailyClick(UIButton* sender);

private:
    void build();
    void clear();
};
