#pragma once
// The answerer's head both answer cells (YVCoupleQuestionAnswerTableViewCell and
// YVMutipleQuestionDetailAnswerTableViewCell) show above the answer: a separator line, the avatar
// with a button over it, the name with a button over it and the level badge. The cells inherit
// it, build it in their constructors and fill it in initData; the avatar itself, the level rule
// and the anonymous mark stay theirs. Main thread only.
#include <memory>

#include "platform/graphics/Geometry.h"

class UIButton;
class UIImageView;
class UILabel;
class UIView;
class YVAutoResizeLabel;
class YVQuestionDetailAnswer;

class YVAnswerCellHeader {
public:
    std::shared_ptr<UIImageView> singleSeperateLine;
    std::shared_ptr<UIButton> avatarBtn;
    std::shared_ptr<YVAutoResizeLabel> userName;
    std::shared_ptr<UIButton> nameBtn;
    std::shared_ptr<UIImageView> levelBG;
    std::shared_ptr<UILabel> levelLabel;

protected:
    // Adds to `content`, in this order: the separator (15, 0, separatorWidth, 1, "#e5e5e5"), the
    // avatar, a button over the avatar, the name (57, 14, 150, 18) and its button, the level
    // badge (212, levelY, 30, 14, kYVLevelGreen) and its label (system font 10, white, centred).
    void buildAnswerHeader(UIView& content, const std::shared_ptr<UIView>& avatar, double separatorWidth,
                           double levelY);
    // Thins the separator to half a point and shows the name: "匿名用户" in grey for someone else's
    // anonymous answer, else the nickname without blanks, grey on the viewer's own answer and blue
    // otherwise; the name moves to `top` and its button covers it. Answers the name's frame.
    CGRect fillAnswerHeader(const YVQuestionDetailAnswer& answer, bool hiddenPerson, bool own, double top);
};
