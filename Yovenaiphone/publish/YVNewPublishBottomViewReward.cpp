// The reward panel: the offered score and the buttons the user's score allows.
#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

void YVNewPublishBottomView::markOfferedScore() {
    // A button's tag is its score, compared as text: an offer of "20" selects the button tagged 20
    // and deselects the others, and no offer deselects them all.
    for (auto& b : scoreButtons()) b->setSelected(offerScore && std::to_string(b->tag()) == *offerScore);
}

void YVNewPublishBottomView::applyScore(int64_t score, bool signedIn) {
    if (signedIn) {
        // A button is usable when the score covers its tag: with a score of 30 the one tagged 20
        // is enabled and the one tagged 50 is not.
        for (auto& b : scoreButtons()) b->setEnabled(score >= b->tag());
        scoreFixLabel->setHidden(false);
        scoreFixLabel->setText("可悬赏的积分：");
        scoreLabel->setHidden(false);
    }
    scoreLabel->setText(std::to_string(signedIn ? score : 0));
}

void YVNewPublishBottomView::updateScoreButtonsStatus() {
    auto manager = YVUserInfoManager::share();
    // The delegate is taken away while the old request is stopped, so that stopping cannot call
    // back into the bar, and is set again before the new request starts.
    manager->setDelegate(nullptr);
    manager->stopRequestUserInfo();
    manager->setDelegate(self<YVNewPublishBottomView>());
    manager->getUserInfoCacheOrNot(true);
    // The score stored at login fills the panel at once; getUserInfoDone corrects it when the
    // fresh one arrives.
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    const int64_t score = user ? user->score : 0;
    applyScore(score, static_cast<bool>(user));
    markOfferedScore();
    // 5 is the smallest reward, so below it no offer is possible and the hint with its link to the
    // rules appears.
    if (user && score < 5) {
        scoreNotEnoughInfo->setHidden(false);
        btnGotoScoreRules->setHidden(false);
    }
}

// Updates the score and the enabled buttons but leaves an offer already made in place; the
// composer compares the offer with the user's score when it submits.
void YVNewPublishBottomView::getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) {
    if (!answer || !answer->user) return;
    applyScore(answer->user->score, true);
}

void YVNewPublishBottomView::onScoreButtonClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t tag = sender->tag();
    if (tag == 5 || tag == 10 || tag == 20 || tag == 50 || tag == 100) {
        offerScore = std::to_string(tag);
    } else {
        TMLogWarn("unexpected reward %lld", static_cast<long long>(tag));
        offerScore.reset();
    }
    // An unexpected tag has cleared the offer by now and is logged as "reward(null)Btn".
    YVStatisticsManager::buttonClickedAtPageExtra("reward" + offerScore.value_or("(null)") + "Btn",
                                                  fatherViewControllerName, std::nullopt);
    markOfferedScore();
    rewardCountLabel->setText(offerScore.value_or(""));
}

void YVNewPublishBottomView::onClearOfferButtonClicked(UIButton*) {
    YVStatisticsManager::buttonClickedAtPageExtra("cancelRewardBtn", fatherViewControllerName, std::nullopt);
    offerScore.reset();
    markOfferedScore();
    rewardCountLabel->setText("");
}

// Sets the offer as a tap would, but without the statistics. A score that is not one of the five
// rewards, 0 included, clears the offer.
void YVNewPublishBottomView::autoScoreButtonClickWithScore(int64_t score) {
    if (score == 5 || score == 10 || score == 20 || score == 50 || score == 100)
        offerScore = std::to_string(score);
    else
        offerScore.reset();
    markOfferedScore();
    rewardCountLabel->setText(offerScore.value_or(""));
}

void YVNewPublishBottomView::GotoScoreRulesController(UIButton*) {
    if (auto d = delegate()) d->gotoScoreRulesController();
}
