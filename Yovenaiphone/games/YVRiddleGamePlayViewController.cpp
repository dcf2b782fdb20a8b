/*
 * Runs one timed round of riddles. NextQuestion shows the riddle at currentIndex and then advances
 * the index, so the riddle on the board is the one at currentIndex - 1; option taps fill its
 * answer slots, and judge marks it and schedules the next. When riddles run low a batch is
 * requested, and if too few remain the quiz waits under the loading cover until the provider's
 * answer resumes or ends it. Time running out, tips and the back arrow go through one alert slot,
 * whose tag decides what a tap does. Once resultShown is set, no further riddle appears.
 */
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVRiddleGameProvider.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVRiddleGameAskRobot.h"
#include "Yovenaiphone/games/YVRiddleGameFinishViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr double kContentCentreY = 284;
constexpr double kShortScreenShift = 44;

// The mode's size is in pixels, so this matches a 320 x 480 point screen at scale 2. The match is
// exact: a screen of any other size gets the ordinary layout.
bool playShortScreen() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 960;
}

// Shared by all quiz screens of the process, so old tip keys are swept once per launch and not
// once per quiz.
bool tipsCleanedUp = false;

std::shared_ptr<UIImage> riddlePlayPicture(const char* name) { return UIImage::imageNamed(name); }
}  // namespace

YVRiddleGamePlayViewController::YVRiddleGamePlayViewController(std::string type) : riddleType(std::move(type)) {}

// The first batch goes through the same filter and count as later ones, so it also weighs on the
// difficulty of the next request.
YVRiddleGamePlayViewController::YVRiddleGamePlayViewController(std::string type,
                                                               const std::vector<std::shared_ptr<YVRiddleData>>& batch)
    : YVRiddleGamePlayViewController(std::move(type)) {
    appendPlayable(batch);
}

YVRiddleGamePlayViewController::~YVRiddleGamePlayViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVRiddleGamePlayViewController::click(const std::string& button, const std::optional<std::string>& extra) {
    YVStatisticsManager::buttonClickedAtPageExtra(button, kPageName, extra);
}

// Splits UTF-8 text by the lead byte of each sequence. "A谜" is four bytes: 0x41 takes one, 0xE8
// takes three, giving two entries. A stray continuation byte counts as one character, and a
// sequence cut off at the end yields what is left, because substr stops at the end of the text.
std::vector<std::string> YVRiddleGamePlayViewController::characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t n = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// A missing answer counts as length 0 and is refused, so a riddle that reaches the board has at
// least one slot to fill.
bool YVRiddleGamePlayViewController::isPlayable(const YVRiddleData& riddle) {
    const size_t length = characters(riddle.answer.value_or("")).size();
    return length >= 1 && length <= static_cast<size_t>(kMaxAnswerLength);
}

void YVRiddleGamePlayViewController::appendPlayable(const std::vector<std::shared_ptr<YVRiddleData>>& riddles) {
    for (const auto& r : riddles) {
        if (!r) continue;
        // Counted before the filter, since requestNewQuestion takes the difficulty from all
        // riddles received. Null entries count for nothing.
        ++riddlesLoaded;
        if (isPlayable(*r)) dataArray.push_back(r);
    }
}

// ---- building -------------------------------------------------------------------------------

void YVRiddleGamePlayViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width;
    const double H = root->bounds().size.height;
    auto me = self<YVRiddleGamePlayViewController>();

    root->addSubview(YVGamePicture::viewNamed("riddleGame_playMenu_bg.jpg", {320, 568}));
    auto textPanel = YVGamePicture::viewNamed("riddleGame_play_text_bg.png", {304, 470});
    textPanel->setFrame(CGRectMake((W - textPanel->bounds().size.width) / 2, 63, textPanel->bounds().size.width,
                                   textPanel->bounds().size.height));
    root->addSubview(textPanel);
    if (playShortScreen()) {
        auto small = YVGamePicture::viewNamed("riddleSearch_Bg.png", {160, 100});
        const CGSize s = small->bounds().size;
        small->setFrame(CGRectMake(W / 2 - s.width / 2, 27, s.width, s.height));
        textPanel->addSubview(small);
    }
    // The content view lies under the back arrow, so that its clear area does not take the
    // arrow's taps.
    contentView = std::make_shared<UIView>(root->bounds());
    contentView->setBackgroundColor(UIColor::clearColor());
    contentView->setUserInteractionEnabled(true);
    // Fixing the centre keeps the layout of a 568-point screen: the top lies at 284 - H / 2, which
    // is 0 for a height of 568 and -49.5 for 667. Screens that pass playShortScreen get another
    // frame further down.
    contentView->setCenter(CGPointMake(W / 2, kContentCentreY));
    root->addSubview(contentView);

    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    auto arrow = riddlePlayPicture("riddleGame_playMenu_arrow_left.png");
    // Without the picture the button still gets a frame that can be tapped: 12 + 20 by 21 + 10,
    // that is 32 x 31.
    const CGSize arrowSize = arrow ? arrow->size() : CGSize{12, 21};
    back->setImage(arrow, UIControlStateNormal);
    back->setFrame(CGRectMake(3, 27, arrowSize.width + 20, arrowSize.height + 10));
    back->addTarget(me, &YVRiddleGamePlayViewController::popSelf, UIControlEventTouchUpInside);
    root->addSubview(back);
    auto title = YVGamePicture::viewNamed("riddleGame_play_title.png", {140, 30});
    title->setFrame(
        CGRectMake((W - title->bounds().size.width) / 2, 23, title->bounds().size.width, title->bounds().size.height));
    root->addSubview(title);

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, UIApplicationDidBecomeActiveNotification,
                       yv::weakBind(this, &YVRiddleGamePlayViewController::applicationDidBecomeActive));
    center.addObserver(me, UIApplicationWillResignActiveNotification,
                       yv::weakBind(this, &YVRiddleGamePlayViewController::applicationWillResignActive));

    tipButton = UIButton::buttonWithType(UIButtonType::Custom);
    auto tipBackground = riddlePlayPicture("riddleGame_play_tip_bg.png");
    const CGSize tipSize = tipBackground ? tipBackground->size() : CGSize{110, 32};
    tipButton->setFrame(CGRectMake(0, 0, tipSize.width, tipSize.height));
    // Measured inside the content view: with H = 667 the centre is at 618 there, and at 568.5 on
    // the screen, as the content view starts at -49.5.
    tipButton->setCenter(CGPointMake(W / 2, H - 49));
    tipButton->setBackgroundImage(tipBackground, UIControlStateNormal);
    tipButton->setBackgroundImage(riddlePlayPicture("riddleGame_play_tip_enable_bg.png"), UIControlStateDisabled);
    tipButton->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    tipButton->setTitleColor(colorFromHexString("#b07b26"), UIControlStateNormal);
    tipButton->setTitleColor(colorFromHexString("#bdb5a4"), UIControlStateDisabled);
    tipButton->addTarget(me, &YVRiddleGamePlayViewController::TipButtonClicked, UIControlEventTouchUpInside);
    contentView->addSubview(tipButton);
    const int64_t tips = tipsLeftToday();
    tipButton->setTitle("锦囊：" + std::to_string(tips), UIControlStateNormal);
    // With no tips left today useTip starts out true, so the result screen gets the same flag as
    // after a tip used in this round.
    if (tips <= 0) {
        tipButton->setEnabled(false);
        useTip = true;
    }

    const yv::LabelOptions riddlePlayCaptionLook{.color = colorFromHexString("#b2a17f"),
                                                 .background = UIColor::clearColor()};
    scoreCaption =
        yv::makeLabel(riddlePlayCaptionLook,
                      {.text = "战绩", .font = UIFont::systemFontOfSize(12), .frame = CGRectMake(35, 106, 34, 15)});
    contentView->addSubview(scoreCaption);
    stepView = yv::makeLabel(riddlePlayCaptionLook,
                             {.text = "", .font = UIFont::systemFontOfSize(15), .frame = CGRectMake(70, 106, 61, 15)});
    stepView->setTextAlignment(NSTextAlignment::Left);
    contentView->addSubview(stepView);
    clockCaption =
        yv::makeLabel(riddlePlayCaptionLook,
                      {.text = "计时", .font = UIFont::systemFontOfSize(12), .frame = CGRectMake(210, 106, 34, 15)});
    contentView->addSubview(clockCaption);

    timeView = std::make_shared<YVRiddleGameTimeView>(CGRectMake(0, 0, 50, 20));
    timeView->setCenter(CGPointMake(257, 113.5));
    timeView->setBackgroundColor(UIColor::clearColor());
    timeView->setDelegate(me);
    contentView->addSubview(timeView);
    // The delegate, the mode and the time are all in place before the first start, so the
    // countdown begins with its full limit and its end is reported to this screen.
    timeView->setTimerType(YVRiddleGameTimeView::kCountDown);
    timeView->setCountDownTime(kTimeLimit);
    timeView->start();

    questionLabel = std::make_shared<YVRiddleGamePlayQuestionLabel>(CGRectMake(34, 178, W - 68, 68));
    questionLabel->setNumberOfLines(0);
    questionLabel->setBackgroundColor(UIColor::clearColor());
    contentView->addSubview(questionLabel);
    answerView = std::make_shared<UIView>(CGRectMake(0, 263, W, 36));
    answerView->setBackgroundColor(UIColor::clearColor());
    contentView->addSubview(answerView);
    // Has no picture until the first judgement; setAnswerCorrect gives it one and moves it beside
    // the answer row.
    judgeIcon = std::make_shared<UIImageView>(CGRectMake(0, 0, 50, 50));
    contentView->addSubview(judgeIcon);
    // Starts 21 points below the answer row: 263 + 36 + 21 = 320.
    optionView = std::make_shared<UIView>(CGRectMake(0, CGRectGetMaxY(answerView->frame()) + 21, W, 170));
    optionView->setBackgroundColor(UIColor::clearColor());
    // Buttons grow beyond their frames when pressed or selected, so those at the edge would be cut
    // off if the area clipped.
    optionView->setClipsToBounds(false);
    contentView->addSubview(optionView);
    // The tip button was added first, so the views added since would lie above it and take its
    // taps wherever they overlap.
    contentView->bringSubviewToFront(tipButton.get());

    // Fills the label, the answer row and the option area, so it has to come after all of them are
    // built. With too few riddles it puts up the loading cover instead.
    NextQuestion();

    if (playShortScreen()) {
        // Replaces the centred frame by one that is 568 high and starts 50 points above the
        // screen. The height matters: with H = 480 the tip button's centre is at 517, and a view
        // gets no taps outside its parent's bounds. On the screen that centre is at 467.
        contentView->setFrame(CGRectMake(0, -50, W, 568));
        contentView->setBackgroundColor(UIColor::clearColor());
        for (const auto& v :
             std::initializer_list<std::shared_ptr<UIView>>{scoreCaption, stepView, clockCaption, timeView}) {
            CGRect f = v->frame();
            // The captions go down 44 while the content view goes up 50, so a caption at 106 ends
            // at y = 100 on the screen.
            f.origin.y += kShortScreenShift;
            v->setFrame(f);
        }
        tipButton->setCenter(CGPointMake(W / 2, H + 37));
    }
}

// ---- riddles --------------------------------------------------------------------------------

void YVRiddleGamePlayViewController::NextQuestion() {
    // judge calls this after a delay, and the result screen may have been opened in the meantime.
    if (resultShown) return;
    const auto n = static_cast<int64_t>(dataArray.size());
    const int64_t remaining = n - currentIndex;
    // Two thresholds: at the first a batch is fetched while play goes on, at the second play stops
    // and waits. With 30 riddles and currentIndex 25, 5 remain. loadingData keeps a second request
    // from starting while one is pending.
    if (remaining <= kPrefetchRemaining) {
        if (!loadingData) requestNewQuestion();
        if (remaining <= kWaitRemaining) {
            // Leaves before currentIndex changes, so the call made when the batch arrives shows
            // the riddle that was due now.
            waitingForQuestion = true;
            YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoadingText);
            return;
        }
    }
    const auto& r = dataArray[static_cast<size_t>(currentIndex)];
    questionLabel->setTextAlignment(NSTextAlignment::Left);
    std::string face = r->face.value_or("");
    // The length is in UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (yv::Text::utf16Length(face) <= 14) {
        // A short face keeps a line of its own, with the hint under it.
        face += "\n";
        questionLabel->setTextAlignment(NSTextAlignment::Center);
    }
    questionLabel->setQuestionFaceWithQuestionHint(face, r->hint);
    // Correct answers over riddles shown before this one: with five behind the player and three of
    // them right, the sixth opens with "3/5".
    stepView->setText(std::to_string(answerCorrectCount) + "/" + std::to_string(currentIndex));
    updateOptionButtons(*r);
    updateAnswerButtons(*r);
    // Advanced last. From here on the riddle on the board is at currentIndex - 1, which judge and
    // useTipNow rely on.
    ++currentIndex;
}

// Returns the buttons in the order they were added, which is the order of the prompt characters,
// so button k belongs to character k. Empty before the views are built.
std::vector<std::shared_ptr<UIButton>> YVRiddleGamePlayViewController::optionButtons() const {
    std::vector<std::shared_ptr<UIButton>> out;
    if (!optionView) return out;
    for (const auto& v : optionView->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) out.push_back(b);
    return out;
}

// The order is that of the slots from left to right; judge joins the titles in this order to form
// the answer. The returned list is a copy, so slots can be removed while going through it.
std::vector<std::shared_ptr<UIButton>> YVRiddleGamePlayViewController::answerButtons() const {
    std::vector<std::shared_ptr<UIButton>> out;
    if (!answerView) return out;
    for (const auto& v : answerView->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) out.push_back(b);
    return out;
}

// Spaces in the prompts are dropped, and characters beyond the number of buttons are ignored. The
// buttons are built once and reused, so title, colour, scale and visibility are all set anew for
// each riddle.
void YVRiddleGamePlayViewController::updateOptionButtons(const YVRiddleData& riddle) {
    std::vector<std::string> options;
    for (auto& ch : characters(riddle.prompts.value_or("")))
        if (ch != " ") options.push_back(ch);

    if (optionView->subviews().size() != static_cast<size_t>(kOptionCount)) {
        // Goes through a copy of the list, because removing a view changes the original.
        for (const auto& v : std::vector<std::shared_ptr<UIView>>(optionView->subviews())) v->removeFromSuperview();
        // Centres a grid 255 points wide: in an area of 320 the first column starts at 32.5.
        const double x0 = (optionView->bounds().size.width - 255) / 2;
        auto me = self<YVRiddleGamePlayViewController>();
        for (int k = 0; k < kOptionCount; ++k) {
            auto b = std::make_shared<YVRiddleGamePlayButton>();
            b->setFrame(CGRectMake(x0 + (k % kOptionColumns) * kOptionPitch, (k / kOptionColumns) * kOptionPitch,
                                   kOptionSize, kOptionSize));
            b->setBackgroundImage(riddlePlayPicture("riddleGame_play_optionBtn_bg.png"), UIControlStateNormal);
            b->titleLabel()->setFont(UIFont::systemFontOfSize(18));
            b->addTarget(me, &YVRiddleGamePlayViewController::optionClick, UIControlEventTouchUpInside);
            optionView->addSubview(b);
        }
    }
    const auto buttons = optionButtons();
    for (size_t k = 0; k < buttons.size(); ++k) {
        auto& b = buttons[k];
        // The spring animates towards full size, so it needs this zero scale to start from.
        b->setTransform(CGAffineTransformMakeScale(0, 0));
        // Also takes back the green of a tip; a button left green would be passed over by
        // useTipNow on the next riddle.
        b->setTitleColor(colorFromHexString(kOptionColor), UIControlStateNormal);
        const bool has = k < options.size();
        b->setTitle(has ? options[k] : "", UIControlStateNormal);
        if (auto spring = std::dynamic_pointer_cast<YVRiddleGamePlayButton>(b)) spring->startAppearAnimation();
        // A board with fewer characters than buttons leaves the rest blank and away.
        b->setHidden(!has);
    }
}

void YVRiddleGamePlayViewController::updateAnswerButtons(const YVRiddleData& riddle) {
    for (const auto& slot : answerButtons()) {
        slot->titleLabel()->setText("");
        slot->removeFromSuperview();
    }
    // Judging opens again only now that the old, filled slots are gone; judge closed it when it
    // marked the previous riddle.
    updatingQuestions = false;
    const auto L = static_cast<double>(characters(riddle.answer.value_or("")).size());
    // The row is L slots and L - 1 gaps wide: four characters take four sizes and three gaps, and
    // half of the remaining width lies on each side.
    const double x0 = (answerView->bounds().size.width - kOptionSize * L - kSlotGap * (L - 1)) / 2;
    auto me = self<YVRiddleGamePlayViewController>();
    for (int k = 0; k < static_cast<int>(L); ++k) {
        auto slot = UIButton::buttonWithType(UIButtonType::Custom);
        slot->setFrame(CGRectMake(0, 0, kOptionSize, kOptionSize));
        slot->titleLabel()->setFont(UIFont::systemFontOfSize(18));
        slot->setTitleColor(colorFromHexString(kOptionColor), UIControlStateNormal);
        slot->setBackgroundImage(riddlePlayPicture("riddleGame_play_answerBtn_bg.png"), UIControlStateNormal);
        slot->addTarget(me, &YVRiddleGamePlayViewController::answerClick, UIControlEventTouchUpInside);
        slot->setCenter(CGPointMake(x0 + kOptionPitch * k + 17, 17));
        answerView->addSubview(slot);
    }
}

// An empty title is the mark of a free slot. With the second of three slots cleared, the next
// character goes there and not to the end.
std::shared_ptr<UIButton> YVRiddleGamePlayViewController::firstAnswerButton() const {
    for (const auto& slot : answerButtons())
        if (slot->currentTitle().empty()) return slot;
    return nullptr;
}

// The same character may be on several buttons, so the hidden state tells a taken one from one
// still on offer. If several match, the first is returned; they carry the same title, so either
// will do.
std::shared_ptr<UIButton> YVRiddleGamePlayViewController::optionButtonWithTilteIsHidden(const std::string& title,
                                                                                        bool hidden) const {
    for (const auto& b : optionButtons())
        if (b->currentTitle() == title && b->isHidden() == hidden) return b;
    return nullptr;
}

// The option is hidden, not removed, and keeps its title so that answerClick can find it again.
// With no free slot the option stays visible.
void YVRiddleGamePlayViewController::optionClick(UIButton* option) {
    if (!option) return;
    if (auto slot = firstAnswerButton()) {
        slot->setTitle(option->currentTitle(), UIControlStateNormal);
        option->setHidden(true);
    }
    // Called after each tap; judge returns by itself until the last slot is filled.
    judge();
}

// Gives the character back: a hidden option with the same title reappears and the slot is free
// again. The title is copied first, as the search needs it and clearing the slot would lose it.
void YVRiddleGamePlayViewController::answerClick(UIButton* slot) {
    if (!slot) return;
    const std::string title = slot->currentTitle();
    if (title.empty()) return;
    if (auto option = optionButtonWithTilteIsHidden(title, true)) option->setHidden(false);
    slot->setTitle("", UIControlStateNormal);
}

void YVRiddleGamePlayViewController::judge() {
    // One judgement per riddle: taps that arrive during the delay before the next riddle must not
    // score it twice or schedule a second NextQuestion.
    if (updatingQuestions) return;
    std::string text;
    const auto slots = answerButtons();
    for (const auto& slot : slots) {
        const std::string title = slot->currentTitle();
        if (title.empty()) return;
        text += title;
    }
    // With no slots the loop above finds no blank and would fall through with an empty text. The
    // index check protects currentIndex - 1 below.
    if (slots.empty() || currentIndex < 1) return;
    updatingQuestions = true;
    // The flags are set on the shared riddle object, so the result screen, which is handed
    // dataArray, finds them there.
    auto& r = dataArray[static_cast<size_t>(currentIndex - 1)];
    r->finished = true;
    auto next = yv::weakBind(this, &YVRiddleGamePlayViewController::NextQuestion);
    // The match must be exact, character by character in slot order. Right or wrong, the quiz
    // moves on after the same delay; a wrong answer gets no second try.
    if (text == r->answer.value_or("")) {
        ++answerCorrectCount;
        r->answerCorrect = true;
        setAnswerCorrect(true);
        yv::RunLoop::main().postDelayed(kNextQuestionDelay, next);
    } else {
        r->answerCorrect = false;
        yv::RunLoop::main().postDelayed(kNextQuestionDelay, next);
        setAnswerCorrect(false);
    }
}

// Colours the answer, flashes it and shows the icon of the verdict, which then fades by itself.
void YVRiddleGamePlayViewController::setAnswerCorrect(bool correct) {
    const auto slots = answerButtons();
    for (const auto& slot : slots) {
        slot->setTitleColor(colorFromHexString(correct ? kRightColor : kWrongColor), UIControlStateNormal);
        auto flash = CABasicAnimation::animationWithKeyPath("opacity");
        flash->fromValue = 1.0;
        flash->toValue = 0.0;
        flash->duration = 0.25;
        flash->autoreverses = true;
        // Out and back takes 2 x 0.25 s, and twice that is 1 s. The animation leaves the layer's
        // own opacity alone, so the titles are visible again afterwards.
        flash->repeatCount = 2;
        slot->titleLabel()->layer()->addAnimation(flash, kFlashAnimationKey);
    }
    judgeIcon->setImage(
        riddlePlayPicture(correct ? "riddleGame_play_correctIcon.png" : "riddleGame_play_wrongIcon.png"));
    if (!slots.empty()) {
        const CGRect last = slots.back()->frame();
        // Puts the icon's centre on the right edge of the last slot. The slot's x can be used
        // directly because the answer row starts at x = 0 of the content view; the y has to come
        // from the row's own frame.
        judgeIcon->setCenter(
            CGPointMake(CGRectGetMidX(last) + last.size.width / 2, CGRectGetMidY(answerView->frame())));
    }
    judgeIcon->setHidden(false);
    judgeIcon->setAlpha(1);
    // A fade of an earlier judgement must not hide this one's icon.
    iconSteps_.cancel();
    auto icon = judgeIcon;
    // Waits 0.8 s and fades for 0.2 s, so the icon is gone after 1 s, together with the end of the
    // flashing.
    UIView::animateWithDuration(
        0.2, 0.8, UIViewAnimationOptionCurveEaseOut, [icon] { icon->setAlpha(0); },
        iconSteps_.bind(this, [](YVRiddleGamePlayViewController& screen) { screen.judgeIcon->setHidden(true); }));
}

// ---- clock ----------------------------------------------------------------------------------

void YVRiddleGamePlayViewController::pause() {
    if (!timeUp && !resultShown && timeView) timeView->pause();
}

// Several events lead here: the screen appearing, the app becoming active, an alert being
// answered. The checks keep them from starting a countdown that has ended or whose result is
// already open.
void YVRiddleGamePlayViewController::start() {
    if (!timeUp && !resultShown && timeView) timeView->start();
}

void YVRiddleGamePlayViewController::applicationDidBecomeActive() { start(); }
void YVRiddleGamePlayViewController::applicationWillResignActive() { pause(); }

void YVRiddleGamePlayViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // When the player returns from a tip the clock stays stopped, as viewDidDisappear left it; the
    // answer to this alert starts it.
    if (usingTip)
        showAlert(kContinueTag, "继续游戏", "", "确定");
    else
        start();
}

void YVRiddleGamePlayViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    pause();
    // The waiting cover belongs to this screen: it must not stay over the screen that replaced it.
    if (waitingForQuestion) YVLoadingCoverManager::defaultManager()->dismissLoading();
}

void YVRiddleGamePlayViewController::YVRiddleGameTimeViewFinishCountDown() {
    // Set before the alert, so that an app switch while it is open cannot start the clock again.
    timeUp = true;
    showAlert(kTimeUpTag, "时间到啦！", "", "看看我的战绩");
}

// ---- alerts and leaving ---------------------------------------------------------------------

void YVRiddleGamePlayViewController::showAlert(AlertTag tag, const std::string& title, const std::string& message,
                                               const std::string& cancel, const std::vector<std::string>& others) {
    // One alert at a time: a newer one replaces the older, as when time runs out while the player
    // is asked about leaving. The index -1 belongs to no button.
    if (alertView) {
        alertView->dismissWithClickedButtonIndex(-1, true);
        alertView->removeFromSuperview();
        alertView = nullptr;
    }
    alertView = std::make_shared<UIAlertView>(title, message, self<YVRiddleGamePlayViewController>(), cancel, others);
    alertView->setTag(tag);
    alertView->show();
}

void YVRiddleGamePlayViewController::outOfQuestion() {
    if (currentIndex < 1) {
        // Nothing was played, so there is no result to show: back to the start menu, under the
        // failure text of the loading cover.
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    showAlert(kOutOfQuestionTag, "没题了", "请求不到题目了，看看结果吧！", "确定");
}

// Does not pause the clock, so the countdown goes on while the question is open.
void YVRiddleGamePlayViewController::popSelf() {
    showAlert(kBackTag, "确定要终止游戏吗？", "", "取消", {"确定"});
    click("backBtn");
}

void YVRiddleGamePlayViewController::alertViewClickedButtonAtIndex(UIAlertView* alert, int64_t index) {
    if (!alert) return;
    if (alert == alertView.get()) alertView = nullptr;
    // Button 0 is the cancel button and the others count from 1, so leaving and using a tip need
    // the second button. The alerts with a single button act whatever the index.
    switch (alert->tag()) {
        case kOutOfQuestionTag:
            openResult();
            break;
        case kContinueTag:
            start();
            break;
        case kTimeUpTag:
            click("correctTotal", std::to_string(answerCorrectCount));
            // currentIndex counts the riddles shown, so the one still unanswered on the board when
            // time ran out is included.
            click("questionTotal", std::to_string(currentIndex));
            openResult();
            break;
        case kBackTag:
            if (index == 1) {
                click("confirmBack");
                if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
            }
            break;
        case kTipTag:
            if (index != 0) useTipNow();
            break;
        default:
            break;
    }
}

void YVRiddleGamePlayViewController::openResult() {
    auto nav = navigationController();
    if (!nav || resultShown) return;
    // Has to come before resultShown is set, because pause does nothing afterwards.
    pause();
    resultShown = true;
    auto result =
        std::make_shared<YVRiddleGameFinishViewController>(dataArray, answerCorrectCount, currentIndex, useTip);
    nav->pushViewController(result, true);
}

bool YVRiddleGamePlayViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// ---- batches --------------------------------------------------------------------------------

void YVRiddleGamePlayViewController::requestNewQuestion() {
    // The difficulty rises with every riddle loaded, shown or not, the unplayable ones included.
    const int64_t n = riddlesLoaded;
    // Up to 30 riddles received ask for difficulty 1, 31 to 60 for 2, more for 3. After a first
    // batch of 30 the next request is therefore still at 1.
    const int64_t difficulty = n <= 30 ? 1 : n <= 60 ? 2 : 3;
    // The pending request keeps its provider; its answer reaches this screen while it lives.
    auto provider = YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit(
        riddleType, difficulty, kBatchSize);
    // Set before the refresh starts, so that the answer finds its receiver.
    provider->setDelegate(self<YVRiddleGamePlayViewController>());
    provider->startRefresh();
    loadingData = true;
}

void YVRiddleGamePlayViewController::modelDidFinishLoadWithResult(TMDataProvider*,
                                                                  const std::shared_ptr<TMSerializable>& result) {
    loadingData = false;
    auto cover = YVLoadingCoverManager::defaultManager();
    // Taken down before NextQuestion runs below, since that call may put the cover up again.
    cover->dismissLoading();
    auto answer = std::dynamic_pointer_cast<YVRiddleGameData>(result);
    // An answer without a result part counts as status 0, that is, as a success.
    const int64_t status = answer && answer->result ? answer->result->status : 0;
    const size_t before = dataArray.size();
    if (answer && status == 0) appendPlayable(answer->riddle);
    // Success means at least one playable riddle was added. A batch that is empty or holds nothing
    // but unplayable riddles is handled like a failure.
    if (dataArray.size() > before) {
        if (waitingForQuestion) {
            // Cleared before the call, because NextQuestion sets it again if the new batch is
            // still too small.
            waitingForQuestion = false;
            NextQuestion();
        }
        return;
    }
    // If the quiz was not waiting, play goes on with the riddles at hand, and the next
    // NextQuestion that finds them low asks again.
    cover->dismissLoadingWithContent(kLoadFailedText);
    // No longer waiting before the quiz may leave, so that leaving keeps the failure text.
    const bool waited = waitingForQuestion;
    waitingForQuestion = false;
    if (waited) outOfQuestion();
}

void YVRiddleGamePlayViewController::modelDidFinishLoadWithError(TMDataProvider*, const NSError&) {
    const bool waited = waitingForQuestion;
    waitingForQuestion = false;
    // Lets a later NextQuestion send a new request; a flag left set would block every further
    // batch.
    loadingData = false;
    // The waiting flag is already clear here, and the failure text follows last, so it is put up
    // after any leaving has begun.
    if (waited) outOfQuestion();
    YVLoadingCoverManager::defaultManager()->dismissLoadingWithContent(kLoadFailedText);
}

// ---- tips -----------------------------------------------------------------------------------

void YVRiddleGamePlayViewController::resetTipsCleanupForTesting() { tipsCleanedUp = false; }

// Each day has a key of its own, so the allowance renews by the change of key and nothing has to
// be reset. The first call in a process also removes the keys of other days.
std::string YVRiddleGamePlayViewController::getTipsCountKeyString() {
    const std::string key = std::string(kTipsKeyPrefix) + yv::DateFormatter::shared("dd-MM-yyyy")->format(NSDateNow());
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (!tipsCleanedUp) {
        tipsCleanedUp = true;
        // A copy of the stored values, so removing keys inside the loop does not disturb it.
        const nlohmann::json all = defaults.dictionaryRepresentation();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.key().rfind(kTipsKeyPrefix, 0) == 0 && it.key() != key) defaults.removeObjectForKey(it.key());
    }
    // A registered default is a fallback held in memory and not stored, so it is registered on
    // each call; this also covers a day that changes while the app runs. A count already stored
    // for the day wins over it.
    defaults.registerDefaults({{key, kTipsPerDay}});
    return key;
}

// Building the key registers the day's allowance first. Without that, a day with nothing stored
// would read as 0 and the button would be disabled.
int64_t YVRiddleGamePlayViewController::tipsLeftToday() {
    return NSUserDefaults::standardUserDefaults().integerForKey(getTipsCountKeyString());
}

void YVRiddleGamePlayViewController::TipButtonClicked(UIButton*) {
    // Nothing is spent here: the count goes down in useTipNow, once the player confirms.
    const int64_t left = tipsLeftToday();
    if (left < 1) return;
    showAlert(kTipTag, "锦囊妙计", "你今天还有" + std::to_string(left) + "次机会查看谜底，确定要使用锦囊吗", "取消",
              {"确定"});
}

// Stores the count and updates the button's title together, so that the two agree.
void YVRiddleGamePlayViewController::setTipCount(int64_t count) {
    NSUserDefaults::standardUserDefaults().setInteger(count, getTipsCountKeyString());
    tipButton->setTitle("锦囊：" + std::to_string(count), UIControlStateNormal);
}

void YVRiddleGamePlayViewController::useTipNow() {
    // Read again, since the alert may have been open for a while and the key changes at midnight.
    const int64_t value = tipsLeftToday();
    if (value < 1 || currentIndex < 1) return;
    click("tipBtn");
    setTipCount(value - 1);
    useTip = true;
    // value is the count before this tip: at 1 the last one has just been spent and 0 is stored.
    if (value <= 1) tipButton->setEnabled(false);

    const auto& r = dataArray[static_cast<size_t>(currentIndex - 1)];
    const auto green = UIColor::greenColor();
    const auto options = optionButtons();
    for (const auto& ch : characters(r->answer.value_or(""))) {
        for (const auto& b : options) {
            const auto color = b->titleColorForState(UIControlStateNormal);
            // Skipping green buttons handles repeated characters: for "天天" the first pass marks
            // one 天 and the second pass marks another. Hidden options are marked too and show
            // green when they are given back.
            if (b->currentTitle() == ch && !(color && *color == *green)) {
                b->setTitleColor(green, UIControlStateNormal);
                break;
            }
        }
    }
    YVRiddleGameAskRobot::push(navigationController(), r->face);
    // Read by viewDidAppear when the player comes back from the pushed screen, so that the clock
    // waits for a confirmation.
    usingTip = true;
}
