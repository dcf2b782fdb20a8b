#pragma once
// The single-answer question detail screen: one question with at most one of its answers.
// Which answer: the one whose id the opener names (answerID), or, in middle mode, the signed-in
// user's own answer (even when an answer id is given too). Openers set the properties below
// before the view loads and push the screen; outside links set forJump and make the screen the
// root of a navigation controller laid over the root screen, and the back arrow removes that
// overlay instead of popping.
//
// The row is a fresh YVCoupleQuestionAnswerTableViewCell for each build (the row's height is read
// from one built the same way); with forAdoptAnimation an adopted answer plays its stamp once, on
// the first cell shown.
//
// Layout under the bars (the header without answerer strip, 320 points wide):
// - not middle, or the user has an answer of their own: the row (if any) and, from 2 answers on,
//   the all-answers bar as footer;
// - middle without an own answer: no row; on somebody else's question the call-to-answer strip
//   (53 high) at the bottom with the table ending above it; the all-answers bar "查看其他%d个回答"
//   joined to the header when the question has answers, else the no-answer note (at least 300
//   high; "这个问题现在还没人回答," / "来做第一个回答者吧~" on somebody else's question).
//
// The actions (votes with login in the middle, adoption, comments, the composer for answers and
// follow-ups with their local records, share, the QQ reminder bar) are those of the all-answers
// screen; a posted answer becomes the only row and leaves middle mode; its "取消" of the submit
// bar is also recorded ("cancelBtn"). It always asks the network, also without a connection (the
// all-answers screen shows the cached answer then). Only the request started last may change the
// screen; failures keep what it showed. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/detail/YVCoupleQuestionAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVShowAllAnswerView.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"  // openers reach the bars' delegate

class NSTimer;
class YVMyQuestionNoAnswerView;

class YVCoupleQuestionDetailViewController : public YVMutipleQuestionDetailViewController,
                                             public YVShowAllAnswerViewDelegate,
                                             public YVCoupleQuestionAnswerTableViewCellDelegate {
public:
    static constexpr double kCallAnswerHeight = 53;
    static constexpr double kMoreRestSeconds = 2.0;

    YVCoupleQuestionDetailViewController();

    // Entry properties (set before the view loads).
    std::optional<std::string> questionID;
    std::optional<std::string> answerID;
    bool middle = false;             // show only the signed-in user's own answer
    bool forAdoptAnimation = false;  // an adopted answer plays its stamp when its row is built
    bool forJump = false;            // opened by an outside link, over the root screen
    bool forGuest = false;           // kept; nothing here depends on it

    // State of the last load.
    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> realQuestionAnswerArray;  // server order
    std::shared_ptr<YVQuestionDetailAnswer> myAnswer;
    int32_t totalAnswerCount = 0;
    bool judgePreventClick = false;  // the more control rests after a tap
    std::optional<std::string> AnswerIDForFollowUpAnswer;

    std::shared_ptr<YVShowAllAnswerView> showAllAnswerView;
    std::shared_ptr<YVMyQuestionNoAnswerView> noAnswerView;

    static constexpr const char* kPublishFollowedAnswer = "publishFollowedAnswer";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initViewWithData() override;
    void recoverButton();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    // The more control of the row's cell: opens or closes the extra bar (the row is built again),
    // then rests kMoreRestSeconds.
    void answerCellClickMoreBtnWithRow(YVCoupleQuestionAnswerTableViewCell* cell, int32_t row) override;
    // The all-answers screen's handler for its own cells stays visible beside this one.
    using YVMutipleQuestionDetailViewController::answerCellClickMoreBtnWithRow;
    void onCallShowAllAnswers() override;
    // Takes the composer out, closes the cover; forJump removes the overlay, else pops.
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    // Kept for openers and tests of the overlay: the same as the back arrow.
    void back();

    // Records "cancelBtn" (page kComposerStatisticsPage), then closes the composer.
    void cancelSubmit() override;

protected:
    void doFakeThing(const NSNotification& note) override;
    bool answersFromCacheOffline() const override { return false; }
    const std::vector<std::shared_ptr<YVQuestionDetailAnswer>>& answersDescribingAShare() const override {
        return realQuestionAnswerArray;
    }

private:
    // The answerer's follow-up answer (object: the answer id) opens the composer for it.
    void dealWithPublishFollowUpAnswer(const NSNotification& note);
    // A fresh cell for the row; `shown` is false for the cell that only measures the row, which
    // never plays the adopt stamp.
    std::shared_ptr<YVCoupleQuestionAnswerTableViewCell> buildRow(size_t row, bool shown);
    std::shared_ptr<UIView> allAnswersFooter(bool middleCount);
    std::shared_ptr<NSTimer> restTimer_;
    bool adoptStampPlayed_ = false;
};
