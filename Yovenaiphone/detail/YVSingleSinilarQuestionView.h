#pragma once
// One related-question row of the detail screens. Made from its interface file
// (loadFromInterfaceFile: 310 wide); initViewWithQuestion lays it out from top to bottom: the
// title (cut to 46 units: a longer one keeps 45 and "…") at width 286 in system font 16, then one
// line with the agreement caption and count (hidden when 0, the answer count "回答 %d" then
// takes their place), and a separator; the row's height follows. A tap posts
// "gotoQuestionDetailFromSimilar" with the question id. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVRelatedQuestionObject;

class YVSingleSinilarQuestionView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVSingleSinilarQuestionView";
    static constexpr const char* kGotoQuestionDetailFromSimilarNotification = "gotoQuestionDetailFromSimilar";
    static constexpr size_t kTitleUnits = 46;

    static std::shared_ptr<YVSingleSinilarQuestionView> loadFromInterfaceFile();
    explicit YVSingleSinilarQuestionView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<YVAutoResizeLabel> questionTitleLabel;
    std::shared_ptr<UIImageView> agreeImg;
    std::shared_ptr<UILabel> agreeTitleLabel;
    std::shared_ptr<UILabel> agreeLabel;
    std::shared_ptr<UILabel> extraLabel;
    std::shared_ptr<UIImageView> splittedLine;
    std::string questionID;
    int32_t agreeCount = 0;
    int32_t answerCount = 0;
    float tempHeight = 0;

    void initViewWithQuestion(const std::shared_ptr<YVRelatedQuestionObject>& question);

private:
    void dealWithTap();
};
