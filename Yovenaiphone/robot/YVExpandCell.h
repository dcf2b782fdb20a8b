#pragma once
// The expandable idiom row of the more-idioms list. Closed: the header (40 high) with the
// idiom's name. Open, under it: the pronunciation, "【释义】" meaning, "【出处】" source (values
// 14 points, line spacing 5, 237 wide) and, with a lemma id, the button "查看百科". The open
// layout ends where openHeight says:
//   68 with a pronunciation, else 37; + meaning + 10; + source + 10; + 15 with a lemma id;
//   28 instead when the idiom has no meaning, source or pronunciation; then + 12 with a source,
//   else + 8 (each text measured in a box 237 wide and at most 1000 high, rounded up).
// A header tap sends cellHeaderViewClick with indexPath, the button baikeSeeMore with the lid.
#include <memory>
#include <string>

#include "Yovenaiphone/robot/YVRobotRowDelegate.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UILabel;
class UIImageView;
class YVIdiom;

class YVExpandCell : public UITableViewCell {
public:
    static constexpr double kHeaderHeight = 40;
    static constexpr double kValueX = 72;
    static constexpr double kValueWidth = 237;

    YVExpandCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    void setIndexPath(const NSIndexPath& path) { indexPath = path; }
    void setDelegate(const std::shared_ptr<YVRobotRowDelegate>& d) { delegate = d; }
    // Shows the idiom open or closed after its bOpen.
    void update(const std::shared_ptr<YVIdiom>& idiom);

    // The open height of an idiom (see above).
    static double openHeight(const YVIdiom& idiom);
    // A value's height: 14 points, word wrapping, line spacing 5, 237 wide, rounded up.
    static double valueHeight(const std::string& text);

    NSIndexPath indexPath{0, 0};
    std::weak_ptr<YVRobotRowDelegate> delegate;
    std::shared_ptr<YVIdiom> item;

    std::shared_ptr<UIButton> headerButton;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIImageView> arrowView;
    std::shared_ptr<UILabel> pronunciationLabel;
    std::shared_ptr<UILabel> meaningTag, meaningLabel;
    std::shared_ptr<UILabel> sourceTag, sourceLabel;
    std::shared_ptr<UIButton> baikeButton;

    void headerClick();
    void baikeClick();
};
