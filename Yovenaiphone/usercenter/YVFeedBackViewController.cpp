/*
 * Builds the feedback form in code and sends its text with one request at a time. A tap on the
 * submit button runs the length check, then the connection check, and a pass on both creates a
 * fresh provider with this controller as its delegate. The answer comes back through one of the
 * two model callbacks, which first make sure it belongs to the current provider, then take down
 * the loading toast and either close the form or leave it open with a message. Toasts go through
 * the shared message center, so they don't depend on this screen staying up.
 */
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVFeedBackContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVFeedBackProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Subtracted from the text view's height in viewDidLoad: on a 568-point screen with a 64-point bar
// the text view gets 568 - 64 - 270 = 234 points.
constexpr double kBottomRoom = 270;  // left for the keyboard under the text
}

// The hint label is made here and not in viewDidLoad, so it exists for the whole life of the
// controller; textViewDidBeginEditing uses it without a null check.
YVFeedBackViewController::YVFeedBackViewController() {
    feedBackPlaceHolderText = std::make_shared<UILabel>(CGRectMake(15, 8, 280, 20));
    feedBackPlaceHolderText->setText(kHint);
    feedBackPlaceHolderText->setFont(UIFont::systemFontOfSize(17));
    feedBackPlaceHolderText->setTextColor(colorFromHexString("#999999"));
    feedBackPlaceHolderText->setTextAlignment(NSTextAlignment::Left);
    feedBackPlaceHolderText->setBackgroundColor(UIColor::clearColor());
}

void YVFeedBackViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#ffffff"));
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    const double barHeight = YVTopBarHeight();
    const double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    const double width = root->bounds().size.width;

    // What the interface file holds: the gesture view under the bar and the text view in it.
    gestureView = std::make_shared<UIView>(CGRectMake(0, barHeight, width, screenHeight - barHeight));
    root->addSubview(gestureView);
    feedBackTextView =
        std::make_shared<UITextView>(CGRectMake(10, 10, width - 20, screenHeight - barHeight - kBottomRoom));
    feedBackTextView->setFont(UIFont::systemFontOfSize(17));
    feedBackTextView->setAccessibilityLabel("反馈内容");
    // Needed for the hint: as the text view's delegate the controller hears that editing begins
    // and hides the label laid over the text.
    feedBackTextView->setDelegate(self<YVFeedBackViewController>());
    gestureView->addSubview(feedBackTextView);
    feedBackTextView->addSubview(feedBackPlaceHolderText);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, barHeight));
    navigationBar->setLeftArrowBackItemWithWord("返回", "意见反馈", self<YVFeedBackViewController>());
    // The right item is only an empty view. The visible submit button is placed straight on the
    // bar further down, so its position comes from its own frame and not from the item layout.
    navigationBar->setRightItem(std::make_shared<UIBarButtonItem>(std::make_shared<UIView>()));
    root->addSubview(navigationBar);

    submitButton = UIButton::buttonWithType(UIButtonType::Custom);
    // From system version 7 on the bar also lies under the 20-point status bar, so the button
    // moves from y 7 to y 27. Its x is fixed: 270 + 46 ends at 316, just inside a 320-point width.
    submitButton->setFrame(CGRectMake(270, YVSystemVersionAtLeast7() ? 27 : 7, 46, 30));
    submitButton->setTitle("提交", UIControlStateNormal);
    submitButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    submitButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    submitButton->addTarget(self<YVFeedBackViewController>(), &YVFeedBackViewController::onSubmitButtonClicked,
                            UIControlEventTouchUpInside);
    navigationBar->addSubview(submitButton);
}

void YVFeedBackViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Asks for the focus once the form is on screen, so the user can type without tapping first.
    if (feedBackTextView) feedBackTextView->becomeFirstResponder();
}

void YVFeedBackViewController::textViewDidBeginEditing(UITextView*) { feedBackPlaceHolderText->setHidden(true); }

// Works on a copy without spaces, so the text that is sent keeps them. Dropping single bytes is
// sound in UTF-8, because the byte 0x20 never occurs inside a multi-byte character.
std::string YVFeedBackViewController::lengthRefusal(const std::string& text) {
    std::string withoutSpaces;
    withoutSpaces.reserve(text.size());
    for (char c : text)
        if (c != ' ') withoutSpaces.push_back(c);
    // Counts UTF-16 units, not bytes or visible characters. "a b" becomes "ab", counts 2 and
    // passes; "好 " counts 1 and is too short; one emoji outside the basic plane counts 2 and
    // passes. Exactly 500 is still accepted, 501 is not.
    const int64_t length = static_cast<int64_t>(yv::Text::utf16Length(withoutSpaces));
    if (length <= 1) return kTooShort;
    if (length > kMaxLength) return kTooLong;
    return "";
}

void YVFeedBackViewController::onSubmitButtonClicked() {
    const std::string text = feedBackTextView ? feedBackTextView->text() : std::string();
    auto center = TMMessageCenter::defaultCenter();
    // The length rule comes first, so a text that is too short or too long is refused for that
    // reason even when there is no connection. Both refusals return before a provider is made,
    // which leaves an earlier one untouched.
    if (auto refusal = lengthRefusal(text); !refusal.empty()) return center->sendMessage(refusal, true);
    if (!YVNetWorkStatus::isConnectionAvailable()) return center->sendMessage(kNoNetwork, true);

    auto login = YVLoginManager::sharedLoginManager();
    // Stays empty when no user record is held; the feedback is then sent without a user id instead
    // of being refused.
    std::optional<std::string> uid;
    if (login->userObject) uid = login->userObject->dataID;
    // Detaches the provider of an earlier try before it is replaced, so a late answer to that try
    // can't close the form or show a message for the new one.
    if (provider) provider->setDelegate(nullptr);
    provider = YVFeedBackProvider::createWithUserIDContent(uid, text);
    provider->setDelegate(self<YVFeedBackViewController>());
    // Feedback changes the service's data: the provider sends it even though a cached GET is
    // asked for, so a stored answer never stands for feedback that was not delivered.
    provider->startRetrieve(true);
    center->sendMessageWithLoading(kSending);
}

void YVFeedBackViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                            const std::shared_ptr<TMSerializable>& result) {
    // Second guard against a stale answer: only the provider stored last may change the screen.
    // The loading toast is left alone too, since it belongs to the newer request.
    if (!from || from != provider.get()) return;
    auto center = TMMessageCenter::defaultCenter();
    center->dissmissLoading();
    auto answer = std::dynamic_pointer_cast<YVFeedBackContainerObject>(result);
    if (!answer) return center->sendMessage(kNoAnswer, true);
    // A missing result record counts as success, as does status 0. With any other status the form
    // stays, and a missing or empty message is replaced by kNoMessage, so the toast is not blank.
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        return center->sendMessage(message && !message->empty() ? *message : std::string(kNoMessage), true);
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    center->sendMessage(kThanks, true);
}

void YVFeedBackViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != provider.get()) return;
    auto center = TMMessageCenter::defaultCenter();
    center->dissmissLoading();
    // Clears other toasts first, so the failure text is not mixed with or held up by an older
    // message.
    center->cancelAllMessage();
    // The user must learn that nothing was delivered; the text stays for another try.
    center->sendMessage(error.localizedDescription, true);
}

bool YVFeedBackViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// Unlike the back arrow, this way out also cancels toasts before it pops the form. The button
// index of an alert plays no part: each button ends up here.
void YVFeedBackViewController::PopSelf() {
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVFeedBackViewController::alertViewClickedButtonAtIndex(UIAlertView*, int64_t) { PopSelf(); }
