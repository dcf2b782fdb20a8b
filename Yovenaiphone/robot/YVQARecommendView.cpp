#include "Yovenaiphone/robot/YVQARecommendView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

YVQARecommendView::YVQARecommendView(const CGRect& frame, bool footer)
    : YVQACardView(frame), containFooterView(footer) {}

void YVQARecommendView::updateWithQuestionArray(const std::vector<std::shared_ptr<YVQANewQuestion>>& list,
                                                int64_t total) {
    questions = list;
    count = total;
    std::vector<std::string> lines;
    for (auto& q : list) lines.push_back((q->goodAnswer ? "[好答案] " : "") + q->title.value_or(""));
    showLines("相似问题", lines, true, "更多相似问题");
    if (!containFooterView) return;
    CGRect f = frame();
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(60, f.size.height, f.size.width - 120, kFooterHeight - 8));
    button->setTitle("向悠维社区求助", UIControlStateNormal);
    button->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    button->addTarget(self<YVQARecommendView>(), &YVQARecommendView::footerTapped, UIControlEventTouchUpInside);
    addSubview(button);
    f.size.height += kFooterHeight;
    setFrame(f);
}

void YVQARecommendView::rowClicked(size_t index) {
    if (auto d = delegate(); d && index < questions.size()) d->cellClick(questions[index]);
}

void YVQARecommendView::seeMoreClicked() {
    if (auto d = delegate()) d->recommendSeeMore();
}

void YVQARecommendView::footerTapped() {
    if (auto d = delegate()) d->ask(nullptr);
}
