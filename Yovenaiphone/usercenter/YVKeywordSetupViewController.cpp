/*
 * Edits the signed-in user's keywords, keeping the stored record as the authority. Adding or
 * deleting builds a changed copy of `keywords` and uploads it whole; `keywords` itself stays as it
 * was. Once the upload is accepted, synchronize requests the user's record again, and
 * updateUserInfoDone takes the list from it and redraws the slots. Keyboard notifications move the
 * input bar, and the back item stops running requests and announces changes before the screen is
 * popped.
 */
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"

#include <algorithm>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/publish/YVPublishFormPost.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupCell.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"

namespace {
constexpr double kKeywordSlotWidth = 132;
constexpr double kKeywordSlotHeight = 39;
constexpr double kKeywordSlotLeft = 20;
// Slots 132 wide at a step of 148 leave 16 points between the columns: 20 to 152, then 168 to 300.
constexpr double kKeywordSlotColumnStep = 148;
constexpr double kKeywordSlotRowStep = 51;
constexpr double kKeywordSlotsTop = 50;  // below the title, inside the scroll view
constexpr double kKeywordInputBarTop = 580;

// Strips ASCII blanks, then ideographic spaces, and repeats until a pass changes nothing, because
// the two kinds can alternate. A space, an ideographic space, a space and "a" become a space and
// "a" in the first pass and "a" in the second. Each further pass gets a shorter text, so the
// recursion ends; a text of blanks alone gives the empty string.
std::string keywordTrimmed(const std::string& text) {
    const char* blanks = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    std::string out = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // The ideographic space is white space too.
    const std::string wide = "\xE3\x80\x80";
    while (out.rfind(wide, 0) == 0) out.erase(0, wide.size());
    // The length is tested first because the unsigned subtraction would wrap for a text shorter
    // than the three bytes of the space.
    while (out.size() >= wide.size() && out.compare(out.size() - wide.size(), wide.size(), wide) == 0)
        out.erase(out.size() - wide.size());
    return out == text ? out : keywordTrimmed(out);
}
}  // namespace

YVKeywordSetupViewController::YVKeywordSetupViewController() = default;

YVKeywordSetupViewController::~YVKeywordSetupViewController() {
    // Ends the keyboard registrations, which viewDidLoad makes once for the controller's whole
    // life and not per appearance.
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVKeywordSetupViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    synchronize();
    auto root = view();
    auto me = self<YVKeywordSetupViewController>();
    const CGSize size = root->bounds().size;
    const double barHeight = YVTopBarHeight();
    root->setBackgroundColor(UIColor::whiteColor());

    mainView = std::make_shared<UIScrollView>(CGRectMake(0, 0, size.width, size.height));
    root->addSubview(mainView);
    // Added before the slots so that it lies beneath them: a tap that hits no button falls through
    // the image and the labels, which take no touches by default, and closes the keyboard.
    auto closer = std::make_shared<UIControl>(CGRectMake(0, 0, size.width, size.height));
    closer->addTarget(me, &YVKeywordSetupViewController::closeKeyboard, UIControlEventTouchUpInside);
    mainView->addSubview(closer);

    const double top = barHeight + kKeywordSlotsTop;
    // Three rows span 2 * 51 + 39 = 141 points; the extra 20 gives the box a margin of 10 above
    // and below.
    auto frame = std::make_shared<UIImageView>(
        CGRectMake(10, top - 10, size.width - 20, 2 * kKeywordSlotRowStep + kKeywordSlotHeight + 20));
    frame->setImage(UIImage::imageNamed("inputBox.png"));
    mainView->addSubview(frame);

    keywordTitleLabel = std::make_shared<UILabel>(CGRectMake(20, barHeight + 15, 280, 20));
    keywordTitleLabel->setText("最多添加6个关键词");
    keywordTitleLabel->setFont(UIFont::systemFontOfSize(16));
    keywordTitleLabel->setTextColor(colorFromHexString("#999999"));
    mainView->addSubview(keywordTitleLabel);

    // Fills the slots two to a row: slot 3 is column 1 of row 1, at x = 168 and y = top + 51. The
    // order of adding matters: a shown label covers its add button, and the delete button must lie
    // over the label's corner. The three vectors stay parallel, with index n meaning the same slot
    // in each.
    for (int n = 0; n < kSlots; ++n) {
        const CGRect slot = CGRectMake(kKeywordSlotLeft + (n % 2) * kKeywordSlotColumnStep,
                                       top + (n / 2) * kKeywordSlotRowStep, kKeywordSlotWidth, kKeywordSlotHeight);
        auto add = UIButton::buttonWithType(UIButtonType::Custom);
        add->setFrame(slot);
        add->setImage(UIImage::imageNamed("buttonAddKeyword.png"), UIControlStateNormal);
        add->addTarget(me, &YVKeywordSetupViewController::onAddButtonClicked, UIControlEventTouchUpInside);
        mainView->addSubview(add);
        auto label = YVKeywordSetupCell::makeTagLabel(slot, n);
        mainView->addSubview(label);
        auto remove = UIButton::buttonWithType(UIButtonType::Custom);
        remove->setFrame(CGRectMake(slot.origin.x + slot.size.width - 15, slot.origin.y - 8, 23, 23));
        // The tag is the keyword's position in `keywords`, which the delete handler reads back.
        remove->setTag(n);
        remove->setImage(UIImage::imageNamed("buttonDeleteKeyword.png"), UIControlStateNormal);
        remove->setImage(UIImage::imageNamed("buttonDeleteKeywordDown.png"), UIControlStateHighlighted);
        remove->addTarget(me, &YVKeywordSetupViewController::onDeleteKeywordButtonClicked, UIControlEventTouchUpInside);
        mainView->addSubview(remove);
        keywordAddButtons.push_back(add);
        keywordLabels.push_back(label);
        keywordDeleteButtons.push_back(remove);
    }

    inputBar = std::make_shared<UIView>(CGRectMake(0, kKeywordInputBarTop, size.width, kInputBarHeight));
    inputBar->setBackgroundColor(colorFromHexString("#f1f1f1"));
    auto line = std::make_shared<UIView>(CGRectMake(0, 0, size.width, 1));
    line->setBackgroundColor(colorFromHexString("#bebebe"));
    inputBar->addSubview(line);
    auto border = std::make_shared<UIImageView>(CGRectMake(10, 8, size.width - 20, 35));
    if (auto picture = UIImage::imageNamed("textFieldBolder.png"))
        border->setImage(picture->stretchableImageWithLeftCapWidth(30, 20));
    inputBar->addSubview(border);
    addKeywordField = std::make_shared<UITextField>(CGRectMake(18, 8, size.width - 36, 35));
    addKeywordField->setTextColor(UIColor::blackColor());
    addKeywordField->setFont(UIFont::systemFontOfSize(16));
    addKeywordField->returnKeyType = UIReturnKeyType::Done;
    addKeywordField->setDelegate(me);
    inputBar->addSubview(addKeywordField);
    // The bar goes on the root view, not in the scroll view, so it stays put while the slots
    // scroll.
    root->addSubview(inputBar);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, size.width, barHeight));
    navigationBar->setLeftArrowBackItemWithWord("返回", "擅长关键词", me);
    root->addSubview(navigationBar);

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, UIKeyboardWillChangeFrameNotification,
                       yv::weakBind(this, &YVKeywordSetupViewController::onKeyboardChange));
    center.addObserver(me, UIKeyboardWillHideNotification,
                       yv::weakBind(this, &YVKeywordSetupViewController::onKeyboardHide));
    // Draws what `keywords` holds by now; any update that came before the labels existed had
    // nothing to draw on.
    updateKeywordLabels();
}

// The manager is shared and this controller becomes its delegate here; navigationBarShouldPopItem
// gives that place up again.
void YVKeywordSetupViewController::synchronize() {
    auto manager = YVUserInfoManager::share();
    manager->getUserInfoCacheOrNot(true);
    manager->setDelegate(self<YVKeywordSetupViewController>());
}

// Goes through every slot and not just the filled ones, so a deleted keyword's label and delete
// button disappear and its add button works again.
void YVKeywordSetupViewController::updateKeywordLabels() {
    const size_t count = keywords.size();
    for (size_t n = 0; n < keywordLabels.size(); ++n) {
        const bool shown = n < count;
        keywordLabels[n]->setText(shown ? keywords[n] : std::string());
        keywordLabels[n]->setHidden(!shown);
        keywordDeleteButtons[n]->setHidden(!shown);
        keywordAddButtons[n]->setEnabled(!shown);
    }
    // With all slots filled the field is disabled, so no further keyword can be typed.
    if (addKeywordField) addKeywordField->setEnabled(count != kSlots);
}

// Expects text already trimmed, so that " a " is caught as a repeat of "a". Gives the message to
// show, or no value when the keyword may be added. The length is counted in UTF-16 units and may
// equal kMaxUnits; repeats are matched exactly, so "A" and "a" are two keywords.
std::optional<std::string> YVKeywordSetupViewController::refusalFor(const std::string& trimmed) const {
    if (trimmed.empty()) return std::string(kEmpty);
    if (yv::Text::utf16Length(trimmed) > kMaxUnits) return YVLocalizedString(kTooLong);
    if (std::find(keywords.begin(), keywords.end(), trimmed) != keywords.end()) return std::string(kRepeated);
    return std::nullopt;
}

void YVKeywordSetupViewController::addFromInput() {
    if (!addKeywordField) return;
    const std::string trimmed = keywordTrimmed(addKeywordField->text());
    if (auto refusal = refusalFor(trimmed)) {
        TMMessageCenter::defaultCenter()->sendMessage(*refusal, true);
        // Blank input is wiped, while a text that is too long or repeated stays in the field to be
        // corrected.
        if (trimmed.empty()) addKeywordField->setText("");
        return;
    }
    addKeywordField->setText("");
    // A copy, because `keywords` must go on matching the stored record: if the upload fails, the
    // tags on screen are still right.
    auto list = keywords;
    list.push_back(trimmed);
    uploadKeywords(list);
}

// Names the field once per keyword, in list order: "a" and "b" give "keyword=a&keyword=b". An
// empty list still names the field, without a value, so that deleting the last keyword has
// something to send.
std::string YVKeywordSetupViewController::queryFor(const std::vector<std::string>& list) {
    // Each value is escaped on its own (reserved characters included) before the pairs are
    // joined: escaping the joined text would leave a "&" or "=" inside a keyword as a separator,
    // cutting "R&D" in two or letting a keyword set another field.
    if (list.empty()) return "keyword=";
    std::string query;
    for (const auto& keyword : list) {
        if (!query.empty()) query += "&";
        query += "keyword=" + yv::Text::percentEscape(keyword);
    }
    return query;
}

bool YVKeywordSetupViewController::listsDiffer(const std::vector<std::string>& stored,
                                               const std::vector<std::string>& shown) {
    // Compared as multisets: counting the equal pairs of the two lists would take ["a", "a"]
    // and ["a", "b"] for the same list, and a removed duplicate would go unnoticed.
    auto a = stored, b = shown;
    // Sorting the copies makes the order irrelevant: "a", "b" and "b", "a" count as equal, while
    // "a", "a" and "a" differ in length.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a != b;
}

void YVKeywordSetupViewController::uploadKeywords(const std::vector<std::string>& list) {
    closeKeyboard();
    // The earlier upload loses its delegate, so its late reply cannot end the loading state or
    // reload the record on behalf of the new one.
    if (submitter) submitter->setDelegate(nullptr);
    submitter = YVProfileUpdate::makeSubmitter({}, self<YVKeywordSetupViewController>());
    // The list travels in the query, which is why makeSubmitter gets no fields. The URI has to be
    // complete before start.
    submitter->setURI(std::string(YVProfileUpdate::kURI) + "?" + queryFor(list));
    YVProfileUpdate::start(submitter);
}

void YVKeywordSetupViewController::onAddButtonClicked(UIButton*) {
    if (addKeywordField) addKeywordField->becomeFirstResponder();
}

void YVKeywordSetupViewController::onDeleteKeywordButtonClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t index = sender->tag();
    // The tag dates from when the buttons were built, but the list may have become shorter since;
    // erasing past its end would be undefined behaviour.
    if (index < 0 || index >= static_cast<int64_t>(keywords.size())) return;
    auto list = keywords;
    list.erase(list.begin() + index);
    uploadKeywords(list);
}

void YVKeywordSetupViewController::closeKeyboard() {
    if (addKeywordField) addKeywordField->resignFirstResponder();
}

void YVKeywordSetupViewController::popSelf() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool YVKeywordSetupViewController::textFieldShouldReturn(UITextField*) {
    // An accepted keyword closes the keyboard through uploadKeywords; a refused one leaves it open
    // for another try. Returning false stops the field's default handling of the key.
    addFromInput();
    return false;
}

void YVKeywordSetupViewController::updateUserInfoDone() {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    const std::vector<std::string> stored = user ? user->keyword : std::vector<std::string>{};
    // Compared before `keywords` is overwritten, as the old list is gone afterwards. The flag is
    // raised and not lowered here: going from "a" to "a", "b" sets it, and a later reload that
    // finds no difference keeps it set for the moment of leaving.
    if (listsDiffer(stored, keywords)) needToRefreshKeyWord = true;
    keywords = stored;
    updateKeywordLabels();
}

void YVKeywordSetupViewController::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                                    const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != submitter.get()) return;
    // A refusal inside the answer ends the same way as a failed load. Neither touches `keywords`,
    // so nothing has to be rolled back.
    if (auto failure = YVProfileUpdate::failureText(result)) return uploadFailed(*failure);
    TMMessageCenter::defaultCenter()->dissmissLoading();
    // The accepted list is not copied from the upload; it arrives with the reloaded record in
    // updateUserInfoDone.
    synchronize();
    updateKeywordLabels();
}

void YVKeywordSetupViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    if (!from || from != submitter.get()) return;
    uploadFailed(error.localizedDescription);
}

void YVKeywordSetupViewController::uploadFailed(const std::string& text) {
    TMMessageCenter::defaultCenter()->dissmissLoadingWithMessage(text, nullptr);
}

void YVKeywordSetupViewController::onKeyboardChange(const NSNotification& note) {
    double duration = 0;
    int64_t curve = 0;
    YVPublishFormPost::keyboardTiming(note, duration, curve);
    moveInputBar(yv::UIKeyboard::frameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey).size.height, duration);
}

void YVKeywordSetupViewController::onKeyboardHide(const NSNotification& note) {
    double duration = 0;
    int64_t curve = 0;
    YVPublishFormPost::keyboardTiming(note, duration, curve);
    // Height 0 stands for no keyboard, the case moveInputBar treats apart.
    moveInputBar(0, duration);
}

// Sets the scroll view's height and hangs the bar 2 points above its lower edge. With V = 568, B =
// 50 and h = 216 the scroll view gets 305 and the bar runs from 303 to 353, one point over the
// keyboard's top at 352. With h = 0 the scroll view takes the full 568 and the bar starts at 566,
// nearly all of it below the screen.
void YVKeywordSetupViewController::moveInputBar(double h, double duration) {
    if (!mainView || !inputBar) return;
    const double V = view()->bounds().size.height;
    const double B = inputBar->frame().size.height;
    UIView::animateWithDuration(duration, yv::weakBind(this, [h, V, B](YVKeywordSetupViewController& me) {
                                    CGRect scroll = me.mainView->frame();
                                    scroll.size.height = h == 0 ? V : V - B - h + 3;
                                    me.mainView->setFrame(scroll);
                                    CGRect bar = me.inputBar->frame();
                                    bar.origin.y = scroll.size.height - 2;
                                    me.inputBar->setFrame(bar);
                                }));
}

bool YVKeywordSetupViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Popping may drop the navigation stack's reference to this controller; the local one keeps it
    // alive until the method returns.
    auto keep = self<YVKeywordSetupViewController>();
    if (submitter) {
        submitter->stopRefresh();
        submitter->setDelegate(nullptr);
        submitter.reset();
    }
    auto& center = NSNotificationCenter::defaultCenter();
    // The first notification makes YVKeywordSetupCell read the user's record again, which is
    // needed only if the list changed during this visit. kChangedKeywordsNotification goes out on
    // every exit by the back item.
    if (needToRefreshKeyWord) {
        center.postNotificationName(YVKeywordSetupCell::kUpdateKeyWordFinishedNotification);
        center.postNotificationName(YVProfileUpdate::kNeedUpdateUserInfoNotification);
    }
    center.postNotificationName(kChangedKeywordsNotification);
    auto manager = YVUserInfoManager::share();
    // The shared manager outlives this screen, so its request is stopped and the delegate cleared
    // before the pop.
    manager->stopRequestUserInfo();
    manager->setDelegate(nullptr);
    popSelf();
    return true;
}
