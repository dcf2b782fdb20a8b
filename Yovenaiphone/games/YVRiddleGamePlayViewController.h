#pragma once
// The three-minute lantern-riddle quiz. The start menu pushes it with a category (empty: random
// riddles) and a first batch. One riddle at a time: its face and hint, one empty slot per answer
// character and a board of 24 option characters. A tapped option fills the leftmost empty slot;
// a tapped slot gives its character back. A full row is judged at once (one attempt per riddle):
// the slots flash green or red, a tick or a cross fades, and 0.5 s later the next riddle shows.
// A 180-second clock runs meanwhile; at zero, or when no riddle can be had, the result screen
// opens with the riddles, the right answers and the riddles shown.
//
// Supply: before each riddle, with 20 or fewer loaded riddles left a batch of 30 is requested
// (one request at a time; difficulty 1 up to 30 riddles loaded, 2 up to 60, then 3); with 1 or
// none left the screen waits behind the loading cover. A failed or empty batch shows "加载失败";
// while waiting it ends the quiz ("没题了"), or, before any riddle was shown, returns to the
// start menu. Riddles without an answer, or with more characters than the row of slots holds,
// are left out of every batch.
//
// Tips: five a day ("RiddleGameTipsCount" + "dd-MM-yyyy" in the user defaults, other days' keys
// removed at the first use of a process). A tip colours the answer's option characters green and
// asks the answer robot; back on the quiz, the clock waits for "继续游戏".
//
// The clock pauses whenever the screen disappears or the application resigns active, and resumes
// when it appears or the application becomes active, until the time is up or the result screen
// opened. Main thread only; delayed steps and answers do nothing once the screen is gone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/games/YVRiddleGamePlayButton.h"
#include "Yovenaiphone/games/YVRiddleGamePlayQuestionLabel.h"
#include "Yovenaiphone/games/YVRiddleGameTimeView.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class YVRiddleGamePlayViewController : public UIViewController,
                                       public YVRiddleGameTimeViewDelegate,
                                       public UINavigationBarDelegate,
                                       public UIAlertViewDelegate,
                                       public TMDataProviderDelegate {
public:
    static constexpr const char* kPageName = "YVRiddleGamePlayViewController";
    static constexpr double kTimeLimit = 180.0;
    static constexpr int kOptionCount = 24;
    static constexpr int kOptionColumns = 6;
    static constexpr double kOptionSize = 35;
    static constexpr double kOptionPitch = 44;
    static constexpr double kSlotGap = 9;
    static constexpr int kMaxAnswerLength = 7;  // slots a 320-point row holds
    static constexpr double kNextQuestionDelay = 0.5;
    static constexpr int64_t kBatchSize = 30;
    static constexpr int64_t kPrefetchRemaining = 20;  // request when this many or fewer are left
    static constexpr int64_t kWaitRemaining = 1;       // wait when this many or fewer are left
    static constexpr int64_t kTipsPerDay = 5;
    static constexpr const char* kTipsKeyPrefix = "RiddleGameTipsCount";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kLoadFailedText = "加载失败";
    static constexpr const char* kRightColor = "#8ab92c";
    static constexpr const char* kWrongColor = "#eb3b4b";
    static constexpr const char* kOptionColor = "#a39476";
    static constexpr const char* kFlashAnimationKey = "opatity-animation";
    enum AlertTag : int64_t {
        kOutOfQuestionTag = 100,
        kContinueTag = 101,
        kTimeUpTag = 102,
        kBackTag = 103,
        kTipTag = 104
    };

    // initWithType: — no riddles yet.
    explicit YVRiddleGamePlayViewController(std::string type);
    // initWithType:withDefaultData: — the category and the start menu's first batch.
    YVRiddleGamePlayViewController(std::string type, const std::vector<std::shared_ptr<YVRiddleData>>& batch);
    ~YVRiddleGamePlayViewController() override;

    std::string riddleType;
    std::vector<std::shared_ptr<YVRiddleData>> dataArray;  // every playable riddle loaded, in load order
    // Every riddle the batches brought, those left out as unplayable included: the count that
    // sets the difficulty of the next batch.
    int64_t riddlesLoaded = 0;
    int32_t currentIndex = 0;  // the next riddle to show = riddles shown
    int32_t answerCorrectCount = 0;
    bool updatingQuestions = false;  // from a judgement until the next riddle's slots exist
    bool timeUp = false;
    bool waitingForQuestion = false;
    bool loadingData = false;
    bool useTip = false;       // for the result screen: no tip left at the start, or a tip used
    bool usingTip = false;     // a tip opened the answer robot
    bool resultShown = false;  // the result screen was opened: the quiz is over

    std::shared_ptr<UIView> contentView;
    std::shared_ptr<YVRiddleGameTimeView> timeView;
    std::shared_ptr<UIButton> tipButton;
    std::shared_ptr<YVRiddleGamePlayQuestionLabel> questionLabel;
    std::shared_ptr<UILabel> stepView;
    std::shared_ptr<UIView> answerView;
    std::shared_ptr<UIView> optionView;
    std::shared_ptr<UIImageView> judgeIcon;
    std::shared_ptr<UIAlertView> alertView;
    std::shared_ptr<UILabel> scoreCaption, clockCaption;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Shows the next riddle, or waits for a batch.
    void NextQuestion();
    void updateOptionButtons(const YVRiddleData& riddle);
    void updateAnswerButtons(const YVRiddleData& riddle);
    void optionClick(UIButton* option);
    void answerClick(UIButton* slot);
    // The first slot with an empty title, or null.
    std::shared_ptr<UIButton> firstAnswerButton() const;
    // The first option with that title and that hidden state, or null.
    std::shared_ptr<UIButton> optionButtonWithTilteIsHidden(const std::string& title, bool hidden) const;
    void judge();
    void setAnswerCorrect(bool correct);
    void pause();
    void start();
    void YVRiddleGameTimeViewFinishCountDown() override;
    // The out-of-riddles alert; before any riddle was shown, back to the start menu instead.
    void outOfQuestion();
    void popSelf();
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    // ---- batches ----
    void requestNewQuestion();
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    // Whether the quiz can show the riddle: an answer of 1 to kMaxAnswerLength characters.
    static bool isPlayable(const YVRiddleData& riddle);

    // ---- tips ----
    // Today's key ("RiddleGameTipsCount" + "dd-MM-yyyy"), registered with the default 5.
    static std::string getTipsCountKeyString();
    // The tips left today.
    static int64_t tipsLeftToday();
    void TipButtonClicked(UIButton* button);
    // Tests: the next getTipsCountKeyString removes other days' keys again.
    static void resetTipsCleanupForTesting();

    // The characters of a text (code points), in order.
    static std::vector<std::string> characters(const std::string& text);
    std::vector<std::shared_ptr<UIButton>> optionButtons() const;
    std::vector<std::shared_ptr<UIButton>> answerButtons() const;

private:
    void appendPlayable(const std::vector<std::shared_ptr<YVRiddleData>>& riddles);
    void showAlert(AlertTag tag, const std::string& title, const std::string& message, const std::string& cancel,
                   const std::vector<std::string>& others = {});
    void openResult();
    void useTipNow();
    void setTipCount(int64_t count);
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    static void click(const std::string& button, const std::optional<std::string>& extra = std::nullopt);
    yv::CancelScope iconSteps_;
};
