// The composer's bottom bar: its toggle row for each kind of user, tabs and panels, the picture
// panel's slots, the reward panel, the restore of a rejected post, and the place.
#include <gtest/gtest.h>

#include <filesystem>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/clients/LocationServices.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIViewController.h"
#include "tests/Yovenaiphone/publish/PublishTestSupport.h"
#include "tests/support/Settle.h"

using namespace publishtest;
using Status = yv::PrivacyPermission::Status;

namespace {
// Counts the calls, so a test can tell one notice per tap from none or several.
class BarDelegate : public YVNewPublishBottomViewDelegate {
public:
    void onBarClicked() override { ++barClicks; }
    void gotoScoreRulesController() override { ++rulesOpened; }
    int barClicks = 0, rulesOpened = 0;
};

class BottomBar : public PublishTest {
protected:
    // Lists the tag of each selected button with a space after it, so a single choice reads "50 "
    // and two buttons lit at once would show up as "20 50 ".
    static std::string selectedRewards(YVNewPublishBottomView& bar) {
        std::string out;
        for (auto& b : {bar.score5Button, bar.score10Button, bar.score20Button, bar.score50Button, bar.score100Button})
            if (b->isSelected()) out += std::to_string(b->tag()) + " ";
        return out;
    }
    // Same format as selectedRewards, in rising order of the amounts, so a score of 19 reads "5 10
    // ".
    static std::string enabledRewards(YVNewPublishBottomView& bar) {
        std::string out;
        for (auto& b : {bar.score5Button, bar.score10Button, bar.score20Button, bar.score50Button, bar.score100Button})
            if (b->isEnabled()) out += std::to_string(b->tag()) + " ";
        return out;
    }
    // "shown hidden ..." for the five slots, then the add button's x or "hidden".
    static std::string pictureRow(YVNewPublishBottomView& bar) {
        // Packs the row into one string so that one comparison covers slots, add button and count.
        // Two pictures give "PP--- add@134 count:'2'"; the x position is cut to a whole number.
        std::string out;
        for (auto& slot : bar.deleteImageButtons) out += slot->isHidden() ? "-" : "P";
        out += bar.addImageButton->isHidden() ? " add:hidden"
                                              : " add@" + std::to_string(int(bar.addImageButton->frame().origin.x));
        return out + " count:'" + bar.imageCountLabel->text() + "'";
    }
};
}  // namespace

TEST_F(BottomBar, ToggleRowFollowsTheKindOfUser) {
    // The reminder button is expected for a signed-out user and for a QQ user who has not turned
    // the reminder on. The other kinds of user get a shorter row.
    struct Case {
        const char* name;
        int64_t loginType;
        bool signedIn, qqremind;
        bool reminderButton;
    } cases[] = {
        {"signed out", YVLoginManager::kLoginTypeNone, false, false, true},
        {"QQ, reminder off", YVLoginManager::kLoginTypeQQ, true, false, true},
        {"QQ, reminder already on", YVLoginManager::kLoginTypeQQ, true, true, false},
        {"WeChat", YVLoginManager::kLoginTypeWeChat, true, false, false},
        {"account", YVLoginManager::kLoginTypeAccount, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without a user, and the sign-in comes before the bar is built, because
        // the user present at that point decides which buttons the bar creates.
        YVLoginManager::sharedLoginManager()->resetForTesting();
        if (c.signedIn) signInLocally(c.loginType, 30, c.qqremind);
        auto bar = addBar();
        bar->setUpLoCation();
        // Stops the test on a mismatch, since the checks below dereference the button whenever the
        // case expects one.
        ASSERT_EQ(static_cast<bool>(bar->qqNotificationBtn), c.reminderButton);
        const double anonymousX = bar->anonymousButton->center().x;
        if (c.reminderButton) {
            // The row is laid out from the right. The reminder's right edge is fixed at 310, and
            // each further button has its centre 46 points left of the one before it.
            EXPECT_DOUBLE_EQ(bar->qqNotificationBtn->frame().origin.x + bar->qqNotificationBtn->frame().size.width,
                             310);
            EXPECT_DOUBLE_EQ(bar->qqNotificationBtn->center().y, 16);
            EXPECT_DOUBLE_EQ(anonymousX, bar->qqNotificationBtn->center().x - 46);
        } else {
            // Without the reminder the anonymous button takes the right end at 290, which puts the
            // place button at 290 - 46 = 244.
            EXPECT_DOUBLE_EQ(anonymousX, 290);
        }
        EXPECT_DOUBLE_EQ(bar->anonymousButton->center().y, 16);
        ASSERT_TRUE(bar->newLocationBtn);
        EXPECT_DOUBLE_EQ(bar->newLocationBtn->center().x, anonymousX - 46);
        // A signed-out user has no score to show, so the number is hidden and the fixed label
        // turns into a prompt to choose a reward.
        EXPECT_EQ(bar->scoreLabel->isHidden(), !c.signedIn);
        if (!c.signedIn) {
            EXPECT_EQ(bar->scoreFixLabel->text(), "选择你的悬赏积分");
        }
        bar->removeFromSuperview();
    }
}

TEST_F(BottomBar, SigningInWithWeChatHidesTheReminderAndMovesTheRow) {
    auto bar = addBar();
    bar->setUpLoCation();
    ASSERT_TRUE(bar->qqNotificationBtn);
    signInLocally(YVLoginManager::kLoginTypeWeChat, 10);
    // The bar was built for a signed-out user, so it has the reminder button. This notification
    // tells the existing bar to adapt its row to the new user.
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    EXPECT_TRUE(bar->qqNotificationBtn->isHidden());
    EXPECT_DOUBLE_EQ(bar->anonymousButton->center().x, 290);
    EXPECT_DOUBLE_EQ(bar->newLocationBtn->center().x, 244);
    // The comment style keeps only the voice tab, with no anonymous box and no reminder.
    bar->initPublishCommentStyle();
    // In this style the pointer itself is empty, while after the login above the button still
    // existed and was only hidden.
    EXPECT_FALSE(bar->qqNotificationBtn);
    EXPECT_TRUE(bar->anonymousButton->isHidden());
    EXPECT_TRUE(bar->imageBarButton->isHidden());
    EXPECT_TRUE(bar->rewardBarButton->isHidden());
    EXPECT_FALSE(bar->voiceBarButton->isHidden());
}

TEST_F(BottomBar, TabsShowOnePanelAndTellTheComposerFirst) {
    auto bar = addBar();
    auto delegate = std::make_shared<BarDelegate>();
    bar->setDelegate(delegate);
    struct Case {
        // Each case names a member of the bar; the loop binds it to the actual bar, so one set of
        // checks serves the three tabs. The image tab comes last because the checks after the loop
        // rely on its panel being open.
        std::shared_ptr<UIButton> YVNewPublishBottomView::*tab;
        bool image, voice, reward;
    } cases[] = {
        {&YVNewPublishBottomView::voiceBarButton, false, true, false},
        {&YVNewPublishBottomView::rewardBarButton, false, false, true},
        {&YVNewPublishBottomView::imageBarButton, true, false, false},
    };
    int clicks = 0;
    for (const auto& c : cases) {
        auto& tab = (*bar).*c.tab;
        // A simulated touch goes through the button instead of calling its handler, so the link
        // between the two is tested as well.
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*tab));
        // The expected count rises by one with each tap, so a missing notice and a doubled one
        // both fail.
        EXPECT_EQ(delegate->barClicks, ++clicks);
        EXPECT_TRUE(tab->isSelected());
        EXPECT_EQ(bar->addImageView->isHidden(), !c.image);
        EXPECT_EQ(bar->addVoiceView->isHidden(), !c.voice);
        EXPECT_EQ(bar->addRewardView->isHidden(), !c.reward);
        EXPECT_EQ(bar->arrow1->isHidden(), !c.image);
        EXPECT_EQ(bar->arrow3->isHidden(), !c.reward);
    }
    // The keyboard deselects the tabs but leaves the panel.
    bar->clearBarChoose();
    // Selection and arrow belong to the tab, visibility to the panel. Clearing the choice resets
    // the first two and must leave the image panel from the last round open.
    EXPECT_FALSE(bar->imageBarButton->isSelected());
    EXPECT_TRUE(bar->arrow1->isHidden());
    EXPECT_FALSE(bar->addImageView->isHidden());
}

TEST_F(BottomBar, PicturePanelFillsSlotsAndMovesTheAddButton) {
    auto bar = addBar();
    // The slots are 61 points apart, starting at 12. The add button stands where the next picture
    // would go: with two pictures that is 12 + 2 * 61 = 134, and with five there is no slot left,
    // so it is hidden.
    const double slotX[] = {12, 73, 134, 195, 256};
    struct Case {
        size_t pictures;
        std::string row;
    } cases[] = {
        {0, "----- add@12 count:''"},      {2, "PP--- add@134 count:'2'"}, {4, "PPPP- add@256 count:'4'"},
        {5, "PPPPP add:hidden count:'5'"}, {1, "P---- add@73 count:'1'"},  // after deletions in the gallery
    };
    for (const auto& c : cases) {
        // One bar is used for the whole loop, so the step from five pictures down to one proves
        // that slots filled earlier are emptied again and the add button comes back.
        bar->selectedImages->clear();
        for (size_t i = 0; i < c.pictures; ++i) bar->selectedImages->push_back(picture(40 + 10 * i, 30));
        // The test edits the list directly, so it has to ask the bar to redraw its slots.
        bar->updateImagesWithType(1);
        EXPECT_EQ(pictureRow(*bar), c.row) << c.pictures;
    }
    EXPECT_DOUBLE_EQ(bar->deleteImageButtons[4]->frame().origin.x, slotX[4]);
    // With four chosen the album picker allows one more.
    bar->selectedImages->resize(4, picture(10, 10));
    bar->updateImagesWithType(1);
    bar->showLibrary();
    ASSERT_TRUE(bar->albumController);
    EXPECT_EQ(bar->albumController->maxPickNumber, 1);
    EXPECT_TRUE(composer->presentedViewController());
    // Album results go in in order, never beyond five.
    std::vector<UIImagePickerMediaInfo> info(3);
    // The widths 100, 101 and 102 identify the pictures. Three results arrive for one free slot,
    // so the handler has to enforce the limit itself; the last picture having width 100 shows that
    // the first result was taken.
    for (int i = 0; i < 3; ++i) info[i].set(UIImagePickerControllerOriginalImage, picture(100 + i, 50));
    bar->pkaImagePickerControllerDidFinishPickingMediaWithInfo(nullptr, info);
    EXPECT_EQ(bar->selectedImages->size(), 5u);
    EXPECT_EQ(bar->selectedImages->back()->size().width, 100);
    // A camera picture is drawn upright, at most 660 pixels on its longer side, and only while
    // there is room.
    bar->selectedImages->resize(4);
    // Dropping the fifth picture has made room for one shot. Its longer side shrinks from 1200 to
    // 660, a factor of 0.55, which takes the other side from 800 to 440.
    UIImagePickerMediaInfo shot;
    shot.set(UIImagePickerControllerOriginalImage, picture(1200, 800));
    bar->imagePickerControllerDidFinishPickingMediaWithInfo(nullptr, shot);
    ASSERT_EQ(bar->selectedImages->size(), 5u);
    EXPECT_EQ(bar->selectedImages->back()->size(), CGSizeMake(660, 440));
    // The list is full again, so the same shot is ignored and does not replace an earlier picture.
    bar->imagePickerControllerDidFinishPickingMediaWithInfo(nullptr, shot);
    EXPECT_EQ(bar->selectedImages->size(), 5u);
    // A thumbnail opens the gallery on the bar's own list.
    yv::RunLoop::main().fastForwardBy(1);
    // Index 2 is the third of the five pictures. The gallery is pushed on top of the composer,
    // which makes two screens.
    bar->onDeleteImageButtonClicked(bar->deleteImageButtons[2].get());
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(BottomBar, RewardPanelFollowsTheScore) {
    // A reward equal to the score is allowed, as 50 and 100 show. The note and the link to the
    // rules appear only when even the smallest reward, 5, is out of reach, as with a score of 4.
    struct Case {
        int64_t score;
        std::string enabled;
        bool note;
    } cases[] = {{19, "5 10 ", false}, {4, "", true}, {100, "5 10 20 50 100 ", false}, {50, "5 10 20 50 ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        signInLocally(YVLoginManager::kLoginTypeWeChat, c.score);
        // A new bar for each score keeps the button states of one round out of the next.
        auto bar = addBar();
        bar->updateScoreButtonsStatus();
        EXPECT_EQ(enabledRewards(*bar), c.enabled);
        EXPECT_EQ(bar->scoreLabel->text(), std::to_string(c.score));
        EXPECT_EQ(bar->scoreFixLabel->text(), "可悬赏的积分：");
        EXPECT_EQ(bar->scoreNotEnoughInfo->isHidden(), !c.note);
        EXPECT_EQ(bar->btnGotoScoreRules->isHidden(), !c.note);
        bar->celarProvider();
        bar->removeFromSuperview();
    }
}

TEST_F(BottomBar, RewardChoiceAndClear) {
    // A score of 200 covers each of the five rewards, so affordability plays no part in this test.
    signInLocally(YVLoginManager::kLoginTypeWeChat, 200);
    auto bar = addBar();
    bar->updateScoreButtonsStatus();
    bar->onScoreButtonClicked(bar->score20Button.get());
    // Choosing 50 replaces 20. The button, the stored offer and the count on the tab have to
    // change together.
    bar->onScoreButtonClicked(bar->score50Button.get());
    EXPECT_EQ(selectedRewards(*bar), "50 ");
    EXPECT_EQ(bar->offerScore, "50");
    EXPECT_EQ(bar->rewardCountLabel->text(), "50");
    bar->onScoreButtonClicked(bar->score50Button.get());  // again: stays chosen
    EXPECT_EQ(selectedRewards(*bar), "50 ");
    bar->onClearOfferButtonClicked(nullptr);
    EXPECT_EQ(selectedRewards(*bar), "");
    // No reward is an empty optional, not "0", and the label goes blank with it.
    EXPECT_FALSE(bar->offerScore);
    EXPECT_EQ(bar->rewardCountLabel->text(), "");
    bar->autoScoreButtonClickWithScore(7);  // not one of the five
    // The score would cover 7, so the refusal comes from there being no button with that amount.
    EXPECT_FALSE(bar->offerScore);
}

TEST_F(BottomBar, RestoreTakesOnlyPicturesOfThePictureHostsAndAtMostFive) {
    // The test server's port is part of the host entry, because the addresses used below carry the
    // port too.
    yv::AppConfig::shared().pictureHosts = {"127.0.0.1:" + std::to_string(port)};
    const std::string host = "http://127.0.0.1:" + std::to_string(port);
    // A bare name becomes a full address whose folder is the name's first seven characters:
    // yvavatr_01.png goes under yvavatr. A complete address passes only on a listed host and in
    // the matching folder. A foreign host, another scheme, a path with "..", a name too short for
    // the folder and a name with a space give no address.
    struct Case {
        std::string entry;
        std::optional<std::string> address;
    } cases[] = {
        {"yvavatr_01.png", host + "/p/yvavatr/yvavatr_01.png"},
        {host + "/p/yvavatr/yvavatr_02.png", host + "/p/yvavatr/yvavatr_02.png"},
        {"http://elsewhere.example/p/yvavatr/yvavatr_02.png", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {host + "/p/yvavatr/../../etc/passwd", std::nullopt},
        {host + "/p/abcdefg/yvavatr_02.png", std::nullopt},
        {"short", std::nullopt},
        {"yv avatar.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YVNewPublishBottomView::restoreAddressOfPicture(c.entry), c.address) << c.entry;

    signInLocally(YVLoginManager::kLoginTypeWeChat, 100);
    auto bar = addBar();
    YVUserQuestionObject question;
    question.score = "20";
    question.anonymous = true;
    // Of the four entries the second is on another host and the third cannot be loaded, so two
    // pictures should arrive. They fill the first two slots without leaving gaps for the others.
    question.image = {"yvavatr_01.png", "http://elsewhere.example/p/yvavatr/yvavatr_02.png", "yvavatr_missing.png",
                      "yvavatr_02.png"};
    bar->recoverAskExtraInformationWith(question);
    // Reward and anonymity are restored at once, while the pictures arrive later and have to be
    // waited for.
    EXPECT_EQ(bar->offerScore, "20");
    EXPECT_EQ(selectedRewards(*bar), "20 ");
    EXPECT_TRUE(bar->anonymousButton->isSelected());
    EXPECT_EQ(toast(), "");
    ASSERT_TRUE(testenv::settle(0, [&] { return bar->selectedImages->size() == 2; }));
    // Reaching two pictures is not enough proof. The remaining background work and its follow-up
    // on the main loop are run to the end, so that a wrongly accepted third picture would show in
    // the row.
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(pictureRow(*bar), "PP--- add@134 count:'2'");

    // Seven ids: five pictures at most.
    auto other = addBar();
    // The same name seven times also shows that repeated pictures are kept and not merged, since
    // five are expected.
    question.image.assign(7, "yvavatr_03.png");
    other->recoverAskExtraInformationWith(question);
    yv::waitForBackgroundWork();
    ASSERT_TRUE(testenv::settle(0, [&] { return other->selectedImages->size() == 5; }));
    yv::RunLoop::main().runUntilIdle();
    // Checked again after the loop is idle, so that a sixth picture arriving late would be
    // noticed.
    EXPECT_EQ(other->selectedImages->size(), 5u);
}

// ---- the place ----

namespace {
class BarPlace : public BottomBar {
protected:
    // The base set-up runs first, then the device gets a known position for the tests to compare
    // with. Permission is left to each test.
    void SetUp() override {
        BottomBar::SetUp();
        yv::LocationServices::shared().moveTo(39.9042, 116.4074);
    }
};
}  // namespace

TEST_F(BarPlace, PermissionDecidesTheButtonAndTheRequest) {
    // buttonOff stands for the selected state, because the place button is selected when the place
    // is off. enabled is what the bar concludes from the permission, and named says whether a
    // place is available for the post. The last case shows that switched-off location services
    // outweigh a granted permission.
    struct Case {
        const char* name;
        bool servicesOn;
        Status status;
        bool buttonOff, enabled, named;
    } cases[] = {
        {"authorized", true, Status::Authorized, false, true, true},
        {"not determined", true, Status::NotDetermined, false, true, true},
        // Counted as allowed (the button shows the place on), though the device gives no fix.
        {"restricted", true, Status::Restricted, false, true, false},
        {"denied", true, Status::Denied, true, false, false},
        {"services off", false, Status::Authorized, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& services = yv::LocationServices::shared();
        // Services and permission are set before the bar exists, so the bar meets them from its
        // first look.
        services.servicesEnabled = c.servicesOn;
        services.permission.setStatus(c.status);
        auto bar = addBar();
        bar->dealWithShowLocationBtnAfterSetting();
        bar->setUpLoCation();
        // Where no name is expected the condition holds at once and there is no wait. The step of
        // the loop that follows gives an unwanted position the chance to turn up before the
        // checks.
        ASSERT_TRUE(testenv::settle(20, [&] { return !c.named || bar->lastLocationName.has_value(); }));
        yv::RunLoop::main().fastForwardBy(1);
        EXPECT_EQ(bar->newLocationBtn->isSelected(), c.buttonOff);
        EXPECT_EQ(bar->locationEnabled, c.enabled);
        EXPECT_EQ(bar->placeForPost() != nullptr, c.named);
        if (!c.enabled) {
            // When the place is not allowed the bar must not even hold coordinates, let alone
            // offer them for the post.
            EXPECT_FALSE(bar->lastLocation);
        }
        bar->celarProvider();
        bar->removeFromSuperview();
    }
}

TEST_F(BarPlace, TurningThePlaceOffSendsNothingAndStaysOffWhenTheAppComesBack) {
    yv::LocationServices::shared().permission.setStatus(Status::Authorized);
    auto bar = addBar();
    bar->setUpLoCation();
    // Waits for the name and not just the coordinates, as the name is compared below.
    ASSERT_TRUE(testenv::settle(20, [&] { return bar->lastLocationName.has_value(); }));
    auto place = bar->placeForPost();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->latitude, "39.9042");
    EXPECT_EQ(place->name, "北京市东城区天安门");
    EXPECT_EQ(place->name, bar->lastLocationName);

    // Turning the place off withholds it from the post at once and shows no toast, while turning
    // it on again announces itself.
    bar->locationButtonClicked(bar->newLocationBtn.get());  // off
    EXPECT_TRUE(bar->newLocationBtn->isSelected());
    EXPECT_FALSE(bar->locationInfoShow);
    EXPECT_FALSE(bar->placeForPost());
    EXPECT_EQ(toast(), "");
    // Back from the background: the button still shows the user's choice.
    NSNotificationCenter::defaultCenter().postNotificationName(YVNewPublishBottomView::kShowLocationNotification);
    // Permission is still granted at this point, so a bar that only looked at the permission would
    // switch the place back on here.
    EXPECT_TRUE(bar->newLocationBtn->isSelected());
    EXPECT_FALSE(bar->placeForPost());

    bar->locationButtonClicked(bar->newLocationBtn.get());  // on again
    EXPECT_FALSE(bar->newLocationBtn->isSelected());
    EXPECT_EQ(toast(), "定位开启");
    // The place is available again without waiting for a new position.
    EXPECT_TRUE(bar->placeForPost());

    // Denied later: a tap explains where to allow it.
    yv::LocationServices::shared().permission.setStatus(Status::Denied);
    // The same notification makes the bar look at the permission again, so a later refusal takes
    // the place away although the user had it switched on.
    NSNotificationCenter::defaultCenter().postNotificationName(YVNewPublishBottomView::kShowLocationNotification);
    EXPECT_FALSE(bar->placeForPost());
    // A tap cannot turn the place on without permission. It brings up the explanation and leaves
    // the button selected, meaning off.
    bar->locationButtonClicked(bar->newLocationBtn.get());
    EXPECT_EQ(takeAlertMessage(), YVNewPublishBottomView::kLocationDeniedMessage);
    EXPECT_TRUE(bar->newLocationBtn->isSelected());
}

TEST_F(BarPlace, AFailedNameRequestLeavesTheComposersLoadingToastAlone) {
    yv::LocationServices::shared().permission.setStatus(Status::Authorized);
    yv::AppConfig::shared().apiServer = "http://127.0.0.1:1";  // nothing answers
    // Has to follow the change of server, so that the request addresses are built from the new
    // value.
    YVServerURL::resetToProduction();
    auto bar = addBar();
    // The loading toast is up before locating starts, as when the user submits while the name
    // request is still running.
    TMMessageCenter::defaultCenter()->sendMessageWithLoading("提交中");
    bar->setUpLoCation();
    // Coordinates present and geoProvider gone together mean that the name request has ended.
    // Waiting for the coordinates alone could run the checks before the failure happened.
    ASSERT_TRUE(testenv::settle(20, [&] { return bar->lastLocation.has_value() && !bar->geoProvider; }));
    EXPECT_FALSE(bar->lastLocationName);
    EXPECT_EQ(toast(), "提交中");
    // Coordinates without a name are still a place.
    auto place = bar->placeForPost();
    ASSERT_TRUE(place);
    // The missing name stays unset instead of becoming an empty text, so code that uses a place
    // has to allow for it.
    EXPECT_FALSE(place->name);
    // Takes the toast down by hand, since nothing else in this test ends the loading state.
    TMMessageCenter::defaultCenter()->dissmissLoading();
}

TEST_F(BarPlace, TheAnswerComposersBarNeverLocates) {
    // Permission is granted, so only the answer style can be the reason that nothing is located.
    yv::LocationServices::shared().permission.setStatus(Status::Authorized);
    auto bar = addBar();
    bar->initPublishAnswerStyle();
    bar->doTransformStyle();
    bar->setUpLoCation();
    // Lets time pass before the checks, so that a delayed start of locating would be caught too.
    yv::RunLoop::main().fastForwardBy(2);
    EXPECT_FALSE(bar->newLocationBtn);
    EXPECT_FALSE(bar->locationManager);
    EXPECT_FALSE(bar->lastLocation);
    EXPECT_TRUE(bar->rewardBarButton->isHidden());
}

namespace {
// "button@page" of every click in the usage log, in order.
std::vector<std::string> clicks() {
    // A log that does not exist yet reads as empty text and yields an empty list.
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    std::vector<std::string> out;
    for (size_t pos = log.find("clickButton:"); pos != std::string::npos; pos = log.find("clickButton:", pos + 1)) {
        // "clickButton:" has 12 characters and "fromA:" has 6, so the offsets point at the values,
        // each of which runs up to the next semicolon. The page is searched for from the end of
        // the button name, which pairs the two correctly only as long as each click record has its
        // fromA after the button.
        const size_t b = pos + 12, e = log.find(';', b);
        const size_t f = log.find("fromA:", e) + 6, fe = log.find(';', f);
        out.push_back(log.substr(b, e - b) + "@" + log.substr(f, fe - f));
    }
    return out;
}
}  // namespace

TEST_F(BottomBar, UsageEventsNameTheButtonAndTheComposer) {
    using V = std::vector<std::string>;
    // style turns the bar into the composer under test and act performs the taps. The lambdas
    // capture nothing, so they fit into plain function pointers.
    struct Case {
        const char* name;
        int64_t loginType;
        bool qqremind;
        void (*style)(YVNewPublishBottomView&);
        void (*act)(YVNewPublishBottomView&);
        V events;
    } cases[] = {
        {"a question: tabs, anonymous on and off, a reward, the place", YVLoginManager::kLoginTypeWeChat, false,
         [](YVNewPublishBottomView&) {},
         [](YVNewPublishBottomView& b) {
             b.addVoiceBtnClick(nullptr);
             // The same handler is called twice: the first call switches anonymity on, the second
             // off, and each has its own event name.
             b.onAnonymousBoxClicked(nullptr);
             b.onAnonymousBoxClicked(nullptr);
             b.onScoreButtonClicked(b.score10Button.get());
             b.onClearOfferButtonClicked(nullptr);
             // With permission denied this tap is still logged as closing the place, and it also
             // raises an alert, which is cleared at the end of the round.
             b.locationButtonClicked(nullptr);
         },
         V{"chooseVoiceTabBtn@PublishQuestionViewController", "anonymousBtn@PublishQuestionViewController",
           "unAnonymousBtn@PublishQuestionViewController", "reward10Btn@PublishQuestionViewController",
           "cancelRewardBtn@PublishQuestionViewController", "closePositionBtn@PublishQuestionViewController"}},
        {"an answer by a QQ user whose reminder is on: only the close event at posting", YVLoginManager::kLoginTypeQQ,
         true, [](YVNewPublishBottomView& b) { b.initPublishAnswerStyle(); },
         [](YVNewPublishBottomView& b) {
             b.addImageBtnClick(nullptr);
             // Posting logs the close event for a QQ user in the answer case with the reminder on
             // and in the comment case with it off. The comment composer differs in its page name,
             // which ends in "_comment".
             b.startCommitMethod();
         },
         V{"chooseImgTabBtn@DetailQuestionAnswerViewController",
           "qqNotificationClose@DetailQuestionAnswerViewController"}},
        {"a comment by a QQ user who declined the reminder", YVLoginManager::kLoginTypeQQ, false,
         [](YVNewPublishBottomView& b) { b.initPublishCommentStyle(); },
         [](YVNewPublishBottomView& b) { b.startCommitMethod(); },
         V{"qqNotificationClose@DetailQuestionAnswerViewController_comment"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old log goes away and the manager is reset, so the list read below holds only the
        // clicks of this round.
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        YVStatisticsManager::resetForTesting();
        signInLocally(c.loginType, 50, c.qqremind);
        // Denying the permission keeps locating out of the rounds, so no request for a place runs
        // alongside the logged clicks.
        yv::LocationServices::shared().permission.setStatus(Status::Denied);
        auto bar = addBar();
        c.style(*bar);
        bar->setUpLoCation();
        c.act(*bar);
        // The whole list is compared, so an extra event, a missing one or a changed order fails.
        EXPECT_EQ(clicks(), c.events);
        // Lets pending work run out, then removes toasts and the alert, so that nothing left on
        // screen reaches the next round.
        yv::RunLoop::main().fastForwardBy(5);
        TMMessageCenter::defaultCenter()->cancelAllMessage();
        takeAlertMessage();
        bar->celarProvider();
        bar->removeFromSuperview();
    }
}
