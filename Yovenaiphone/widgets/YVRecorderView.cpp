/*
 * Shows a round microphone button under a hint, records while the button is pressed and hands the
 * recognized text or an error to the delegate. Control runs from touchesBegan, which starts the
 * shared recognizer, through touchesEnded and a delayed stopRecord to onTotalResultsWithError, or
 * to recognizingTimedOut when no answer comes. isRecording covers the press, isSearching the wait
 * after it, and isOver says that an answer has arrived. One timer moves the ring that drawRect
 * paints, the other blinks the button during the wait. Views are made with create, since the
 * constructor adds no subviews.
 */
#include "Yovenaiphone/widgets/YVRecorderView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {
// A device whose screen mode measures 640 × 1136 pixels.
bool tallScreen() {
    const CGSize mode = UIScreen::mainScreen()->currentMode().size;
    return mode.width == 640 && mode.height == 1136;
}

// The page name under which a press is counted in the statistics; the home style shares the
// default name.
const char* pageOfStyle(int64_t style) {
    switch (style) {
        case YVRecorderView::kStyleFullScreen:
            return "YVRecorderView";
        case YVRecorderView::kStyleComposer:
            return "DetailQuestionAnswerViewController_comment";
        default:
            return "AnswerViewController";
    }
}

// The number of results delivered without an error so far, written by onTotalResultsWithError. A
// key that was never stored reads as 0.
int64_t everShowCount() { return NSUserDefaults::standardUserDefaults().integerForKey(YVRecorderView::kEverShowKey); }
}  // namespace

YVRecorderView::YVRecorderView(const CGRect& frame) : UIView(frame) {}

YVRecorderView::~YVRecorderView() {
    // A recognizer whose delegate was this view (now gone) hears nothing more; another view's
    // recognition is left alone.
    if (usedRecognizer_) {
        auto recognizer = KZSpeechRecognizer::sharedSpeechRecognizer();
        if (!recognizer->delegate()) recognizer->setDelegate(nullptr);
    }
}

std::shared_ptr<YVRecorderView> YVRecorderView::create(const CGRect& frame, int64_t style) {
    auto view = std::make_shared<YVRecorderView>(frame);
    // Runs after make_shared because the close button's target needs a shared reference to the
    // view, which does not exist inside the constructor.
    view->build(style);
    return view;
}

// Both build and drawRect ask here, so the button and the ring and disc around it keep one centre.
// An x of 160 is the middle of a view 320 points wide.
CGPoint YVRecorderView::buttonCenter() const {
    switch (rememberStyle) {
        case kStyleFullScreen:
            return tallScreen() ? CGPointMake(160, 394) : CGPointMake(160, 294);
        case kStyleComposer:
            return CGPointMake(160, 140);
        case kStyleHome:
            return tallScreen() ? CGPointMake(160, 170) : CGPointMake(160, 136);
        default:
            return CGPointZero;
    }
}

void YVRecorderView::build(int64_t style) {
    rememberStyle = style;
    // An unknown style leaves the labels and the close button null. The null checks in the other
    // methods and the style check in drawRect rest on this.
    if (style < kStyleFullScreen || style > kStyleHome) return;
    const bool tall = tallScreen();
    const double width = bounds().size.width;

    indicatorLabel = std::make_shared<UILabel>();
    const double hintTop = style == kStyleFullScreen ? (tall ? 180 : 100)
                           : style == kStyleComposer ? 17
                                                     : (tall ? 76 : 50);
    // Centres the 220-point label: in a view 320 wide it starts at 50.
    indicatorLabel->setFrame(CGRectMake((width - 220) / 2, hintTop, 220, 40));
    indicatorLabel->setTextAlignment(NSTextAlignment::Center);
    indicatorLabel->setBackgroundColor(UIColor::clearColor());
    // Keeps the hint out of hit testing, so a press on it lands on the view itself and
    // touchOnSubview turns it down.
    indicatorLabel->setUserInteractionEnabled(false);
    indicatorLabel->setTextColor(UIColor::blackColor());
    if (style == kStyleFullScreen) {
        indicatorLabel->setFont(UIFont::systemFontOfSize(20));
    } else if (style == kStyleComposer) {
        indicatorLabel->setNumberOfLines(0);
    } else {
        indicatorLabel->setFont(UIFont::boldSystemFontOfSize(14));
        indicatorLabel->setAlpha(0.8);
        indicatorLabel->setNumberOfLines(0);
        // Hides the hint for practised users: it shows at counts 0, 1 and 2 and is hidden from 3
        // on, the same limit as in hideTitleLabel and onTotalResultsWithError.
        indicatorLabel->setHidden(everShowCount() > 2);
    }
    indicatorLabel->setText(kIdleText);
    addSubview(indicatorLabel);

    recoderLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 88, 88));
    recoderLabel->setCenter(buttonCenter());
    // Half of the 88-point side, which makes the square a circle; clipping cuts the background to
    // it.
    recoderLabel->layer()->setCornerRadius(44);
    recoderLabel->setClipsToBounds(true);
    recoderLabel->setBackgroundColor(colorFromHexString("#0C82DA"));
    recoderLabel->setOpaque(true);
    // Labels ignore touches by default. Without this the hit test would pass over the button and
    // no press would start a recording.
    recoderLabel->setUserInteractionEnabled(true);
    auto microphone = std::make_shared<UIImageView>(style == kStyleHome ? CGRectMake(33, 27.5, 22, 33)
                                                                        : CGRectMake(31.5, 24, 25, 40));
    // The tag lets initHomePageFullScreenStyleWithBlurImg find this picture again and swap it, as
    // no member holds it.
    microphone->setTag(kMicrophoneImageTag);
    microphone->setImage(UIImage::imageNamed("newSpeaker.png"));
    recoderLabel->addSubview(microphone);
    addSubview(recoderLabel);

    if (style == kStyleFullScreen) {
        closeButton = UIButton::buttonWithType(UIButtonType::Custom);
        closeButton->setTag(kCloseButtonTag);
        closeButton->setFrame(CGRectMake(width - 50, frame().origin.y + 30, 40, 40));
        closeButton->setImage(UIImage::imageNamed("iconClose.png"), UIControlStateNormal);
        closeButton->addTarget(self<YVRecorderView>(), &YVRecorderView::closeBtnClick, UIControlEventTouchUpInside);
        addSubview(closeButton);
    }
}

// Restyles what build has made, so it comes after create; parts that the style lacks are skipped.
// forHomePage also changes the colours in drawRect and makes closeBtnClick fade the view out.
void YVRecorderView::initHomePageFullScreenStyleWithBlurImg(const std::shared_ptr<UIImage>& image) {
    forHomePage = true;
    // The picture drawn at the view's size lies behind everything (the platform used it as a
    // pattern colour of the view's background).
    backgroundPicture_ = std::make_shared<UIImageView>(bounds());
    if (image) {
        // A scale of 0 means the screen's own scale, which keeps the picture sharp. The image has
        // to be fetched before the context ends, because it is read from the current context.
        UIGraphicsBeginImageContextWithOptions(bounds().size, false, 0);
        UIImageDrawInRect(*image, bounds());
        backgroundPicture_->setImage(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
    }
    // Index 0 puts the picture behind the subviews that build added; on top it would cover the
    // button.
    insertSubviewAtIndex(backgroundPicture_, 0);
    if (indicatorLabel) {
        indicatorLabel->setTextColor(colorFromHexString("#444444"));
        indicatorLabel->setFont(UIFont::systemFontOfSize(19));
        indicatorLabel->setAlpha(0.8);
    }
    if (recoderLabel) {
        recoderLabel->setBackgroundColor(UIColor::whiteColor());
        if (auto picture = std::dynamic_pointer_cast<UIImageView>(recoderLabel->viewWithTag(kMicrophoneImageTag)))
            picture->setImage(UIImage::imageNamed("newSpeakerHome.png"));
    }
    if (closeButton) closeButton->setImage(UIImage::imageNamed("iconCloseHome.png"), UIControlStateNormal);
}

// ---- hint ----

void YVRecorderView::showHint(bool shown) {
    if (indicatorLabel) indicatorLabel->setHidden(!shown);
}

// The hint ends up hidden only once the stored count has reached 3; with a count of 2 it is shown
// again. The idle text is restored in both cases.
void YVRecorderView::hideTitleLabel() {
    if (!indicatorLabel) return;
    indicatorLabel->setHidden(true);
    if (everShowCount() < 3) indicatorLabel->setHidden(false);
    indicatorLabel->setText(kIdleText);
}

void YVRecorderView::setTitleColor(const std::string& hex) {
    if (indicatorLabel) indicatorLabel->setTextColor(colorFromHexString(hex));
}

void YVRecorderView::setTitleColorBlack() {
    if (indicatorLabel) indicatorLabel->setTextColor(UIColor::blackColor());
}

void YVRecorderView::setTitleWhiteColor(bool white) {
    if (indicatorLabel) indicatorLabel->setTextColor(colorFromHexString(white ? "#FFFFFF" : "#666666"));
}

void YVRecorderView::closeBtnClick() {
    // Removal can release the superview's reference, which may be the last one; this local owner
    // keeps the view alive until the method returns.
    auto keep = self<YVRecorderView>();
    if (!forHomePage) {
        removeFromSuperview();
        return;
    }
    // Removal waits for the completion step, since a view taken out at once would show no fade.
    UIView::animateWithDuration(0.3, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(this, [](YVRecorderView& v) { v.setAlpha(0); }),
                                yv::weakBind(this, [](YVRecorderView& v) { v.removeFromSuperview(); }));
}

std::shared_ptr<UIImage> YVRecorderView::pb_takeSnapshot() {
    UIGraphicsBeginImageContextWithOptions(bounds().size, false, UIScreen::mainScreen()->scale());
    // Passing true draws the view after pending changes have been applied, so the snapshot matches
    // the latest state.
    drawViewHierarchyInRect(bounds(), true);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// ---- touches ----

bool YVRecorderView::touchOnSubview(UITouch* touch, UIEvent* event) {
    auto hit = hitTest(touch->locationInView(this), event);
    return hit && hit.get() != this;
}

void YVRecorderView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty() || !recoderLabel) return;
    auto keep = self<YVRecorderView>();
    UITouch* touch = touches.front().get();
    // In the home style a press on the button brings back a hint that was hidden by the count,
    // even if the checks below then refuse the press.
    if (rememberStyle == kStyleHome && CGRectContainsPoint(recoderLabel->frame(), touch->locationInView(this)))
        showHint(true);
    // Refuses a repeated tap, a touch beside the subviews, a second press during a recording and a
    // press while an answer is still awaited.
    if (touch->tapCount() >= 2 || !touchOnSubview(touch, event) || isRecording || isSearching) return;
    // The authorization query exists from system version 7.0 on, so older systems skip it. Only a
    // plain denial stops here; a permission not yet decided goes on to the recognizer. Returning
    // before isRecording is set makes touchesEnded ignore the release.
    if (yv::DeviceProfile::current().systemVersionNumber() >= 7.0 &&
        AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio) == AVAuthorizationStatusDenied) {
        auto alert = std::make_shared<UIAlertView>("", YVLocalizedString(kMicrophoneDeniedText), nullptr, "确定");
        alert->show();
        return;
    }
    isRecording = true;
    indicatorLabel->setText(kRecordingText);
    // A stop still pending from an earlier press must not end this recording.
    pendingStop_.cancel();
    // Both flags belong to one recognition and are cleared before start, so that leftovers from
    // the last press do not mislead stopRecord and nothing reported for this press is wiped.
    recordingStarted_ = false;
    partialPending_ = false;
    recorderClick();
    // Tells the destructor that this view may have been the shared recognizer's delegate.
    usedRecognizer_ = true;
    KZSpeechRecognizer::sharedSpeechRecognizer()->start(keep);
    YVStatisticsManager::buttonClickedAtPageToPageExtra("voiceBtn", pageOfStyle(rememberStyle), std::nullopt,
                                                        std::nullopt);
}

void YVRecorderView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty() || !recoderLabel) return;
    UITouch* touch = touches.front().get();
    if (touch->tapCount() >= 2 || !touchOnSubview(touch, event)) return;
    // Only the release of an accepted press ends a recording.
    if (!isRecording) return;
    // Cleared at once, while the recognizer runs on for kStopDelay. A new press is therefore
    // possible in that time, and touchesBegan cancels the pending stop for it.
    isRecording = false;
    yv::RunLoop::main().postDelayed(kStopDelay, pendingStop_.bind(this, &YVRecorderView::stopRecord));
}

// ---- recording and recognizing ----

void YVRecorderView::recorderClick() {
    // The old timer must end first; two running timers would move the ring at twice the speed.
    if (timer) timer->invalidate();
    timer = NSTimer::scheduledTimerWithTimeInterval(kRippleInterval, true,
                                                    yv::weakBind(this, &YVRecorderView::updatecylcle));
    // Takes the first step at once and does not wait for a whole interval.
    timer->fire();
    // Opens a new round: while isOver is set, stopRecord and searchTextTimerFire return early.
    isOver = false;
    stopBlinking();
}

// Back to the resting look: the ring's radius equals the button's 44, and the disc's 49 leaves a
// rim of 5 points around it. The timer is stopped but not released; callers reset the pointer.
void YVRecorderView::resetDefaultState() {
    if (timer) timer->invalidate();
    r = 44;
    alphaValue = 1.0;
    volumn = 49;
    if (recoderLabel) recoderLabel->setAlpha(1.0);
}

// Ends the listening part of a press and starts the wait for the answer. isOver is read after the
// recognizer's stop(), so an answer delivered during that call is noticed too, and its hint is not
// overwritten.
void YVRecorderView::stopRecord() {
    auto keep = self<YVRecorderView>();
    KZSpeechRecognizer::sharedSpeechRecognizer()->stop();
    resetDefaultState();
    setNeedsDisplay();
    if (timer) timer->invalidate();
    timer.reset();
    if (isSearching || isOver) return;  // the answer came first and set the hint
    if (!recordingStarted_) {
        // Nothing is being recognized: no answer will come.
        indicatorLabel->setText(kIdleText);
        return;
    }
    indicatorLabel->setText(kRecognizingText);
    // Set before the blinking starts, because searchTextTimerFire runs updateLoading at once and
    // that dims the button only while isSearching is true.
    isSearching = true;
    searchTextTimerFire();
    // A timeout left from an earlier wait would otherwise cut this one short.
    recognizingGuard_.cancel();
    yv::RunLoop::main().postDelayed(kRecognizingTimeout,
                                    recognizingGuard_.bind(this, &YVRecorderView::recognizingTimedOut));
}

// The way out when no answer comes: with isSearching left set, touchesBegan would refuse later
// presses. The delegate is not told.
void YVRecorderView::recognizingTimedOut() {
    if (!isSearching) return;
    isSearching = false;
    stopBlinking();
    resetDefaultState();
    indicatorLabel->setText(kIdleText);
}

void YVRecorderView::searchTextTimerFire() {
    // Once the answer is in there is nothing to wait for, so no blinking starts.
    if (isOver) return;
    stopBlinking();
    searchTimer = NSTimer::scheduledTimerWithTimeInterval(kBlinkInterval, true,
                                                          yv::weakBind(this, &YVRecorderView::updateLoading));
    searchTimer->fire();
}

void YVRecorderView::stopBlinking() {
    if (searchTimer) searchTimer->invalidate();
    searchTimer.reset();
}

// One step of the ripple. In a view 320 wide half is 160, so the ring grows from 44 by 1 a tick
// and fades by 1 / 116; after 116 ticks it reaches 160 with its alpha near 0 and starts again at
// 44. The check on half - 44 prevents a division by zero in a view 88 wide.
void YVRecorderView::updatecylcle() {
    const double half = bounds().size.width / 2;
    r += 1;
    if (half - 44 > 0) alphaValue += -1.0 / (half - 44);
    if (r >= half) r = 44;
    if (alphaValue <= 0) alphaValue = 1.0;
    setNeedsDisplay();
}

// Lowers the button's alpha by 0.1 a tick and jumps back to 1.0 once it is below 0.1, which gives
// the blinking. When isSearching is false, a tick simply restores full alpha.
void YVRecorderView::updateLoading() {
    if (!recoderLabel) return;
    if (isSearching && recoderLabel->alpha() >= 0.1)
        recoderLabel->setAlpha(recoderLabel->alpha() - 0.1);
    else
        recoderLabel->setAlpha(1.0);
}

// stopRecord reads this to tell whether there is a recognition whose answer is worth waiting for.
void YVRecorderView::onRecordStart() { recordingStarted_ = true; }

// Marks the next onTotalResultsWithError as an interim delivery. The three callbacks after this
// one clear the mark, so a delivery that follows them counts as final.
void YVRecorderView::onPartResults(const std::vector<std::string>&) { partialPending_ = true; }
void YVRecorderView::onResults(const std::optional<std::vector<std::string>>&) { partialPending_ = false; }
void YVRecorderView::onQuitQuietlyWithError(const std::vector<std::string>&, const std::optional<NSError>&) {
    partialPending_ = false;
}
void YVRecorderView::onError(const NSError&) { partialPending_ = false; }

// Louder speech widens the disc: a volume of 0 gives radius 49 and 20 gives 69. No redraw is asked
// for here; the ripple timer's next tick paints it.
void YVRecorderView::onUpdateVolumn(int volume) { volumn = volume + 49; }

// Joins the entries in order with nothing between them, so "你好" and "吗" become "你好吗". No results
// give an empty text.
std::string YVRecorderView::textOfResults(const std::optional<std::vector<std::string>>& results) {
    std::string text;
    if (results)
        for (const auto& entry : *results) text += entry;
    return text;
}

// Codes 2, 11, 12 and 13 share one hint, and a code that is not listed, such as 3, gets the
// general one that asks for another try.
std::string YVRecorderView::hintForErrorCode(int64_t code) {
    switch (code) {
        case 1:
            return "录音超时";
        case 2:
        case 11:
        case 12:
        case 13:
            return "网络不给力";
        case 6:
            return "没听清您说了什么";
        case 9:
            return "禁止操作";
        default:
            return "识别错误，请重试";
    }
}

void YVRecorderView::onTotalResultsWithError(const std::optional<std::vector<std::string>>& results,
                                             const std::optional<NSError>& error) {
    if (partialPending_) {
        // The text so far of a recognition that goes on: the final delivery carries all of it.
        partialPending_ = false;
        return;
    }
    auto keep = self<YVRecorderView>();
    // The waiting state and its timeout end first, so new presses are accepted again and
    // recognizingTimedOut cannot replace the hint set below.
    isSearching = false;
    recognizingGuard_.cancel();
    const std::string text = textOfResults(results);
    resetDefaultState();
    if (timer) timer->invalidate();
    timer.reset();
    stopBlinking();
    setNeedsDisplay();
    // A stopRecord still pending from the release finds this set and leaves the hint alone.
    isOver = true;
    if (!indicatorLabel) return;
    // An error wins over any text that came with it: the text is dropped, the count stays as it is
    // and a full-screen view stays open for another try.
    if (error) {
        if (rememberStyle == kStyleHome) showHint(true);
        indicatorLabel->setText(hintForErrorCode(error->code));
        if (auto d = delegate()) d->recorderViewWithError(this, *error);
        return;
    }
    const int64_t count = everShowCount();
    // The count is judged before it is raised. In the home style a stored 2 still shows the hint
    // and saves 3, and the next result hides it; the other styles show it regardless.
    showHint(!(rememberStyle == kStyleHome && count >= 3));
    NSUserDefaults::standardUserDefaults().setInteger(count + 1, kEverShowKey);
    // The delegate hears the result before the full-screen view closes itself below; the local
    // owner taken above keeps the view valid even if the delegate lets go of it.
    if (auto d = delegate()) d->recorderViewWithResult(this, text);
    indicatorLabel->setText(kIdleText);
    if (rememberStyle == kStyleFullScreen) closeBtnClick();
}

// ---- drawing ----

void YVRecorderView::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || rememberStyle < kStyleFullScreen || rememberStyle > kStyleHome) return;
    const CGPoint c = buttonCenter();
    // The ring is one point smaller in the home style, so at rest its radius is 43.
    const double ring = rememberStyle == kStyleHome ? r - 1 : r;
    const UIColor ringColor = forHomePage ? UIColor(1, 1, 1, alphaValue) : UIColor(0.5111, 0.7451, 0.9647, alphaValue);
    // The square has sides of 2 * ring and the corner radius passed last is half of that, so the
    // outline is a circle.
    ctx->strokeRect(CGRectMake(c.x - ring, c.y - ring, 2 * ring, 2 * ring), ringColor, 1, ring);
    UIColor disc = forHomePage                   ? UIColor(0.5, 0.5, 0.5, 0.1)
                   : rememberStyle == kStyleHome ? UIColor(0x9B / 255.0, 0x9B / 255.0, 0x9B / 255.0, 0.35)
                                                 : UIColor(0xB6 / 255.0, 0xD9 / 255.0, 0xF4 / 255.0, 1);
    // Painted after the ring, so it lies over the ring's inner part. The button is a subview and
    // therefore appears on top of both.
    ctx->fillEllipse(CGRectMake(c.x - volumn, c.y - volumn, 2.0 * volumn, 2.0 * volumn), disc);
}
