#pragma once
// The keyword question screen: the question list in keyword mode, titled "全部擅长" (all the
// user's keywords) when the user had keywords when it loaded and "猜你喜欢" (the service's choice)
// otherwise; the title does not follow later changes. The right button pushes the question type
// picker; the list's invitation to add keywords ("gotoAddKeyWordsNoti", observed while visible)
// pushes the keyword editor with the user's keywords. Each appearance lets the list take its
// invitation away once keywords exist. Reached from the highlights hub ("我的擅长"). Main thread
// only.
#include <string>
#include <vector>

#include "Yovenaiphone/answertab/YVChannelQuestionViewController.h"

class YVAdeptQuestionViewController : public YVChannelQuestionViewController {
public:
    static constexpr const char* kEntryTitle = "我的擅长";
    static constexpr const char* kGotoAddKeyWordsNotification = "gotoAddKeyWordsNoti";

    YVAdeptQuestionViewController();

    std::vector<std::string> keyWordArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void moveToLeft() override;
    void dealWithGotoAddKeyWordsNoti();

protected:
    void observeMore() override;
};
