#pragma once
// One answer in the answers table of the all-answers question detail screen: the answerer's
// avatar, name and level, the text (cut to 500 UTF-16 units + "..." until the reader asks for all
// of it), its pictures, its time, its follow-ups, the elite or adopted tag and the action bar
// that fits the viewer (the asker of an unsolved question gets adopt and follow-up buttons).
// Made from its interface file (reuse identifier "AnswerCell"); initData lays it out from top to
// bottom and sets the cell's height, which the screen uses as the row height.
//
// Who sees what:
// - another user's anonymous answer: "anonymousAvatar.png", "匿名用户", no level, and taps on the
//   avatar and the name post nothing;
// - the user's own answer: the real photo and nickname in "#98a4b4", the level always, a marker
//   after the name when anonymous, the vote buttons disabled;
// - an answer the user already voted on: both vote buttons of the visible bar disabled;
// - an answer just posted from the device (fake): both comment buttons disabled.
//
// The cell never talks to the service: each control posts a notification (answer id as text
// object): "commentAnswerNoti", "agreeAnswerNoti", "disAgreeAnswerNoti", "adoptAnswerNoti",
// "publishFollowUpQuestion"; "showAllContentNoti" (the row as a number); "gotoGuestStatue" (the
// answerer's id, only for an answer neither the user's own nor anonymous). doTransform calls
// answerCellClickMoreBtnWithRow on the delegate when it implements it; no control of this cell
// calls it: both bars already hold every action on an answer, so the panel a "more" control would
// unfold has nothing to show (the panel is still laid out when the answer is `transformed`).
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/detail/YVAnswerCellHeader.h"
#include "Yovenaiphone/widgets/PHBImageDataSource.h"
#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVContentTextView;
class YVImageArrayView;
class YVImageView;
class YVMutipleQuestionDetailAnswerTableViewCell;
class YVQuestionDetailAnswer;
class YVQuestionDetailAnswerFollowUp;

// The delegate's one optional operation (tested with dynamic_cast).
class YVMutipleQuestionDetailAnswerTableViewCellDelegate {
public:
    virtual ~YVMutipleQuestionDetailAnswerTableViewCellDelegate() = default;
    virtual void answerCellClickMoreBtnWithRow(YVMutipleQuestionDetailAnswerTableViewCell* cell, int32_t row) = 0;
};

class YVMutipleQuestionDetailAnswerTableViewCell : public UITableViewCell, public YVAnswerCellHeader {
public:
    static constexpr const char* kInterfaceFile = "YVMutipleQuestionDetailAnswerTableViewCell";
    static constexpr const char* kReuseIdentifier = "AnswerCell";
    static constexpr size_t kContentUnits = 500;
    static constexpr const char* kCommentAnswerNotification = "commentAnswerNoti";
    static constexpr const char* kAgreeAnswerNotification = "agreeAnswerNoti";
    static constexpr const char* kDisAgreeAnswerNotification = "disAgreeAnswerNoti";
    static constexpr const char* kAdoptAnswerNotification = "adoptAnswerNoti";
    static constexpr const char* kPublishFollowUpQuestionNotification = "publishFollowUpQuestion";
    static constexpr const char* kShowAllContentNotification = "showAllContentNoti";
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";
    static constexpr const char* kStatisticsPage = "QuestionDetailViewController";

    static std::shared_ptr<YVMutipleQuestionDetailAnswerTableViewCell> loadFromInterfaceFile();
    YVMutipleQuestionDetailAnswerTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    // Adds the content text view (52, 0, 250, 50, "#333333") and wires the controls.
    void awakeFromNib();

    // Set by the screen before each initData.
    int32_t theRow = 0;
    std::weak_ptr<NSObject> delegate;
    bool myQuestion = false;
    bool questionSolved = false;
    bool judgeCornerRadius = false;

    void initData(const std::shared_ptr<YVQuestionDetailAnswer>& answer);
    // The bottom-corner masks as if judgeCornerRadius were set.
    void SetBottomCornerRadius();

    // Subviews.
    std::shared_ptr<UIView> answerContentView;
    std::shared_ptr<UIView> answerExtraView;
    std::shared_ptr<UIImageView> extraArrow;
    std::shared_ptr<UIView> cornerBackGroundView;
    std::shared_ptr<YVImageView> newUserAvatar;
    std::shared_ptr<UIImageView> pAnonymousView;
    std::shared_ptr<UIImageView> answerTagImg;
    std::shared_ptr<YVContentTextView> questionContentTextView;
    std::shared_ptr<YVImageArrayView> imageArrayView;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> showAllContentLabel;
    std::shared_ptr<UIButton> showAllContentBtn;
    std::shared_ptr<UIView> extraAskLine;
    std::shared_ptr<UIView> supplementBG;
    std::shared_ptr<UIView> defaultBottomBar;
    std::shared_ptr<UIButton> agreeBtn1, shitBtn1, commentBtn1;
    std::shared_ptr<UIView> myQuestionNotDoneBottomBar;
    std::shared_ptr<UIButton> agreeBtn2, shitBtn2, commentBtn2, adoptBtn, keepAskBtn;

    // Per-row state.
    std::shared_ptr<YVQuestionDetailAnswer> answerObj;
    std::string rememberAnswerID;
    std::string userIDStr;
    bool judgeAnonymous = false;
    bool avatarSelf = false;
    bool rememberTransform = false;
    bool contentCut = false;                                    // initData cut the text
    std::vector<PHBImageDataSource::Entry> questionImageArray;  // picture data (fake) or ids
    std::vector<std::shared_ptr<YVQuestionDetailAnswerFollowUp>> supplementAnswers;
    float tempLastItemY = 0;

    // Asks the delegate to fold or unfold the answer (answerCellClickMoreBtnWithRow).
    void doTransform();

private:
    void commentBtn();
    void agreeBtn();
    void disAgreeBtn();
    void adoptAnswerBtn();
    void followUpQuestionBtn();
    void avatarClick();
    void showAllContent();
    void post(const char* name);
    void applyCornerMasks(bool rounded);
};
