#pragma once
// The acrostic-poem writer. The user types two to eight Chinese characters on the input board,
// picks a recipient and a format, and the screen asks the service ("poem") for 30 poems on
// them. One board shows at a time over a backboard whose visible height is animated: closed to
// a 34-point strip while the service works, 200 high under the input board, fully open (390 on
// a 640 x 1136 pixel screen, else 320) under the poems or the failure. A shake (with two poems
// or more) closes the backboard to a strip in its middle and opens it again on the next poem,
// with the page sound unless the sound switch "alertSwitchValue" is off. The share button hands
// the poem on show to the share panel as a page link. Snow falls while the screen shows; the
// very first visit shows eleven sample poems at once ("AcrosticFirstRun").
//
// Pushed (animated) by the highlights hub and its "poemgame" link (create()), the user
// centre's collections for a collected poem (create with an empty text and the poem, which
// goes in front of the first answer's poems) and the festival page (create with a text, which
// starts the request at once). Only the newest request's answer is used; leaving the screen
// drops the request. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/games/YVAcrosticFailedView.h"
#include "Yovenaiphone/games/YVAcrosticMenuView.h"
#include "Yovenaiphone/games/YVAcrosticTextView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

class YVAcrosticProvider;
class YVAcrosticContainerObject;
class FCASSnowView;

class YVAcrosticViewController : public UIViewController,
                                 public YVAcrosticMenuViewDelegate,
                                 public YVAcrosticFailedViewDelegate,
                                 public YVAcrosticTextViewDelegate,
                                 public TMDataProviderDelegate {
public:
    static constexpr double kBoardTop = 54;  // T
    static constexpr double kClosedHeight = 34;
    static constexpr double kMiddleHeight = 200;
    static constexpr float kShakeDuration = 0.4f;
    static constexpr const char* kPageName = "YVAcrosticViewController";
    static constexpr const char* kFirstRunKey = "AcrosticFirstRun";
    static constexpr const char* kSoundSwitchKey = "alertSwitchValue";
    static constexpr const char* kCloseNotification = "GotoAcrosticVCFromShare";
    static constexpr const char* kWaitingText = "努力作诗中...";
    static constexpr const char* kShareSentence = "有句话我憋了很久，只能作诗一首，你来看看吧";
    static constexpr int kSampleCount = 11;

    // init: the input board on show, the backboard at its middle height.
    static std::shared_ptr<YVAcrosticViewController> create();
    // initWithText:withToWhomType:withFormatType: — asks for the poems of the text at once and
    // shows the result board when they come.
    static std::shared_ptr<YVAcrosticViewController> createWithTextWithToWhomTypeWithFormatType(const std::string& text,
                                                                                                int32_t toWhomType,
                                                                                                int32_t formatType);
    // initWithText:withToWhomType:withFormatType:withFirstPoem:
    static std::shared_ptr<YVAcrosticViewController> createWithTextWithToWhomTypeWithFormatTypeWithFirstPoem(
        const std::string& text, int32_t toWhomType, int32_t formatType,
        const std::shared_ptr<YVAcrosticContainerObject>& firstPoem);
    ~YVAcrosticViewController() override;

    // The open height of the backboard: 390 on a 640 x 1136 pixel screen, else 320.
    static double openHeight();
    // The recipient and format as the request's key, e.g. "wyct_friend".
    static std::string requestKey(int32_t toWhomType, int32_t formatType);
    // The poem page link of the lines: the service's address, "/front/poemview?content=", and
    // the lines joined by line feeds as UTF-16 little-endian in URL-safe Base64 without padding.
    static std::string poemPageURL(const std::vector<std::string>& lines);
    // The built-in sample poems: six lines each, the heads reading 有问题来悠维.
    static std::vector<std::shared_ptr<YVAcrosticContainerObject>> samplePoems();

    std::shared_ptr<YVAcrosticProvider> provider;
    std::shared_ptr<YVAcrosticMenuView> menuView;
    std::shared_ptr<YVAcrosticTextView> textView;
    std::shared_ptr<YVAcrosticFailedView> failView;
    YVAcrosticBaseView* currentView = nullptr;  // one of the three boards, or none
    std::shared_ptr<UIScrollView> bgBoardView;
    std::shared_ptr<UIImageView> bgBoardBottomView;
    std::shared_ptr<YVAcrosticContainerObject> firstPoemFromCollect;
    std::shared_ptr<FCASSnowView> snowView;
    std::shared_ptr<UIImageView> backdrop;
    std::shared_ptr<UIButton> closeButton;
    std::shared_ptr<UIImageView> titleView;

    void popBackButtonClicked();
    // Hides the three boards, then shows the current one.
    void hideAllViews();
    // Closes the backboard to its strip; with a board, that board is shown afterwards (opened
    // on, or the backboard brought to the middle for the input board); with none, the loading
    // cover shows until the answer.
    void bgViewAnimateToCloseWithFinishCurrentView(YVAcrosticBaseView* board);
    void bgViewAnimateToOpen();
    void bgViewAnimateToMiddle();
    void shakeAnimationStartToCloseWithDuration(float duration);
    void shakeAnimationStartToOpenWithDuration(float duration);
    void startProviderWithTextWithToWhomTypeWithFormatType(const std::string& text, int32_t toWhomType,
                                                           int32_t formatType);
    void playSound();
    void showGuideView() {}
    void updateTablePosition() {}

    void YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType(const std::string& text, int32_t toWhomType,
                                                                           int32_t formatType) override;
    void YVAcrosticTextViewFlipToMenuView() override;
    void YVAcrosticFailedViewFlip() override;
    void YVAcrosticTextViewShareWithTextWithUrl(const std::vector<std::string>& lines,
                                                const std::optional<std::string>& url) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    bool canBecomeFirstResponder() override { return true; }
    void motionEnded(UIEventSubtype motion, UIEvent* event) override;
    void motionCancelled(UIEventSubtype motion, UIEvent* event) override {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // Backboard height, with the bottom bar 7 points above its lower edge.
    void setBoardHeight(double height);
    void springBoardTo(double height, double duration, UIView::Completion completion);
    // The target becomes current; an input board that was current stays visible behind the
    // backboard.
    void makeCurrent(YVAcrosticBaseView* board);
    void showSamples();
};
