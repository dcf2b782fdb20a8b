#pragma once
// A festival greeting page: the festival's picture blurred behind its name, a heading and a
// greeting text, "了解更多", which asks the answer robot about the festival, and "送老师一首诗",
// which opens the acrostic writer with a teachers'-day greeting; "返回" closes the page.
//
// The page's layout file is built by the constructor; the opener sets the page's texts and
// picture (image, else imageUrl) before its view loads. Presented over a screen (flip), "返回"
// dismisses it with the reverse flip; pushed (the highlights hub's festival entry), it pops.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"

class UIImage;

class YVFestivalViewController : public UIViewController, public NSLayoutManagerDelegate {
public:
    static constexpr const char* kStoryboard = "YVFestivalViewController";
    static constexpr const char* kPoemButtonTitle = "送老师一首诗";
    static constexpr const char* kPoemText = "教师节快乐";
    static constexpr double kLineSpacing = 3.0;

    // The page's views as its layout file holds them.
    YVFestivalViewController();

    std::optional<std::string> name;               // the title, and the question for the robot
    std::optional<std::string> titleBeforeDetail;  // the heading
    std::optional<std::string> detail;             // the greeting
    std::optional<std::string> btnTitle;           // kept only
    std::shared_ptr<UIImage> image;                // shown blurred
    std::optional<std::string> imageUrl;           // loaded when there is no image

    std::shared_ptr<YVImageView> backGroundImg;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> contentTitleLabel;
    std::shared_ptr<UITextView> contentView;
    std::shared_ptr<UIButton> poemBtn;
    std::shared_ptr<UIButton> moreBtn;
    std::shared_ptr<UIButton> backBtn;
    std::shared_ptr<UIView> titleBar;  // the bar-high strip behind "返回" and the title
    std::shared_ptr<UIView> panel;     // the light panel under the heading and the greeting

    // The layout file's views on a root view of the screen's size.
    void loadView() override;
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }

    // "返回".
    void popBtn(UIButton* sender);
    // "了解更多": the answer robot's page with `name` as its question.
    void seeDetailBtnClick(UIButton* sender);
    // The poem button: the acrostic writer with "教师节快乐" (to a friend, five-character lines).
    void giftBtnClick(UIButton* sender);

    // Three points after every line of the greeting.
    double layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(UITextView* textView,
                                                                                 uint64_t glyphIndex,
                                                                                 const CGRect& rect) override;
};
