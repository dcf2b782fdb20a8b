#pragma once
// The category question screen: the question list in category mode (all questions first,
// titled "全部问题") over a question box in category mode. The right button slides the bar and
// the list to the left until only their 46 rightmost points (with the button) show, uncovering
// the box, and the list stops taking touches; a second tap or a swipe to the right brings them
// back. A choice in the box (while slid)
// retitles the screen and reloads the list with the chosen category. Reached from the highlights
// hub ("分类频道"). Main thread only.
#include <memory>

#include "Yovenaiphone/answertab/YVChannelQuestionViewController.h"

class YVDadaQuestionBoxViewController;

class YVCategoryQuestionViewController : public YVChannelQuestionViewController {
public:
    static constexpr const char* kEntryTitle = "分类频道";
    static constexpr const char* kTitle = "全部问题";

    YVCategoryQuestionViewController();

    std::shared_ptr<YVDadaQuestionBoxViewController> boxView;

    void viewDidLoad() override;
    void moveToLeft() override;
};
