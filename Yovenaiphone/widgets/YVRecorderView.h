#pragma once
// The hold-to-talk control: a round microphone button. A press records one utterance through
// the speech recognizer, a ripple ring and a volume disc move while recording, the button
// blinks while the speech is recognized, and the recognized text (or the failure) goes to the
// delegate. Styles, fixed at creation: 0 full-screen overlay with a close button, 1 panel of
// the composer's bottom bar, 2 panel of the home ask page; any other value gives an empty view.
//
// States: idle ("按住说话") → recording ("松开结束录音", on an accepted press) → released → 0.5 s
// later the recognizer is told to stop → recognizing ("识别中", blinking) → over (the answer:
// "按住说话" after a result, the error's text after a failure; style 0 closes after a result).
// A press is refused while recording or recognizing, for a double tap, off the button, and with
// the microphone denied (an alert explains where to allow it).
//
// What reaches the delegate, and when (these differ from a plain reading of the recognizer):
// - Only final deliveries: the recognizer also reports the growing text after every partial
//   answer of its server; those are not handed on, so a text is never delivered twice in
//   pieces (a composer inserts each delivery).
// - The view enters recognizing only when a recording really started (the recognizer reported
//   its start); otherwise the release returns it to idle. A release after a refused press does
//   nothing. Recognizing ends after kRecognizingTimeout seconds without an answer: back to idle.
//
// "HomepageEverShow" (user defaults) counts the results delivered without error; the home panel
// hides its hint once it is 3 or more. The delegate is held weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KZSpeechRecognizer/KZSpeechRecognizer.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIView.h"

class NSTimer;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class YVRecorderView;

// Both operations are required.
class YVRecorderViewDelegate {
public:
    virtual ~YVRecorderViewDelegate() = default;
    // recorderView:withResult:
    virtual void recorderViewWithResult(YVRecorderView* view, const std::string& result) = 0;
    // recorderView:withError: — the recognizer's error unchanged.
    virtual void recorderViewWithError(YVRecorderView* view, const NSError& error) = 0;
};

class YVRecorderView : public UIView, public KZSpeechRecognizerDelegate, public KZSpeechRecognizerVolumeDelegate {
public:
    enum Style : int64_t { kStyleFullScreen = 0, kStyleComposer = 1, kStyleHome = 2 };
    static constexpr const char* kEverShowKey = "HomepageEverShow";
    static constexpr const char* kIdleText = "按住说话";
    static constexpr const char* kRecordingText = "松开结束录音";
    static constexpr const char* kRecognizingText = "识别中";
    static constexpr const char* kMicrophoneDeniedText =
        "没有权限访问您的麦克风，请进入“系统设置>隐私>麦克风”开通访问权限。";
    static constexpr double kStopDelay = 0.5;
    static constexpr double kRippleInterval = 0.005;
    static constexpr double kBlinkInterval = 0.09;
    // Longer than the recognizer's own time-out, which answers every started recording.
    static constexpr double kRecognizingTimeout = KZSpeechRecognizer::kRecognizeTimeout + 5;
    static constexpr int64_t kMicrophoneImageTag = 77;
    static constexpr int64_t kCloseButtonTag = 88;

    // initWithFrame:style:
    static std::shared_ptr<YVRecorderView> create(const CGRect& frame, int64_t style);
    explicit YVRecorderView(const CGRect& frame);
    ~YVRecorderView() override;

    // initHomePageFullScreenStyleWithBlurImg: — the cover page's look of a style-0 view.
    void initHomePageFullScreenStyleWithBlurImg(const std::shared_ptr<UIImage>& image);

    std::shared_ptr<YVRecorderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVRecorderViewDelegate>& delegate) { delegate_ = delegate; }

    int64_t rememberStyle = 0;
    std::shared_ptr<UILabel> recoderLabel;    // the round button
    std::shared_ptr<UILabel> indicatorLabel;  // the hint line
    std::shared_ptr<UIButton> closeButton;    // style 0
    int64_t r = 44;
    double alphaValue = 1.0;
    int64_t volumn = 49;
    bool isRecording = false;
    bool isSearching = false;
    bool isOver = false;
    std::shared_ptr<NSTimer> timer;        // ripple
    std::shared_ptr<NSTimer> searchTimer;  // blink
    bool forHomePage = false;

    // The centre of the button in this style (tall screens differ).
    CGPoint buttonCenter() const;

    void hideTitleLabel();
    void setTitleColor(const std::string& hex);
    void setTitleColorBlack();
    void setTitleWhiteColor(bool white);
    void closeBtnClick();
    std::shared_ptr<UIImage> pb_takeSnapshot();

    // The delayed end of a recording.
    void stopRecord();

    // KZSpeechRecognizerDelegate
    int onRecordPrepared() override { return 0; }
    void onRecordStart() override;
    void onPartResults(const std::vector<std::string>& results) override;
    void onResults(const std::optional<std::vector<std::string>>& results) override;
    void onQuitQuietlyWithError(const std::vector<std::string>& results, const std::optional<NSError>& error) override;
    void onError(const NSError& error) override;
    void onTotalResultsWithError(const std::optional<std::vector<std::string>>& results,
                                 const std::optional<NSError>& error) override;
    // KZSpeechRecognizerVolumeDelegate
    void onUpdateVolumn(int volume) override;

    // The hint text of a recognizer error code.
    static std::string hintForErrorCode(int64_t code);
    // The text of a delivery: the entries in order, empty ones adding nothing.
    static std::string textOfResults(const std::optional<std::vector<std::string>>& results);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void drawRect(const CGRect& rect) override;

private:
    void build(int64_t style);
    bool touchOnSubview(UITouch* touch, UIEvent* event);
    void recorderClick();
    void resetDefaultState();
    void updatecylcle();
    void searchTextTimerFire();
    void updateLoading();
    void stopBlinking();
    void recognizingTimedOut();
    void showHint(bool shown);

    std::weak_ptr<YVRecorderViewDelegate> delegate_;
    std::shared_ptr<UIImageView> backgroundPicture_;
    bool usedRecognizer_ = false;
    bool recordingStarted_ = false;  // the recognizer reported the start of this press's recording
    bool partialPending_ = false;    // the next delivery is a partial one
    yv::CancelScope pendingStop_;
    yv::CancelScope recognizingGuard_;
};
