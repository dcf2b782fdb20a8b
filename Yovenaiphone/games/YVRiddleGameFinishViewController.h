#pragma once
// The riddle quiz's result: the player's avatar and name, the riddles answered in the three
// minutes, the riddles guessed right, the share of players beaten (from the two counts alone), an
// icon and a comment chosen by the score and by whether tips were used, and three buttons:
// "炫耀一下" (share the score page's link), "再次挑战" (back to the start menu) and "查看错题" (a
// panel of the riddles not guessed right springs up; each row asks the answer robot). The back
// arrow also returns to the start menu. The screen sends no request of its own.
//
// The share link carries "correct/finished/check", check being the FNV-1a hash (upper-case hex)
// of "correct/finished" followed by the configured riddle-score key, which the score page checks;
// the values of the link are percent-encoded. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/games/YVRiddleGameSearchTableViewCell.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class YVPortraitView;

// The share of players beaten, 0 to 100, for c riddles right of f answered.
double YVRiddleGameBeatPercentage(int32_t correct, int32_t finished);

class YVRiddleGameFinishViewController : public UIViewController,
                                         public UINavigationBarDelegate,
                                         public UITableViewDataSource,
                                         public UITableViewDelegate,
                                         public YVRiddleGameSearchTableViewCellDelegate {
public:
    static constexpr const char* kPageName = "YVRiddleGameFinishViewController";
    static constexpr const char* kShareTitle = "悠维 –灯谜会";
    static constexpr int64_t kShareMode = 5;
    static constexpr float kHighScore = 80.0F;
    static constexpr double kPanelTop = 80;
    static constexpr double kDimAlpha = 0.44;
    enum ButtonTag : int64_t { kShareTag = 0, kPlayAgainTag = 1, kCheckErrorTag = 2 };

    // initWithResultArray:correctCount:finishCount:useTips: — the quiz's riddles, its right
    // answers, the riddles it showed (the one on screen included) and its tip flag. The riddles
    // listed as wrong are those of the first `finish` not answered right; the riddle that was on
    // screen at the end counts as answered only when it was judged (or every riddle shown was
    // right, or it was the only one). A finish above the riddles given counts the riddles given.
    YVRiddleGameFinishViewController(const std::vector<std::shared_ptr<YVRiddleData>>& resultArray, int32_t correct,
                                     int32_t finish, bool useTips);

    std::vector<std::shared_ptr<YVRiddleData>> errorDataDarray;
    int32_t correctCount = 0;
    int32_t finishCount = 0;
    bool useTip = false;
    bool showErrorQuestion = false;
    std::shared_ptr<UIImageView> frontBg;
    std::shared_ptr<YVPortraitView> userheadView;
    std::shared_ptr<UIView> blackBG;
    std::shared_ptr<UIView> tableViewBG;
    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UIView> panel;
    std::shared_ptr<UILabel> nameLabel, answeredLabel, correctLabel, beatLabel, commentLabel;
    std::shared_ptr<UIImageView> scoreIcon;
    std::string comment;

    void viewDidLoad() override;

    // "%.0f%%" of the beat percentage of the two counts.
    std::string getBeatOffPercentage() const;
    // Whether the score counts as high (beat percentage, as a float, at least 80).
    bool isHighScore() const;
    // The comments the score and the tip flag choose among.
    static const std::vector<std::string>& commentsFor(bool usedTips, bool high);
    // The link of the score page, with the signed-in user's encoded id when there is one.
    std::string shareLink() const;
    void buttonClicked(UIButton* button);
    void share();
    void playAgain();
    void checkErrorQuestion();
    void closeTableView();
    // Pops to the start menu on the stack; nothing when there is none.
    void popToRiddleGameViewController();
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    // A value from `from` up to, not including, `to`, in steps of 0.01.
    static float getRandomWithRangeLocationWithEngLocation(int32_t from, int32_t to);

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override { return true; }
    void YVRiddleGameSearchTableViewCellRightButtonSelected(const std::shared_ptr<YVRiddleData>& riddle) override;

    // Source of random numbers for the comment (tests); the system's when empty.
    static void setRandomSourceForTesting(std::function<uint32_t()> source);
};
