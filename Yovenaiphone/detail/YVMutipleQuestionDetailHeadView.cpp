/*
 * Builds the head block by block: a block is filled with the question first, then the height it
 * has given itself is read to place the next one. The sums of those heights size this view and the
 * white card at the end. initData adds subviews and removes none, so one instance takes one call;
 * the controller makes a new head view for each layout.
 */
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "Yovenaiphone/detail/YVMutipleHeadSupplementView.h"
#include "Yovenaiphone/detail/YVMutipleHeadTitleView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIImageView.h"

void YVMutipleQuestionDetailHeadView::initData(const std::shared_ptr<YVQuestionDetail>& question) {
    if (!question) return;
    headTitleView = YVMutipleHeadTitleView::loadFromInterfaceFile();
    addSubview(headTitleView);
    headTitleView->initData(question);
    const double T = headTitleView->frame().size.height;

    double S = 0;
    if (question->hasSupplement()) {
        headSupplementView = std::make_shared<YVMutipleHeadSupplementView>(CGRectMake(0, T, 320, 0));
        insertSubviewBelowSubview(headSupplementView, headTitleView.get());
        headSupplementView->initData(question);
        S = headSupplementView->frame().size.height;
    }

    double strip = 0;
    if (!forCouple && !question->answer.empty()) {
        answerPeopleView = YVMutipleHeadAnswerView::loadFromInterfaceFile();
        answerPeopleView->setDelegate(self<YVMutipleQuestionDetailHeadView>());
        answerPeopleView->initAnswerPeopleWithData(question->answer);
        const double A = answerPeopleView->frame().size.height;
        mutipleHeadBackView = std::make_shared<UIView>(CGRectMake(0, T + S + 5, 320, A + 5));
        mutipleHeadBackView->setBackgroundColor(UIColor::clearColor());
        // The strip keeps its own x and width and only moves to y 5 in the holder. With T 100, S
        // 40 and A 60 the holder starts at 145, the strip runs from 150 to 210, and 210 is also
        // the height set below.
        CGRect s = answerPeopleView->frame();
        answerPeopleView->setFrame(CGRectMake(s.origin.x, 5, s.size.width, s.size.height));
        mutipleHeadBackView->addSubview(answerPeopleView);
        addSubview(mutipleHeadBackView);
        strip = A + 5;
    }

    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, T + S + strip + 5));

    topHeadBackgroundView = std::make_shared<UIView>(CGRectMake(5, 5, 310, T + S - 5));
    topHeadBackgroundView->setBackgroundColor(colorWithRGBHex(0xffffff));
    // Index 0 puts the card behind the blocks added above, which would otherwise be hidden by its
    // white.
    insertSubviewAtIndex(topHeadBackgroundView, 0);
    topHeadBackgroundView->layer()->setCornerRadius(5);
    topHeadBackgroundView->setClipsToBounds(true);
    auto mark = std::make_shared<UIImageView>(UIImage::imageNamed("problemDetails_qMart.png"));
    CGSize m = mark->frame().size;
    mark->setCenter({310 - m.width / 2, m.height / 2});
    topHeadBackgroundView->addSubview(mark);
}

void YVMutipleQuestionDetailHeadView::setHeadBackGroundViewTopCornerRadiusOnly() {
    if (!topHeadBackgroundView) return;
    // The uniform radius has to go first: the card clips to its bounds, so it would still round
    // the bottom corners.
    topHeadBackgroundView->layer()->setCornerRadius(0);
    yv::maskCorners(*topHeadBackgroundView, UIRectCornerTopLeft | UIRectCornerTopRight, 5);
}

void YVMutipleQuestionDetailHeadView::headAnswerViewClick() {
    NSNotificationCenter::defaultCenter().postNotificationName(kHeadAnswersViewClickNotification);
}
