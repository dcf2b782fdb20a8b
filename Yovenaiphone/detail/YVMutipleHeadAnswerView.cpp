#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"

std::shared_ptr<YVMutipleHeadAnswerView> YVMutipleHeadAnswerView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVMutipleHeadAnswerView>(CGRectMake(0, 0, 320, 70));
}

YVMutipleHeadAnswerView::YVMutipleHeadAnswerView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::whiteColor());
    countLabel = std::make_shared<UILabel>(CGRectMake(15, 8, 290, 18));
    countLabel->setFont(UIFont::systemFontOfSize(13));
    countLabel->setTextColor(colorFromHexString("#8591a0"));
    addSubview(countLabel);
    peopleScrollView = std::make_shared<UIScrollView>(CGRectMake(10, 30, 300, 48));
    peopleScrollView->showsHorizontalScrollIndicator = false;
    addSubview(peopleScrollView);
}

void YVMutipleHeadAnswerView::awakeFromNib() {
    addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVMutipleHeadAnswerView>(), &YVMutipleHeadAnswerView::tapped));
}

void YVMutipleHeadAnswerView::initAnswerPeopleWithData(
    const std::vector<std::shared_ptr<YVQuestionDetailAnswer>>& answers) {
    countLabel->setText("有" + std::to_string(answers.size()) + "人参与回答");
    for (auto sub : std::vector(peopleScrollView->subviews())) sub->removeFromSuperview();
    double x = 0;
    for (auto& answer : answers) {
        if (!answer) continue;
        auto person = std::make_shared<YVSinglePeople>(CGRectMake(x, 0, 35, 35));
        const bool hidden = answer->anonymous && !answer->mine;
        if (hidden)
            person->initAnonymousimData();
        else
            person->initData(answer->user);
        peopleScrollView->addSubview(person);
        auto level = std::make_shared<UILabel>(CGRectMake(x, 35, 35, 12));
        level->setFont(UIFont::systemFontOfSize(9));
        level->setTextAlignment(NSTextAlignment::Center);
        level->setTextColor(colorFromHexString("#bec2c7"));
        if (!hidden && answer->user && answer->user->level && !answer->user->level->empty())
            level->setText("LV" + *answer->user->level);
        peopleScrollView->addSubview(level);
        x += kAvatarStep;
    }
    peopleScrollView->setContentSize({x, 48});
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, kHeight));
}

void YVMutipleHeadAnswerView::tapped() {
    auto d = delegate_.lock();
    if (auto target = dynamic_cast<YVMutipleHeadAnswerViewDelegate*>(d.get())) target->headAnswerViewClick();
}
