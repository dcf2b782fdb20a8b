#pragma once
// The expandable poem row. Folded: its header (40 high with a title, 10 without). Unfolded,
// under the header: "【作者】" author, "【朝代】" dynasty (each its measured height + 8), the
// beginning of the text (at most 35 high, + 10), a band of 15 when the poem has an annotation,
// and the button "了解详情" in the last 15 points. openHeight gives that height:
//   40 with a title that is not empty, else 10; + author + 8; + dynasty + 8;
//   + min(text, 35) + 10; + 15 with an annotation; 28 instead when there is no author, dynasty
//   or text; then + 15 (texts in the system font of 14, 237 wide, each rounded up).
// The owner sets delegate, indexPath, property (the field the answer's poems are about, or
// none) and sourceItem (the full record), then calls update with the record to show. A header
// tap sends cellHeaderViewClick with indexPath, "了解详情" poemDetail with sourceItem.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/robot/YVRobotRowDelegate.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UILabel;
class UIImageView;
class YVVerseObject;

class YVQAPoemCell : public UITableViewCell {
public:
    static constexpr double kValueX = 72;
    static constexpr double kValueWidth = 237;
    static constexpr double kTextLimit = 35;

    YVQAPoemCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::weak_ptr<YVRobotRowDelegate> delegate;
    NSIndexPath indexPath{0, 0};
    std::optional<std::string> property;
    std::shared_ptr<YVVerseObject> sourceItem;
    std::shared_ptr<YVVerseObject> item;

    // Lays the record out folded or unfolded after its bOpen.
    void update(const std::shared_ptr<YVVerseObject>& verse);
    static double openHeight(const YVVerseObject& verse);
    // A text's height in the system font of 14, 237 wide, rounded up.
    static double textHeight(const std::string& text);

    std::shared_ptr<UIButton> headerButton;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIImageView> arrowView;
    std::shared_ptr<UILabel> authorTag, authorLabel;
    std::shared_ptr<UILabel> dynastyTag, dynastyLabel;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UIButton> detailButton;

    void headerClick();
    void detailClick();
};
