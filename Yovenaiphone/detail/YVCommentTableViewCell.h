#pragma once
// One comment on an answer (reuse identifier "CommentCell"): the author's round avatar and
// nickname, for a reply the word "回复" and the replied-to author's nickname (at most 70 × 20),
// the text in system font 16 at width 250, the relative time under the avatar and a bottom
// separator. initData
// sets every row-dependent property and leaves the row height as the cell's frame height:
// name y + name height + text height + 10.
//
// Names of the signed-in user are "#666666"; other authors "#0c82da", other replied-to authors
// "#30a0d7". A tap on the avatar or name of another user posts "gotoGuestStatue" with that
// user's id (a text object); taps on the signed-in user's own names post nothing.
// Main thread only.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVCommentObject;
class YVContentTextView;
class YVImageView;

class YVCommentTableViewCell : public UITableViewCell {
public:
    static constexpr const char* kInterfaceFile = "YVCommentTableViewCell";
    static constexpr const char* kReuseIdentifier = "CommentCell";
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";

    static std::shared_ptr<YVCommentTableViewCell> loadFromInterfaceFile();
    YVCommentTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    // Adds the text view (55, 0, 250, 50; system font 16, "#333333") and the separator.
    void awakeFromNib();

    void initData(const std::shared_ptr<YVCommentObject>& comment);

    std::shared_ptr<YVImageView> newUserAvatar;
    std::shared_ptr<UIButton> avatarBtn;
    std::shared_ptr<YVAutoResizeLabel> userName;
    std::shared_ptr<UIButton> nameBtn1;
    std::shared_ptr<UILabel> middleLabel;
    std::shared_ptr<YVAutoResizeLabel> beRepliedName;
    std::shared_ptr<UIButton> nameBtn2;
    std::shared_ptr<YVContentTextView> commentTitle;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIImageView> seperateLine;

    std::string userIDStr, repliedUserIDStr;
    bool commentMyself = false;
    bool repliedCommentMyself = false;
    float tempLastItemY = 0;

    void avatarClick();
    void repliedAvatarClick();
};
