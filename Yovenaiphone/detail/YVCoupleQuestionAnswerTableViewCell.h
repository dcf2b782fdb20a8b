#pragma once
// The answer cell of the single-answer question screen: the answerer's head (avatar, level badge,
// name, the anonymous mark on the viewer's own anonymous answer), the elite or adopted tag with
// the adopt stamp, the whole answer text, its pictures, its time, the follow-up rows and one of
// three bottom bars chosen by who is looking:
// - the asker of an open question: adopt, follow-up question and "more";
// - the answerer of an open question: follow-up answer and "more";
// - anybody else: agree, disagree, comment.
// "More" asks the delegate; the screen flips the record's `transformed` flag and builds the row
// again, and an open extra bar shows the second set of agree, disagree and comment under the card.
//
// Made from its interface file (loadFromInterfaceFile); the screen sets myQuestion,
// questionSolved, theRow and delegate, then calls initData once on the fresh cell. initData sets
// the cell's frame; its height is the row height (the text's end + 20 with the bar, less the bar
// when the record hides it, plus the extra bar while it is open). A record whose
// selectedAnimation is set plays the stamp (0.7 s, from 5 times the size turned by 0.7 radians
// onto its place) when it is adopted and not elite; the cell never clears the flag.
//
// The cell never talks to the service. Its controls post, with the answer id as text object:
// "commentAnswerNoti", "agreeAnswerNoti", "disAgreeAnswerNoti" (each after its usage event),
// "adoptAnswerNoti", "publishFollowUpQuestion", "publishFollowUpAnswer"; the avatar posts
// "gotoGuestStatue" with the answerer's id unless the answer is the viewer's own or anonymous.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/detail/YVAnswerCellHeader.h"
#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVContentTextView;
class YVCoupleQuestionAnswerTableViewCell;
class YVImageArrayView;
class YVQuestionDetailAnswer;
class YVSinglePeople;

// The delegate's one optional operation (tested with dynamic_cast).
class YVCoupleQuestionAnswerTableViewCellDelegate {
public:
    virtual ~YVCoupleQuestionAnswerTableViewCellDelegate() = default;
    virtual void answerCellClickMoreBtnWithRow(YVCoupleQuestionAnswerTableViewCell* cell, int32_t row) = 0;
};

class YVCoupleQuestionAnswerTableViewCell : public UITableViewCell, public YVAnswerCellHeader {
public:
    static constexpr const char* kInterfaceFile = "YVCoupleQuestionAnswerTableViewCell";
    static constexpr const char* kReuseIdentifier = "AnswerCell";
    static constexpr const char* kPublishFollowUpAnswerNotification = "publishFollowUpAnswer";
    static constexpr double kStampSeconds = 0.7;
    static constexpr double kStampScale = 5;
    static constexpr double kStampRadians = 0.7;

    static std::shared_ptr<YVCoupleQuestionAnswerTableViewCell> loadFromInterfaceFile();
    YVCoupleQuestionAnswerTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    // Wires the controls of the bars, the avatar and the name.
    void awakeFromNib();

    // Set by the screen before initData.
    int32_t theRow = 0;
    std::weak_ptr<NSObject> delegate;
    bool myQuestion = false;
    bool questionSolved = false;

    void initData(const std::shared_ptr<YVQuestionDetailAnswer>& answer);

    // Elements of the interface file.
    std::shared_ptr<UIView> cornerBackGroundView;
    std::shared_ptr<UIView> answerContentView;
    std::shared_ptr<UIView> answerExtraView;
    std::shared_ptr<UIImageView> extraArrow;
    std::shared_ptr<YVSinglePeople> userAvatar;
    std::shared_ptr<UIImageView> answerTagImg;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIView> extraAskLine;
    std::shared_ptr<UIView> defaultBottomBar;
    std::shared_ptr<UIView> myQuestionNotDoneBottomBar;
    std::shared_ptr<UIView> myAnswerNotDoneBottomBar;
    std::shared_ptr<UIButton> agreeBtn1, shitBtn1, commentBtn1;
    std::shared_ptr<UIButton> agreeBtn2, shitBtn2, commentBtn2;
    std::shared_ptr<UIButton> adoptBtn, keepAskBtn, askerMoreBtn;
    std::shared_ptr<UIButton> followUpAnswerButton, answererMoreBtn;

    // Made by initData.
    std::shared_ptr<YVContentTextView> answerTextView;
    std::shared_ptr<YVImageArrayView> imageArrayView;
    std::shared_ptr<UIImageView> anonymousMark;  // the viewer's own anonymous answer only

    // Per-answer state.
    std::string rememberAnswerID;
    std::string userIDStr;
    bool judgeAnonymous = false;
    bool avatarSelf = false;
    bool stampPlayed = false;  // initData started the adopt stamp
    float tempLastItemY = 0;

private:
    void layoutHead(const YVQuestionDetailAnswer& answer);
    void layoutTag(const YVQuestionDetailAnswer& answer);
    void layoutBody(const YVQuestionDetailAnswer& answer);
    void layoutBarAndButtons(const YVQuestionDetailAnswer& answer);
    void layoutCard(const YVQuestionDetailAnswer& answer);

    void commentBtn();
    void agreeBtn();
    void disAgreeBtn();
    void adoptAnswerBtn();
    void followUpQuestionBtn();
    void followUpAnswerBtn();
    void avatarClick();
    void doTransform();
    void post(const char* name);
};
