#pragma once
// The head of the QQ-group guest page: a white strip of member avatars (45 × 45, member i centred
// at w / 2 + i × 45, so member i is in the middle at offset i × 45) above the group's avatar and
// name. A tap on a member scrolls it to the middle; a drag always ends with one member in the
// middle (the offset projected 60 × the velocity ahead, rounded to the nearest member, kept within
// the members). The strip is built once from `dataArray` as it is when the head is made.
//
// Made only with createWithFrame (never decoded from an archive). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImageView;
class UILabel;

class YVQQGroupGuestStatueHeadView : public UIView, public UIScrollViewDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr double kIconWidth = 45;
    static constexpr double kStripHeight = 50;
    static constexpr const char* kGroupName = "卡泽社区搜索恋爱交流群";

    static std::shared_ptr<YVQQGroupGuestStatueHeadView> createWithFrame(
        const CGRect& frame, std::vector<std::string> members = defaultMembers());
    YVQQGroupGuestStatueHeadView(Token, const CGRect& frame, std::vector<std::string> members);

    static std::vector<std::string> defaultMembers();

    std::vector<std::string> dataArray;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UIView> infoBgView;
    std::shared_ptr<UIImageView> headView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> qqGroupNumLabel;   // declared for the group's number; never made
    std::shared_ptr<UILabel> qqGroupInfoLabel;  // declared for the group's information; never made
    std::optional<int64_t> currentPage;

    double headWidth() const { return headWidth_; }
    double iconWidth() const { return kIconWidth; }

    void headClicked(UIButton* sender);
    void scrollEndAnimation(UIScrollView* scrollView) {}
    // The offset a drag ends at, and the member then in the middle.
    static int64_t snapIndex(double offset, double velocity, size_t members);

    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView* scrollView, CGPoint velocity,
                                                                  CGPoint* targetContentOffset) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override { scrollEndAnimation(scrollView); }
    void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) override { scrollEndAnimation(scrollView); }
    void scrollViewDidScroll(UIScrollView* scrollView) override {}

private:
    void build();
    double headWidth_ = 0;
};
