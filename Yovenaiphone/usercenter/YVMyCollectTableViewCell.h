#pragma once
// The row of "我的收藏": one collected item in the look of its type. A question ("QUESTION")
// shows its asker's avatar and nickname (an anonymous one the anonymous picture and "匿名用户"
// in grey), its title and, in grey under it, its description; a poem ("POEM") the poem picture,
// "舞文弄墨", its lines joined with "," and, when it has tags, the tag icon and "标签:%@"; an
// article ("ARTICLE") the magazine picture, "悠维日刊" and its title. The time of collecting
// ends 10 points before the right edge. The row computes its height from its texts (the main
// text at most 2 lines): the last shown text's bottom + 15.
//
// An item of another type shows a neutral row: the default avatar, no name, no texts. Every
// fill resets what a type sets, so a reused row shows nothing of the item before. A tap on the
// avatar or the name of a question that is not anonymous tells the delegate the asker's id. In
// edit mode the content shifts 20 points left and the time hides. Main thread only.
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class YVImageView;
class YVMyCollectFitemDataObject;

// Hears a tap on a question row's avatar or name.
class YVMyCollectTableViewCellDelegate {
public:
    virtual ~YVMyCollectTableViewCellDelegate() = default;
    virtual void YVMyCollectTableViewCellHeadClicked(const std::string& userID) = 0;
};

class YVMyCollectTableViewCell : public UITableViewCell {
public:
    static constexpr double kTextX = 69;
    static constexpr double kTextWidth = 245;
    static constexpr double kTop = 14;

    YVMyCollectTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    // Held weakly; tested for YVMyCollectTableViewCellDelegate before the call.
    std::weak_ptr<NSObject> delegate;
    double rowHeight = 0;
    std::shared_ptr<UIView> bgView;
    std::shared_ptr<YVImageView> headBtn;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UIImageView> tagView;
    std::shared_ptr<UILabel> tagLabel;
    std::shared_ptr<YVMyCollectFitemDataObject> myData;

    // Fills the row for the item, lays it out and computes rowHeight.
    void updateData(const std::shared_ptr<YVMyCollectFitemDataObject>& item);
    double cellHeight() const { return rowHeight; }
    // rowHeight from the laid-out texts; bgView and the content view take it.
    void layoutCellInnerControlFrame();
    void userInfoClick();
    void layoutSubviews() override;

private:
    // Wires the tap recognizers once the row is owned.
    void attachTaps();
    bool tapsAttached_ = false;
    double rowWidth() const;
};
