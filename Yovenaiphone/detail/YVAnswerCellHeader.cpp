/*
 * Sets up the strip above an answer in two steps: buildAnswerHeader creates the views and adds
 * them to the cell's content, and fillAnswerHeader changes those same views for one answer. The
 * build has to come first, because filling uses the separator, the name and its button without a
 * null check. Filling does not touch the level badge, so its text and visibility are up to the
 * inheriting cell.
 */
#include "Yovenaiphone/detail/YVAnswerCellHeader.h"

#include <algorithm>
#include <string>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVLevelBadge.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

void YVAnswerCellHeader::buildAnswerHeader(UIView& content, const std::shared_ptr<UIView>& avatar,
                                           double separatorWidth, double levelY) {
    singleSeperateLine = yv::makeImageView({.frame = CGRectMake(15, 0, separatorWidth, 1),
                                            .background = colorFromHexString("#e5e5e5"),
                                            .parent = &content});
    // Later subviews lie above earlier ones, so the avatar goes in before the button that copies
    // its frame and takes the taps.
    content.addSubview(avatar);
    avatarBtn = yv::makeButton({.frame = avatar->frame(), .parent = &content});
    avatarBtn->setAccessibilityLabel("头像");
    userName = std::make_shared<YVAutoResizeLabel>(CGRectMake(57, 14, 150, 18));
    content.addSubview(userName);
    // Has no frame yet; it gets one when fillAnswerHeader copies the name's frame to it.
    nameBtn = yv::makeButton({.parent = &content});
    levelBG = yv::makeImageView({.frame = CGRectMake(212, levelY, 30, 14),
                                 .background = colorFromHexString(kYVLevelGreen),
                                 .parent = &content});
    levelLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(10),
                                .color = UIColor::whiteColor(),
                                .frame = levelBG->frame(),
                                .alignment = NSTextAlignment::Center,
                                .parent = &content});
}

CGRect YVAnswerCellHeader::fillAnswerHeader(const YVQuestionDetailAnswer& answer, bool hiddenPerson, bool own,
                                            double top) {
    CGRect sep = singleSeperateLine->frame();
    singleSeperateLine->setFrame({sep.origin, {sep.size.width, 0.5}});
    // The hidden case wins over `own`: a viewer's own anonymous answer shows its nickname only if
    // the caller passes hiddenPerson as false.
    if (hiddenPerson) {
        userName->initDataWithNormalLabelWithContentWidth("匿名用户");
        userName->setTextColor(colorFromHexString("#98a4b4"));
    } else {
        std::string nickname = answer.user ? answer.user->nickname.value_or("") : std::string();
        // Removes the plain space character only, so "Li Lei" becomes "LiLei", while tabs or
        // full-width spaces stay.
        std::erase(nickname, ' ');
        userName->initDataWithNormalLabelWithContentWidth(nickname);
        userName->setTextColor(colorFromHexString(own ? "#98a4b4" : "#0c82da"));
    }
    // Read after the text is set, so that a width the label chose for this text also reaches the
    // button.
    CGRect name = userName->frame();
    name.origin.y = top;
    userName->setFrame(name);
    nameBtn->setFrame(name);
    return name;
}
