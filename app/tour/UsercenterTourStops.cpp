#include <algorithm>

#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/usercenter/YVCropImageViewController.h"
#include "Yovenaiphone/usercenter/YVMoreViewSwitchCell.h"
#include "Yovenaiphone/usercenter/YVSetupViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "Yovenaiphone/widgets/YVAvatarView.h"
#include "app/tour/CoverTourSteps.h"
#include "app/tour/LoginTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"

namespace yv::tour {
namespace {
// Opens a row of the my tab from the tab's root screen, as a tap on it does.
void openMyTabRow(Driver& d, const char* row) {
    d.tapTab(3);
    d.settle(0.5);
    auto* top = Driver::visibleScreen();
    auto navigation = top ? top->navigationController() : nullptr;
    if (!navigation) return d.fail("the my tab has no navigation controller");
    navigation->popToRootViewControllerAnimated(false);
    d.settle(0.5);
    d.tapText(row);
    d.settle(2.0);
}

// Opens one of the user's questions from 我的提问, loading further pages and scrolling its row into
// sight first (the list runs newest first, so an older question may sit below the first page).
void openMyQuestion(Driver& d, const std::string& title) {
    openMyTabRow(d, "我的提问");
    auto* list = dynamic_cast<YVUserQuestionsViewController*>(Driver::visibleScreen());
    if (!list || !list->tableView) return d.fail("我的提问 is not on top");
    const auto& rows = list->questionsData;
    auto find = [&] {
        return std::find_if(rows.begin(), rows.end(), [&](const auto& q) { return q && q->title == title; });
    };
    // Further pages load as a pull up at the list's end loads them.
    for (int page = 0; page < 3 && find() == rows.end(); ++page) {
        list->pulledUp();
        d.settle(2.0);
    }
    const auto it = find();
    if (it == rows.end()) return d.fail("我的提问 has no row \"" + title + "\"");
    list->tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRowInSection(it - rows.begin(), 0),
                                            UITableViewScrollPosition::Middle, false);
    d.settle(0.1);
    d.tapText(title);
    d.settle(2.0);
}

YVSetupViewController* personalSettings(Driver& d) {
    auto* settings = dynamic_cast<YVSetupViewController*>(Driver::visibleScreen());
    if (!settings) d.fail("the personal settings screen is not on top");
    return settings;
}

// The system settings' QQ reminder switch, flipped by a finger.
void flipQQReminder(Driver& d) {
    auto* screen = Driver::visibleScreen();
    const UIView* found = screen ? Driver::findVisible(*screen->view(),
                                                       [](const UIView& v) {
                                                           auto* row = dynamic_cast<const YVMoreViewSwitchCell*>(&v);
                                                           return row && row->type == YVMoreViewSwitchCell::kQQReminder;
                                                       })
                                 : nullptr;
    auto* row = dynamic_cast<const YVMoreViewSwitchCell*>(found);
    if (!row || !row->cellSwitch) return d.fail("no QQ reminder switch");
    d.tapView(*row->cellSwitch, "the QQ reminder switch");
    d.settle(2.0);
}

// A question asked from the answer robot's page of a sample question and sent as it stands,
// without the composer's QQ reminder.
void askFromTheRobot(Driver& d) {
    d.tapText("返回");  // the more page
    d.settle(0.5);
    d.tapText("返回");  // the my tab, with its tab bar
    d.settle(0.5);
    d.tapTab(0);
    d.settle(0.5);
    tapSampleQuestion(d, "长城");
    d.settle(1.0);
    auto* robot = dynamic_cast<YVNewQAViewController*>(Driver::visibleScreen());
    if (!robot || !robot->askBarButton()) return d.fail("no ask button on the robot's answer page");
    d.tapView(*robot->askBarButton(), "the ask button");
    d.settle(1.0);
    // The composer's own QQ reminder toggle, which would switch the reminder on with the post.
    d.tapPicture("qqNotificationAlertAble.png");
    d.settle(0.5);
    d.tapText("提交");
    d.settle(3.0);
}

// The album's first picture, as a tap on it in the picker's grid would pick it.
void pickFirstPicture(Driver& d) {
    auto* page = Driver::visibleScreen();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(page ? page->navigationController() : nullptr);
    if (!picker) return d.fail("no photo picker");
    if (!picker->simulatePickPhoto(0, 0)) d.fail("the album has no picture");
    d.settle(1.0);
}

// The request for help in the message box answered on its single-answer screen.
void answerTheRequestForHelp(Driver& d) {
    d.returnHome();
    openMyTabRow(d, "我的消息");
    d.tapText("向你求助");
    d.settle(2.0);
    d.tapText("我来回答");
    d.settle(1.0);
    d.typeText("护国寺小吃的豆汁和焦圈，南锣鼓巷的炸酱面都值得一试。");
    // Sent without the composer's QQ reminder, which would switch reminders on with the answer.
    d.tapPicture("qqNotificationAlertAble.png");
    d.settle(0.5);
    d.tapText("提交");
    d.settle(3.0);
}

// One answer of the user's own question on its own screen: the first answer row of the
// question's all-answers screen, tapped on its time (no control).
void openFirstAnswerOfMyQuestion(Driver& d) {
    auto* screen = Driver::visibleScreen();
    const UIView* found =
        screen ? Driver::findVisible(*screen->view(),
                                     [](const UIView& v) {
                                         return dynamic_cast<const YVMutipleQuestionDetailAnswerTableViewCell*>(&v) !=
                                                nullptr;
                                     })
               : nullptr;
    auto* cell = dynamic_cast<const YVMutipleQuestionDetailAnswerTableViewCell*>(found);
    if (!cell) return d.fail("no answer cell on the question");
    d.tapView(*cell->timeLabel, "the first answer's row");
}

// The asker asks the answerer once more from the single-answer screen.
void askAgain(Driver& d, const std::string& text) {
    d.tapText("追问");
    d.settle(1.0);
    d.typeText(text);
    d.tapText("提交");
    d.settle(3.0);
}
}  // namespace

// The user centre's stops start signed out; asking a question signed in before.
void prepareUsercenter(Driver& d) { signOut(d); }

// The stops of the user centre, the message box and the personal settings, from the home screen.
// Signed out, the "我的" tab shows its login cover, whose button opens the login screen; a sign-in
// through the QQ application (its consent screen answers for the demo user's QQ number) shows the
// user's card and rows, and "我的消息" opens the message box. Then a message's screen (the newest
// message, a request for help, opens its question), the user page of a message's author, the
// feedback form with a text typed; the tab signed in, the user's own questions, answers and
// collections, the personal settings screen and its editors (gender, region on two levels, then a
// district sent, introduction, keywords, a picture of the album framed on the crop screen).
std::vector<Stop> usercenterStops() {
    return {
        {"usercenter-my-tab-signed-out", "YVMyInfoViewController", [](Driver& d) { d.tapTab(3); }},
        {"usercenter-login", "YVQQLoginViewController", [](Driver& d) { d.tapText("立即登录"); }},
        {"usercenter-messages", "YVMsgViewController",
         [](Driver& d) {
             signInWithQQ(d);
             d.tapText("我的消息");
             d.settle(1.0);
         }},
        {"usercenter-message-target", "YVCoupleQuestionDetailViewController", [](Driver& d) { d.tapText("向你求助"); }},
        {"usercenter-messages-back", "YVMsgViewController", [](Driver& d) { d.tapText("返回"); }},
        {"usercenter-user-page", "YVGuestStatueViewController", [](Driver& d) { d.tapText("吃货小美"); }},
        {"usercenter-feedback", "YVFeedBackViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("意见反馈");
             d.settle(0.5);
             d.typeText("希望能增加夜间模式");
         }},
        {"usercenter-my-tab", "YVMyInfoViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(1.0);
         }},
        {"usercenter-my-questions", "YVUserQuestionsViewController", [](Driver& d) { openMyTabRow(d, "我的提问"); }},
        {"usercenter-my-answers", "YVUserAnswersViewController", [](Driver& d) { openMyTabRow(d, "我的回答"); }},
        {"usercenter-my-collections", "YVMyCollectViewController", [](Driver& d) { openMyTabRow(d, "我的收藏"); }},
        {"usercenter-personal-settings", "YVSetupViewController", [](Driver& d) { openMyTabRow(d, "个人设置"); }},
        {"usercenter-settings-gender", "YVGenderSetupViewController", [](Driver& d) { d.tapText("性别"); }},
        {"usercenter-settings-region", "YVLocationSetupViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("地区");
         }},
        {"usercenter-settings-region-city", "YVLocationSetupViewController", [](Driver& d) { d.tapText("北京"); }},
        {"usercenter-settings-region-sent", "YVSetupViewController",
         [](Driver& d) {
             d.tapText("海淀");
             d.settle(2.0);
         }},
        {"usercenter-settings-introduction", "YVIntroductionSetupViewController",
         [](Driver& d) {
             d.tapText("简介");
             d.settle(0.5);
         }},
        {"usercenter-settings-keywords", "YVKeywordSetupViewController",
         [](Driver& d) {
             d.tapText("个人设置");
             d.settle(0.5);
             d.tapText("擅长关键词");
             d.settle(1.0);
         }},
        {"usercenter-settings-photo-crop", "YVCropImageViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(1.0);
             auto* settings = personalSettings(d);
             if (!settings || !settings->avatarView) return d.fail("no photo row");
             d.tapView(*settings->avatarView, "the photo row");
             d.settle(0.5);
             d.tapText("从相册选择");
             d.settle(1.0);
             pickFirstPicture(d);
         }},
        {"usercenter-settings-photo-back", "YVSetupViewController",
         [](Driver& d) {
             auto* crop = dynamic_cast<YVCropImageViewController*>(Driver::visibleScreen());
             if (!crop || !crop->backButton) return d.fail("the crop screen is not on top");
             d.tapView(*crop->backButton, "the crop screen's back button");
             d.settle(0.5);
             d.tapText("取消");
             d.settle(1.0);
         }},
    };
}

// The demo user signed in through the QQ application's consent screen, unless somebody is.
void prepareUsercenterSettings(Driver& d) {
    d.tapTab(3);
    d.settle(0.5);
    auto* screen = Driver::visibleScreen();
    const bool signedOut = screen && Driver::findVisible(*screen->view(), [](const UIView& v) {
                               auto* label = dynamic_cast<const UILabel*>(&v);
                               return label && label->text() == "立即登录";
                           });
    if (signedOut) {
        d.tapText("立即登录");
        d.settle(1.0);
        signInWithQQ(d);
    }
    d.returnHome();
}

// The stops of the more page and the system settings, and what the QQ reminder's switch changes,
// from the home screen with the demo user signed in: the more page, the about page and the system
// settings, whose QQ reminder switched off brings the QQ reminder bar to the success page of a
// question asked then; an answer to a request for help with its reminder bar; the user's own
// question, one of its answers on its own screen, asked about twice (the lists after this one
// expect the user still signed in).
std::vector<Stop> usercenterSettingsStops() {
    return {
        {"usercenter-more", "YVMoreViewController", [](Driver& d) { openMyTabRow(d, "更多"); }},
        {"usercenter-about", "YVAboutViewController", [](Driver& d) { d.tapText("关于悠维"); }},
        {"usercenter-settings", "YVSettingViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("系统设置");
         }},
        // The QQ reminder switched off: a question asked then without the composer's reminder ends
        // on the success page with the QQ reminder bar, which offers to switch it on again.
        {"usercenter-settings-qq-reminder-off", "YVSettingViewController", flipQQReminder},
        {"usercenter-qq-reminder-bar", "YVPublishSuccessViewController", askFromTheRobot},
        // Still without reminders: an answer posted on the single-answer screen of a request for
        // help becomes its only row, above the QQ reminder bar it brings.
        {"usercenter-help-answered", "YVCoupleQuestionDetailViewController", answerTheRequestForHelp},
        // The user's own question, one of its answers on its own screen, asked about twice.
        {"usercenter-my-question", "YVMutipleQuestionDetailViewController",
         [](Driver& d) { openMyQuestion(d, "猫咪总是半夜跑酷怎么办？"); }},
        {"usercenter-my-question-answer", "YVCoupleQuestionDetailViewController", openFirstAnswerOfMyQuestion},
        {"usercenter-follow-up", "YVCoupleQuestionDetailViewController",
         [](Driver& d) { askAgain(d, "白天陪它玩多久合适？"); }},
        {"usercenter-follow-up-second", "YVCoupleQuestionDetailViewController",
         [](Driver& d) { askAgain(d, "关灯以后它还会跑吗？"); }},
    };
}

}  // namespace yv::tour
