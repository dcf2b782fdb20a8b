#pragma once
// The cover page, the root screen of tab 0: a cover chosen by the service ("frontcover": a topic
// card, or a world-records banner over a background picture) that the finger pulls up and down
// between two rest positions, a search field, a voice-input button, a pulsing festival dot and a
// table of sample questions that open the answer robot.
//
// Made once, by the root screen, from the storyboard "YVSHomepageViewController" (identifier of
// the same name; registerStoryboard() provides it, and loadView() builds the view tree the
// storyboard holds and connects the outlets below). Lives for the whole process.
//
// Contracts:
// - viewDidLoad observes "toGetMsg" (re-request when the network is there, else the toast
//   "网络不给力" and the built-in content), the application becoming active and entering the
//   background (the dot pulses and stops), builds the code-made layout (setupSubviews) and sends
//   the first "frontcover" request on the one provider kept for every later request. A
//   "toGetMsg" while a request is on its way sends none (a launch or return by a notification
//   posts it right after the first request, or twice in one turn).
// - The cover's position is the constant c of coverBottomYSpaceConstraint: up 0, down
//   -coverMoveDistance (-118, the first look). A pull follows the finger (within 50 above and
//   210 below the up position), its release snaps up above -59 and down otherwise with one
//   spring (0.4 s, damping 0.65, velocity 0.7, linear); a tap outside the sample-question table
//   snaps down. The two voice buttons cross-fade with the position (voiceAlphaWithRatio).
// - An answer never has its status read: a topic shows the topic card (unless its title equals
//   the one shown last), no topic shows the world-records banner; absent parts take the built-in
//   defaults of their own step; a failed request or an answer of another class takes them all.
// - Entries: the topic card opens the topic's page (http and https addresses only; others open
//   the page without an address); the search field presents the search screen; the banner asks
//   the answer robot its title; the voice button lays the full-screen recorder, over a blurred
//   picture of the screen, on the key window; a sample question opens the answer robot. The
//   topic, banner, voice and question entries need the network ("网络不给力" otherwise).
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVRecorderView.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class NSLayoutConstraint;
struct NSNotification;
class UIButton;
class UIImage;
class UILabel;
class UIPanGestureRecognizer;
class YVFestivalDot;
class YVHomePageOperationContainerObject;
class YVHomePageOperationProvider;
class YVImageView;

class YVSHomepageViewController : public UIViewController,
                                  public TMDataProviderDelegate,
                                  public UIGestureRecognizerDelegate,
                                  public UITableViewDelegate,
                                  public UITableViewDataSource,
                                  public YVRecorderViewDelegate {
public:
    static constexpr const char* kStoryboardName = "YVSHomepageViewController";
    static constexpr const char* kIdentifier = "YVSHomepageViewController";
    static constexpr const char* kPromptCellIdentifier = "promptCell";
    static constexpr const char* kStatisticsPage = "AnswerViewController";
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr const char* kTopicPageTitle = "悠维专题";
    static constexpr double kPromptRowHeight = 34;
    static constexpr double kTableHeaderHeight = 36;
    // The pull's limits and the release threshold, as constants c of the cover.
    static constexpr double kPullTop = 50;
    static constexpr double kPullBottom = -210;
    // The spring of every move to a rest position.
    static constexpr double kSpringDuration = 0.4;
    static constexpr double kSpringDamping = 0.65;
    static constexpr double kSpringVelocity = 0.7;
    // The recorder's fade-in.
    static constexpr double kRecorderFadeDuration = 0.4;

    // Makes the storyboard kStoryboardName yield a new cover page under kIdentifier. Called once
    // at start, before the root screen is made.
    static void registerStoryboard();
    // The four built-in sample questions, in order.
    static const std::vector<std::string>& defaultPrompts();

    // initWithNibName:bundle: and initWithCoder: (the storyboard's path) give every field its
    // initial value; there is no other work to do.
    YVSHomepageViewController();
    ~YVSHomepageViewController() override;

    // ---- fields, in their declared order ----
    double coverMoveDistance = 118.0;
    std::string defaultVoiceAlert = "没有权限访问您的麦克风，请进入“系统设置>隐私>麦克风”开通访问权限。";
    double rememberCoverBottomYSpaceConstraint = 0;
    // Outlets the storyboard connects (loadView).
    std::shared_ptr<NSLayoutConstraint> coverBottomYSpaceConstraint;
    std::shared_ptr<NSLayoutConstraint> coverHeightConstraint;
    std::shared_ptr<NSLayoutConstraint> searchYSpaceConstraint;
    std::shared_ptr<NSLayoutConstraint> voiceBottomSpaceConstraint;
    std::shared_ptr<NSLayoutConstraint> topicYSpaceConstraint;
    std::shared_ptr<NSLayoutConstraint> topicHeightConstraint;
    std::shared_ptr<NSLayoutConstraint> topicImageViewYSpaceConstraint;
    std::shared_ptr<NSLayoutConstraint> topicLabelHeightConstraint;
    std::shared_ptr<UIButton> searchBtn;
    std::shared_ptr<UIView> coverView;
    std::shared_ptr<YVImageView> backgroundImageView;
    std::shared_ptr<UIView> coverTopworldBanner;
    std::shared_ptr<UILabel> coverTopworldLabel;
    std::shared_ptr<UIView> coverBottomView;
    std::shared_ptr<UITableView> coverTableView;
    std::shared_ptr<UIButton> voiceBtn;
    std::shared_ptr<UIButton> searchVoiceBtn;
    std::shared_ptr<YVFestivalDot> dot;
    std::shared_ptr<UIView> topicView;
    std::shared_ptr<YVImageView> topicImageView;
    std::shared_ptr<UILabel> topicViewLabel;
    // Made in viewDidLoad and kept.
    std::shared_ptr<YVHomePageOperationProvider> homePageProvider;
    std::string topWorldTitle = "默认世界之最";
    std::optional<std::vector<std::string>> promptArray;
    // The voice overlay while the window shows it (the window holds it): closed, it goes with
    // its full-screen blurred picture.
    std::weak_ptr<YVRecorderView> recorderView;
    std::optional<std::string> rememberTopicUrl;
    std::optional<std::string> rememberTopicTitle;

    // ---- life cycle and notifications ----
    // The storyboard's view tree.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void dealWithHomePageOperation(const NSNotification& notification);
    void dotStartAnimation();
    void dotPauseAnimation();
    void setupSubviews();

    // ---- motion and entries ----
    void dealWithPanGesture(UIPanGestureRecognizer* recognizer);
    void dealWithTapGesture();
    void coverviewUp();
    void coverviewDown();
    void topicBtnClick();
    void searchBtnClick();
    void topWorldBtnClick();
    void voiceBtnClick();
    // A picture of the root view's tree at the main screen's size and scale.
    std::shared_ptr<UIImage> takeSnapshot();
    // The voice buttons' look for a ratio r (0 down, 1 up): only exactly 0 and 1 hide a button.
    void voiceAlphaWithRatio(double ratio);

    // ---- content ----
    void defaultHomePage();
    void defaultTopWorld();
    void defaultTopic();
    void defaultPrompt();
    void initHomePageTopWorld(const YVHomePageOperationContainerObject& answer);
    void initHomePageTopic(const YVHomePageOperationContainerObject& answer);
    void recorderViewWithError(YVRecorderView* view, const NSError& error) override;
    void recorderViewWithResult(YVRecorderView* view, const std::string& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer* recognizer, UITouch* touch) override;

private:
    // The constant c of the cover's position.
    double coverConstant() const;
    void setCoverConstant(double c);
    // One spring to the constant c, then the look of `ratio` (0 or 1).
    void springCoverTo(double c, double ratio);
    // True when the main screen is taller than 480 points.
    static bool tallScreen();
    // startRefresh on homePageProvider, unless a request sent less than the GET time-out ago is
    // still unanswered: its answer serves, and a second one would only repeat it.
    void requestCover();
    std::optional<NSDate> coverRequestSentAt_;
};
