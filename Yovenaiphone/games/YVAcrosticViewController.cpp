/*
 * Runs the acrostic writer's screen: three boards (menu, poems, failure) lie over one backboard
 * that folds shut and opens again between them. A request folds the backboard under a loading
 * cover; the provider's answer then selects the poem board or the failure board, makes it current
 * and opens the backboard. currentView is a plain pointer to one of the boards this screen owns,
 * and it decides what is visible, which board animates and whether a shake counts. Setting it and
 * calling hideAllViews belong together, apart from the moves that delay the hiding until an
 * animation ends.
 */
#include "Yovenaiphone/games/YVAcrosticViewController.h"

#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVAcrosticProvider.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVAcrosticToolManager.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/FCASSnowView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/AudioServices.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// The built-in poems of the first visit: six five-character lines, heads 有问题来悠维.
const char* const kSamples[YVAcrosticViewController::kSampleCount][6] = {
    {"_有风拂柳绿", "_问君何所思", "_题诗寄远方", "_来时花正好", "_悠然见南山", "_维舟待月明"},
    {"_有月照高楼", "_问路向春山", "_题名留石上", "_来去任清风", "_悠悠白云间", "_维心自安然"},
    {"_有朋自远方", "_问茶话桑麻", "_题壁墨犹香", "_来日约同游", "_悠歌伴酒长", "_维愿岁月好"},
    {"_有梦寄星河", "_问天何处高", "_题字落花笺", "_来鸿带信归", "_悠扬笛声远", "_维舟向江南"},
    {"_有雪映梅开", "_问春几时来", "_题诗红叶上", "_来燕绕画梁", "_悠然坐窗前", "_维持一片心"},
    {"_有情天不老", "_问心无所求", "_题书寄故人", "_来年花更红", "_悠闲度时光", "_维君共此生"},
    {"_有酒对青山", "_问月几时圆", "_题画添新韵", "_来客话家常", "_悠长岁月好", "_维新日日新"},
    {"_有花开满园", "_问蝶为谁忙", "_题词赠知己", "_来往皆欢颜", "_悠游在人间", "_维和且安康"},
    {"_有灯照归途", "_问路不迷茫", "_题匾挂高堂", "_来福满门庭", "_悠远钟声起", "_维夜静无声"},
    {"_有书香满屋", "_问学到天明", "_题名金榜上", "_来年更登高", "_悠思伴灯黄", "_维志在四方"},
    {"_有山青且秀", "_问水绿如蓝", "_题诗江畔柳", "_来看晚霞红", "_悠然忘归路", "_维美是家乡"},
};
constexpr const char* kFailNoPoem[] = {"此文难以成诗", "换一句试试吧"};
constexpr const char* kFailNetwork[] = {"网络不给力", "请稍后再试"};
// The platform's default URL escaping leaves a URL's reserved characters (and escapes already
// made) as they are.
constexpr const char* kURLCharacters = "!#$&'()*+,/:;=?@[]%";

// Keeps the URL's structure: "a&b" stays as it is, so this suits a whole address but not a single
// value.
std::string escapeURL(const std::string& url) { return yv::Text::percentEscape(url, kURLCharacters); }
// Without the list of kept characters the separators are escaped too, so "a&b" becomes "a%26b" and
// stays one value.
std::string escapeValue(const std::string& value) { return yv::Text::percentEscape(value); }

// The one sound of the page turn, shared by every writer screen of the process.
SystemSoundID& pageSoundSlot() {
    static SystemSoundID slot = 0;
    return slot;
}
}  // namespace

// ---- creation and layout ----

std::shared_ptr<YVAcrosticViewController> YVAcrosticViewController::create() {
    auto screen = std::make_shared<YVAcrosticViewController>();
    // Asking for the view loads it, which runs viewDidLoad; the other factories use the boards
    // right after this function.
    screen->view();
    // A close notification takes the same path as the close button. The destructor removes the
    // observer again.
    NSNotificationCenter::defaultCenter().addObserver(
        screen, kCloseNotification, yv::weakBind(screen.get(), &YVAcrosticViewController::popBackButtonClicked));
    return screen;
}

std::shared_ptr<YVAcrosticViewController> YVAcrosticViewController::createWithTextWithToWhomTypeWithFormatType(
    const std::string& text, int32_t toWhomType, int32_t formatType) {
    auto screen = create();
    // Starts while the menu is still current, so it is the menu that gets the disappear call.
    // After that the poem board becomes current, and the menu is no longer the board being left
    // when the answer arrives.
    screen->startProviderWithTextWithToWhomTypeWithFormatType(text, toWhomType, formatType);
    screen->currentView = screen->textView.get();
    screen->hideAllViews();
    screen->menuView->showButtons(false);
    screen->menuView->startDisappearAnimationWithDuration(0, 0);
    return screen;
}

std::shared_ptr<YVAcrosticViewController>
YVAcrosticViewController::createWithTextWithToWhomTypeWithFormatTypeWithFirstPoem(
    const std::string& text, int32_t toWhomType, int32_t formatType,
    const std::shared_ptr<YVAcrosticContainerObject>& firstPoem) {
    auto screen = createWithTextWithToWhomTypeWithFormatType(text, toWhomType, formatType);
    // Set after the request has started, so this relies on the answer being delivered later;
    // modelDidFinishLoadWithResult then puts the poem first.
    screen->firstPoemFromCollect = firstPoem;
    return screen;
}

YVAcrosticViewController::~YVAcrosticViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

double YVAcrosticViewController::openHeight() { return YVAcrosticBaseView::contentAreaSize().height; }

// Builds from back to front: backdrop, backboard with its bottom bar, the three boards, then the
// close button and title. The menu must exist before the loop that copies its background colour to
// the other boards.
void YVAcrosticViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGSize size = root->bounds().size;

    backdrop = YVGamePicture::viewNamed("acrostic_bac.jpg", size);
    root->addSubview(backdrop);

    auto board = YVGamePicture::viewNamed("acrostic_bg.png", {300, 390});
    const CGSize boardSize = board->bounds().size;
    // The scroll view serves as a window on the backboard picture, not for scrolling. The picture
    // keeps its full size as content, and changing the window's height rolls it open or shut.
    bgBoardView = std::make_shared<UIScrollView>(
        CGRectMake((size.width - boardSize.width) / 2, kBoardTop, boardSize.width, kMiddleHeight));
    bgBoardView->scrollEnabled = false;
    bgBoardView->setBackgroundColor(UIColor::clearColor());
    bgBoardView->setContentSize(boardSize);
    bgBoardView->addSubview(board);
    root->addSubview(bgBoardView);

    bgBoardBottomView = YVGamePicture::viewNamed("acrostic_bgBottomBar.png", {boardSize.width, 20});
    root->addSubview(bgBoardBottomView);
    setBoardHeight(kMiddleHeight);

    // The boards end at the screen's bottom: a board the view's full height, starting T down,
    // would put the write-a-poem button (53 points above the board's bottom) half off screen.
    const CGRect boardFrame = CGRectMake(0, kBoardTop, size.width, size.height - kBoardTop);
    menuView = YVAcrosticMenuView::make(boardFrame);
    textView = YVAcrosticTextView::make(boardFrame);
    failView = YVAcrosticFailedView::make(boardFrame);
    for (YVAcrosticBaseView* b :
         {static_cast<YVAcrosticBaseView*>(textView.get()), static_cast<YVAcrosticBaseView*>(failView.get())}) {
        b->setBackgroundColor(menuView->backgroundColor());
        CGRect area = b->bgView->frame();
        // Turns the backboard's position into the board's own coordinates. Both start at
        // kBoardTop, so the result is 0 and the content begins at the backboard's upper edge.
        area.origin.y = bgBoardView->frame().origin.y - kBoardTop;
        b->bgView->setFrame(area);
    }
    menuView->delegate = self<YVAcrosticViewController>();
    textView->delegate = self<YVAcrosticViewController>();
    failView->delegate = self<YVAcrosticViewController>();
    root->addSubview(menuView);
    root->addSubview(textView);
    root->addSubview(failView);

    closeButton = UIButton::buttonWithType(UIButtonType::Custom);
    closeButton->setFrame(CGRectMake(size.width - 50, 20, 50, 50));
    closeButton->setImage(UIImage::imageNamed("acrostic_close.png"), UIControlStateNormal);
    closeButton->addTarget(self<YVAcrosticViewController>(), &YVAcrosticViewController::popBackButtonClicked,
                           UIControlEventTouchUpInside);
    root->addSubview(closeButton);
    root->bringSubviewToFront(closeButton.get());

    titleView = YVGamePicture::viewNamed("acrostic_title.png", {120, 30});
    titleView->setCenter(CGPointMake(size.width / 2, closeButton->center().y));
    root->addSubview(titleView);

    currentView = menuView.get();
    hideAllViews();
}

// ---- boards and backboard ----

void YVAcrosticViewController::hideAllViews() {
    menuView->setHidden(true);
    textView->setHidden(true);
    failView->setHidden(true);
    if (currentView) currentView->setHidden(false);
}

// The bar's position is derived from the backboard's frame and overlaps its lower edge by 7
// points. Change the height through here, or the bar is left behind; a new origin must be set
// before the call.
void YVAcrosticViewController::setBoardHeight(double height) {
    CGRect f = bgBoardView->frame();
    f.size.height = height;
    bgBoardView->setFrame(f);
    CGRect bar = bgBoardBottomView->frame();
    bar.origin = CGPointMake(f.origin.x, f.origin.y + height - 7);
    bgBoardBottomView->setFrame(bar);
}

void YVAcrosticViewController::springBoardTo(double height, double duration, UIView::Completion completion) {
    YVAcrosticToolManager::myAnimateWithDuration(
        duration, 0, 0.8, 0.5, UIViewAnimationOptionCurveEaseIn,
        yv::weakBind(this, [height](YVAcrosticViewController& s) { s.setBoardHeight(height); }), std::move(completion));
}

// When the menu is the board being left, it is shown again and sent behind the other views instead
// of vanishing at once. The hideAllViews at the end of the opening animation then hides it.
void YVAcrosticViewController::makeCurrent(YVAcrosticBaseView* board) {
    YVAcrosticBaseView* previous = currentView;
    currentView = board;
    hideAllViews();
    if (previous == menuView.get()) {
        menuView->setHidden(false);
        view()->sendSubviewToBack(menuView.get());
    }
}

// With a board, this folds the backboard, swaps the boards while it is shut and opens again: to
// the middle height for the menu, to the full height for the others. With null it stays shut under
// the loading cover until the provider answers. The old board's disappearing and the folding share
// one duration, 0.5 from the menu and 0.8 otherwise.
void YVAcrosticViewController::bgViewAnimateToCloseWithFinishCurrentView(YVAcrosticBaseView* board) {
    if (!board) YVLoadingCoverManager::defaultManager()->showAcrosticFestivalLoadingWithContent(kWaitingText);
    const double d = currentView == menuView.get() ? 0.5 : 0.8;
    if (currentView) currentView->startDisappearAnimationWithDuration(d, 0);
    springBoardTo(kClosedHeight, d, yv::weakBind(this, [board](YVAcrosticViewController& s) {
                      if (!board) return;
                      s.makeCurrent(board);
                      if (board == s.menuView.get())
                          s.bgViewAnimateToMiddle();
                      else
                          s.bgViewAnimateToOpen();
                  }));
}

// Fades the current board in while the backboard opens, so the caller must have set currentView
// and filled the board first. The snow is lifted back over the boards; it is null before the
// screen first appears.
void YVAcrosticViewController::bgViewAnimateToOpen() {
    const double d = 0.8;
    if (currentView) currentView->startAppearAnimationWithDuration(d, 0);
    if (snowView) view()->bringSubviewToFront(snowView.get());
    springBoardTo(openHeight(), d, yv::weakBind(this, &YVAcrosticViewController::hideAllViews));
}

void YVAcrosticViewController::bgViewAnimateToMiddle() {
    // The target board may still be hidden here, and a hidden board would show nothing of its
    // appear animation.
    if (currentView) currentView->setHidden(false);
    const double d = 0.8;
    if (currentView) currentView->startAppearAnimationWithDuration(d, 0);
    if (snowView) view()->bringSubviewToFront(snowView.get());
    springBoardTo(kMiddleHeight, d, yv::weakBind(this, &YVAcrosticViewController::hideAllViews));
}

// Folds the open backboard towards its middle: the upper edge moves down while the height shrinks
// to the closed strip. The completion unfolds it again, while the text board runs its own line
// animation alongside.
void YVAcrosticViewController::shakeAnimationStartToCloseWithDuration(float duration) {
    // The strip's lower edge lies on the open backboard's middle line.
    const double y = kBoardTop + (openHeight() > 320 ? 161 : 126);
    UIView::animateWithDuration(
        duration, 0, 0,
        yv::weakBind(this,
                     [y](YVAcrosticViewController& s) {
                         CGRect f = s.bgBoardView->frame();
                         // The new origin goes in first, because setBoardHeight reads it to place
                         // the bottom bar.
                         s.bgBoardView->setFrame(CGRectMake(f.origin.x, y, f.size.width, kClosedHeight));
                         s.setBoardHeight(kClosedHeight);
                     }),
        yv::weakBind(this, [duration](YVAcrosticViewController& s) {
            // The extra 0.3 s equals the delay the poem board adds before the lines of its next
            // poem.
            s.shakeAnimationStartToOpenWithDuration(duration + 0.3f);
        }));
}

void YVAcrosticViewController::shakeAnimationStartToOpenWithDuration(float duration) {
    YVAcrosticToolManager::myAnimateWithDuration(
        duration, 0, 0.8, 1.0, UIViewAnimationOptionCurveLinear,
        yv::weakBind(this,
                     [](YVAcrosticViewController& s) {
                         CGRect f = s.bgBoardView->frame();
                         s.bgBoardView->setFrame(CGRectMake(f.origin.x, kBoardTop, f.size.width, openHeight()));
                         s.setBoardHeight(openHeight());
                     }),
        [](bool) {});
}

// ---- the request ----

std::string YVAcrosticViewController::requestKey(int32_t toWhomType, int32_t formatType) {
    const char* format = formatType == 1 ? "wydj" : formatType == 2 ? "qyct" : formatType == 3 ? "qydj" : "wyct";
    return std::string(format) + "_" + (toWhomType == 1 ? "lover" : "friend");
}

void YVAcrosticViewController::startProviderWithTextWithToWhomTypeWithFormatType(const std::string& text,
                                                                                 int32_t toWhomType,
                                                                                 int32_t formatType) {
    // Must run before the next lines, since it brings up the loading cover whose frame they move
    // down by 100 points.
    bgViewAnimateToCloseWithFinishCurrentView(nullptr);
    if (auto cover = YVLoadingCoverManager::defaultManager()->loadingView) {
        CGRect f = cover->frame();
        f.origin.y += 100;
        cover->setFrame(f);
    }
    TMParams params{{"query", text}, {requestKey(toWhomType, formatType), "true"}, {"count", "30"}};
    // Replacing the provider also retires the previous request: the callbacks compare the sender
    // with this pointer and ignore any other.
    provider = YVAcrosticProvider::createWithParamsAndDataObjectClass(params, &YVAcrosticObject::classInfo());
    provider->setDelegate(self<YVAcrosticViewController>());
    provider->startRefresh();
}

void YVAcrosticViewController::modelDidFinishLoadWithResult(TMDataProvider* p,
                                                            const std::shared_ptr<TMSerializable>& result) {
    if (!provider || p != provider.get()) return;  // an answer to a replaced request
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // A missing result or one of another type gives an empty poem list and so leads to the failure
    // board, just like an answer without poems.
    auto answer = std::dynamic_pointer_cast<YVAcrosticObject>(result);
    YVAcrosticTextView::Poems poems = answer ? answer->poem : YVAcrosticTextView::Poems{};
    // The collected poem goes in front and is used once; without the reset it would turn up again
    // in the next answer. With it the list is not empty, so the poem board opens even when the
    // service found nothing.
    if (firstPoemFromCollect) {
        poems.insert(poems.begin(), firstPoemFromCollect);
        firstPoemFromCollect = nullptr;
    }
    YVAcrosticBaseView* target = nullptr;
    if (!poems.empty()) {
        // The lines must be laid out before bgViewAnimateToOpen, which starts this board's appear
        // animation.
        textView->SetText(poems);
        target = textView.get();
    } else {
        failView->SetInfoLabelTextSecondLabelText(kFailNoPoem[0], kFailNoPoem[1]);
        target = failView.get();
    }
    // The backboard was already told to fold when the request began, so this goes straight to
    // opening.
    makeCurrent(target);
    bgViewAnimateToOpen();
}

void YVAcrosticViewController::modelDidFinishLoadWithError(TMDataProvider* p, const NSError&) {
    if (!provider || p != provider.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    failView->SetInfoLabelTextSecondLabelText(kFailNetwork[0], kFailNetwork[1]);
    // Unlike a successful answer, an error goes through the closing move, whose completion makes
    // the failure board current and opens it. The texts are set beforehand so they are in place by
    // then.
    bgViewAnimateToCloseWithFinishCurrentView(failView.get());
}

// ---- board callbacks ----

void YVAcrosticViewController::YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType(
    const std::string& text, int32_t toWhomType, int32_t formatType) {
    startProviderWithTextWithToWhomTypeWithFormatType(text, toWhomType, formatType);
}

void YVAcrosticViewController::YVAcrosticTextViewFlipToMenuView() {
    // Unhides the menu before the move starts; it becomes the current board only when the
    // backboard has closed.
    menuView->setHidden(false);
    bgViewAnimateToCloseWithFinishCurrentView(menuView.get());
}

void YVAcrosticViewController::YVAcrosticFailedViewFlip() {
    menuView->setHidden(false);
    menuView->showButtons(true);
    bgViewAnimateToCloseWithFinishCurrentView(menuView.get());
}

void YVAcrosticViewController::YVAcrosticTextViewShareWithTextWithUrl(const std::vector<std::string>&,
                                                                      const std::optional<std::string>& url) {
    // The user's name and photo are values of the page's query: a name holding "&" or "="
    // must not add parameters of its own.
    std::string page = escapeURL(url.value_or(""));
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    if (user)
        page += "&name=" + escapeValue(user->name.value_or("")) + "&headPic=" + escapeValue(user->photo.value_or(""));

    auto panel = std::make_shared<YVShareViewController>("YVShareViewController");
    panel->setShareMode(2);
    panel->setShareUrl(page + "&title=" + escapeValue(kShareSentence));
    panel->setTitleStr("悠维 – 舞文弄墨");
    panel->setPoemTag(menuView->tagString);
    panel->setDescriptionStr(kShareSentence);
    const std::string sender = user ? "“" + user->name.value_or("") + "”" : "我";
    panel->setWeixinFCTitle(sender + "以诗寄情，原来TA想说的是…");
    panel->setDescriptionStrSpecialForFirend(kShareSentence);
    // Reads back the title set above, so setWeixinFCTitle has to come first. This link differs
    // from the plain share link only in its title value.
    panel->setWeixinFCUrl(page + "&title=" + escapeValue(panel->weixinFCTitle.value_or("")));
    // As a child controller the panel is kept by this screen after the local pointer goes out of
    // scope.
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->showShare();
}

// ---- shake, sound, close ----

void YVAcrosticViewController::motionEnded(UIEventSubtype motion, UIEvent* event) {
    if (!event || event->type() != UIEventType::Motion || motion != UIEventSubtype::MotionShake) return;
    // The board is tested before doShakeMotion, because that call has effects of its own: it
    // vibrates and marks a change as running. A shake on the menu or failure board must not
    // trigger it.
    if (!currentView || currentView != textView.get() || !textView->doShakeMotion()) return;
    YVStatisticsManager::buttonClickedAtPageExtra("shakeAnimation", kPageName, std::nullopt);
    playSound();
    // The backboard and the poem lines start together with the same duration, which keeps folding
    // and fading in step.
    shakeAnimationStartToCloseWithDuration(kShakeDuration);
    textView->startShakeCloseAnimationWithDuration(kShakeDuration);
}

void YVAcrosticViewController::playSound() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Sound is on by default: boolForKey gives false for a key never stored, so the presence of
    // the key is tested as well.
    if (defaults.objectForKey(kSoundSwitchKey) && !defaults.boolForKey(kSoundSwitchKey)) return;
    SystemSoundID& slot = pageSoundSlot();
    const std::string path = yv::Resources::pathFor("pageSound.mp3");
    // The new sound goes into a local first. If the file is missing or creation fails, the slot
    // keeps its earlier sound and that one is played; a slot still at 0 plays nothing.
    SystemSoundID made = 0;
    if (!path.empty() && AudioServicesCreateSystemSoundID(path, &made) == kAudioServicesNoError && made) {
        // One slot: the sound it held is let go rather than left behind.
        if (slot) AudioServicesDisposeSystemSoundID(slot);
        slot = made;
    }
    if (slot) AudioServicesPlaySystemSound(slot);
}

void YVAcrosticViewController::popBackButtonClicked() {
    // Popping can release the last outside owner of this screen, so this reference keeps it alive
    // until the method returns.
    auto keep = self<YVAcrosticViewController>();
    YVStatisticsManager::buttonClickedAtPageExtra("closeBtn", kPageName, std::nullopt);
    // The cover belongs to the shared manager, not to this screen, and would otherwise stay up
    // after a close during a request.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- appearance ----

std::string YVAcrosticViewController::poemPageURL(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    std::string bytes;
    for (char16_t unit : yv::Text::toUTF16(joined)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    std::string b64 = yv::Base64::encode(bytes);
    // "+" and "/" have meanings of their own in a URL, so they are swapped for "-" and "_"; the
    // padding is dropped next.
    for (auto& c : b64) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!b64.empty() && b64.back() == '=') b64.pop_back();
    return yv::AppConfig::shared().apiServer + "/front/poemview?content=" + b64;
}

// Builds fresh objects on each call, in the same shape as the service's poems, so shaking and
// sharing work on the samples without a request.
std::vector<std::shared_ptr<YVAcrosticContainerObject>> YVAcrosticViewController::samplePoems() {
    std::vector<std::shared_ptr<YVAcrosticContainerObject>> poems;
    for (const auto& sample : kSamples) {
        auto poem = std::make_shared<YVAcrosticContainerObject>();
        poem->line.assign(std::begin(sample), std::end(sample));
        poem->url = poemPageURL(poem->line);
        poems.push_back(poem);
    }
    return poems;
}

void YVAcrosticViewController::showSamples() {
    // Fills the board before it becomes current and is faded in. The zero durations and the direct
    // setBoardHeight skip the folding, since the screen is only about to appear.
    textView->SetText(samplePoems());
    currentView = textView.get();
    hideAllViews();
    menuView->showButtons(false);
    menuView->startDisappearAnimationWithDuration(0, 0);
    textView->startAppearAnimationWithDuration(0, 0);
    setBoardHeight(openHeight());
}

void YVAcrosticViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(kFirstRunKey)) {
        // Stored right away, so the samples are shown on one visit only.
        defaults.setBool(true, kFirstRunKey);
        showSamples();
    }
    // The snow is made anew for each appearance, and an older one is taken off first so that two
    // never overlap.
    if (snowView) snowView->removeFromSuperview();
    snowView = std::make_shared<FCASSnowView>(view()->bounds());
    // The snow covers the whole view, so it must not take touches, or the buttons below it could
    // not be pressed.
    snowView->setUserInteractionEnabled(false);
    view()->addSubview(snowView);
}

void YVAcrosticViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    showGuideView();
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
}

void YVAcrosticViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (snowView) snowView->removeFromSuperview();
    snowView = nullptr;
    // Without a current board motionEnded ignores shakes, and an animation completion that still
    // calls hideAllViews hides every board.
    currentView = nullptr;
    // Stops the request and then drops the provider; both load callbacks return early when it is
    // null, so a late answer changes nothing.
    if (provider) provider->stopRefresh();
    provider = nullptr;
}
