/*
 * Runs an idiom chain in which a new choice asks a provider for the next step. A tap cuts the
 * chain behind the tapped step, marks the choice, redraws the views and starts a request; the
 * answer, less the candidates already in the chain, becomes the new last step. idiomSelected is
 * true while no request is open and blocks new choices otherwise, and current_ tells the awaited
 * provider from abandoned ones. Both views are rebuilt from dataArray and pass their scroll
 * positions to each other through this class.
 */
#include "Yovenaiphone/games/YVIdiomResultListViewController.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVJSONText.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/providers/YVIdiomProvider.h"
#include "Yovenaiphone/games/DDMDropDownItem.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVIdiomResultListView.h"
#include "Yovenaiphone/games/YVIdiomSearchResultViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// From iOS 7 on a view extends under the status bar, so the controls at the top start 20 points
// lower.
double topOffset() { return YVSystemVersionAtLeast7() ? 20 : 0; }

// The leading decimal number of a text, as the notification's "%d" texts are read; anything
// else is nothing.
std::optional<int64_t> decimal(const nlohmann::json& info, const char* key) {
    if (!info.is_object() || !info.contains(key) || !info[key].is_string()) return std::nullopt;
    const std::string text = info[key].get<std::string>();
    int64_t value = 0;
    // Reading stops at the first character that does not fit: "12a" gives 12, and "-1" gives -1,
    // which is left to the caller. A text such as "a1", an empty one or a number too large gives
    // nothing.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}
}  // namespace

YVIdiomResultListViewController::YVIdiomResultListViewController(const std::shared_ptr<YVIdiomListingData>& first,
                                                                 std::shared_ptr<YVidiomListingParamsData> params)
    : paramData(std::move(params)) {
    // A null first step becomes an empty one, so the chain starts with one step, and cutAfter()
    // keeps at least that one.
    dataArray.push_back(first ? first : std::make_shared<YVIdiomListingData>());
    if (!paramData) paramData = std::make_shared<YVidiomListingParamsData>();
}

YVIdiomResultListViewController::~YVIdiomResultListViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVIdiomResultListViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width, H = root->bounds().size.height;
    idiomSelected = true;
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
    root->setClipsToBounds(true);

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(self(), YVIdiomResultListView::kDeselectNotification,
                       yv::weakBind(this, &YVIdiomResultListViewController::IdiomSolitaireDeselecteIdiom));
    center.addObserver(self(), DDMDropDownItem::kDetailNotification,
                       yv::weakBind(this, &YVIdiomResultListViewController::IdiomGotoDetialInfoController));

    auto background = YVGamePicture::viewNamed("YVIdiomResultListViewBG.jpg", {W, H});
    root->addSubview(background);
    root->sendSubviewToBack(background.get());
    auto line = YVGamePicture::viewNamed("idiomResultListSeprateLine.png", {W, 2});
    line->setCenter(CGPointMake(background->bounds().size.width / 2, 162 + line->bounds().size.height / 2));
    background->addSubview(line);

    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setImage(UIImage::imageNamed("idiomCloseButton.png"), UIControlStateNormal);
    close->setFrame(CGRectMake(W - 50, topOffset(), 50, 50));
    // The centre overrides the y set above: with an offset of 20 it lies at 39, so the 50-point
    // button spans 14 to 64.
    close->setCenter(CGPointMake(W - 25, topOffset() + 19));
    close->addTarget(self<YVIdiomResultListViewController>(), &YVIdiomResultListViewController::popBackButtonClicked,
                     UIControlEventTouchUpInside);
    root->addSubview(close);
    root->bringSubviewToFront(close.get());

    auto title = YVGamePicture::viewNamed("idiomInputViewTitle.png", {120, 30});
    title->setCenter(CGPointMake(W / 2, topOffset() + 10 + title->bounds().size.height / 2));
    root->addSubview(title);
}

void YVIdiomResultListViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // This runs again on a return to the screen, such as from an idiom's detail page; the guard
    // keeps the chain views and their position.
    if (menuView || contentView) return;
    auto root = view();
    const double W = root->bounds().size.width, H = root->bounds().size.height;
    menuView = YVIdiomResultMenuView::make(
        CGRectMake(0, YVSystemVersionAtLeast7() ? 88 : 68, W, YVIdiomResultMenuView::kEntryHeight), dataArray,
        paramData);
    const std::string rules = playRules.value_or("");
    const std::string forward = "shunjie";
    const bool endsForward = rules.size() >= forward.size() && rules.ends_with(forward);
    menuView->keyWordIndex = endsForward ? 3 : 0;
    menuView->setDelegate(self<YVIdiomResultListViewController>());
    root->addSubview(menuView);

    const double bottom = menuView->frame().origin.y + menuView->frame().size.height;
    contentView = YVIdiomResultContentView::make(CGRectMake(0, bottom, W, H - bottom), dataArray);
    contentView->setDelegate(self<YVIdiomResultListViewController>());
    root->addSubview(contentView);
}

void YVIdiomResultListViewController::leave() {
    // A request may still be open when the user leaves, and its loading cover would otherwise stay
    // up.
    YVLoadingCoverManager::defaultManager()->dismissIdiomLoading();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVIdiomResultListViewController::popBackButtonClicked() { leave(); }

bool YVIdiomResultListViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    leave();
    return true;
}

void YVIdiomResultListViewController::cutAfter(size_t step) {
    // With five steps, step 1 keeps the first two. The check matters because resize() on a shorter
    // chain would append null steps.
    if (dataArray.size() > step + 1) dataArray.resize(step + 1);
}

void YVIdiomResultListViewController::refreshStepViews() {
    if (contentView) contentView->refreshViewWithData(dataArray);
    if (menuView) menuView->refreshViewWithData(dataArray);
}

void YVIdiomResultListViewController::
    YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex(const std::string& text,
                                                                                            int32_t section,
                                                                                            int32_t line) {
    if (!idiomSelected) return;
    if (section < 0 || static_cast<size_t>(section) >= dataArray.size()) return;
    idiomSelected = false;
    const auto s = static_cast<size_t>(section);
    // The cut comes before the new mark and the request, because the later steps continued a
    // choice that is now replaced.
    cutAfter(s);
    if (auto& step = dataArray[s]) {
        // line equals the candidate's position because a page lists candidates in order from the
        // first; marking it clears the other marks in the step.
        for (size_t c = 0; c < step->idiom.size(); ++c)
            if (step->idiom[c]) step->idiom[c]->selected = static_cast<int64_t>(c) == line;
    }
    // The cut shows at once, so the pages never offer a step the chain no longer holds.
    refreshStepViews();
    YVLoadingCoverManager::defaultManager()->showIdiomLoading();
    selectedText = text;
    auto provider = YVIdiomProvider::createWithSolitaireWithIdiomTextWithLimitWithType(text, kLimit, playRules);
    provider->setDelegate(self<YVIdiomResultListViewController>());
    // Set before startRefresh(), so that an answer delivered from within that call still matches
    // current_.
    current_ = provider;
    provider->startRefresh();
    YVStatisticsManager::buttonClickedAtPageExtra("idiomClick", kPageName, text);
}

void YVIdiomResultListViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                                   const std::shared_ptr<TMSerializable>& result) {
    // Only the awaited provider counts; a take-back resets current_, after which a late answer
    // stops here.
    if (provider != current_.lock().get()) return;
    current_.reset();
    YVLoadingCoverManager::defaultManager()->dismissIdiomLoading();
    auto answer = std::dynamic_pointer_cast<YVIdiomListingData>(result);
    if (answer) {
        // Drops candidates whose name occurs anywhere in the chain, chosen or not. If the steps
        // hold A and B, an answer of B and C leaves C; an answer of A and B leaves nothing and
        // takes the empty branch below.
        std::erase_if(answer->idiom, [this](const std::shared_ptr<YVIdiomContentData>& candidate) {
            if (!candidate) return true;
            for (auto& step : dataArray) {
                if (!step) continue;
                for (auto& known : step->idiom)
                    if (known && known->name == candidate->name) return true;
            }
            return false;
        });
    }
    if (answer && !answer->idiom.empty()) {
        YVIdiomListingData::RandomIdiom(answer);
        // selectedText is still the idiom this answer continues, since new choices are blocked
        // while the request runs.
        answer->previewIdiom = selectedText;
        dataArray.push_back(answer);
        refreshStepViews();
    } else {
        clearLastChoice();
        TMMessageCenter::defaultCenter()->sendMessage(kNoContinuation, true);
        YVStatisticsManager::buttonClickedAtPageExtra("solitaireEmptyResult", kPageName, std::nullopt);
    }
    // Both outcomes open the chain to new choices again; skipping this on either would leave later
    // taps ignored.
    idiomSelected = true;
}

void YVIdiomResultListViewController::clearLastChoice() {
    // The chosen step stays the last one; a mark left on it would make its row "move on" to a
    // page that does not exist.
    selectedText.reset();
    // The last step is the one just tapped, because the cut ended the chain there.
    if (dataArray.empty() || !dataArray.back()) return;
    for (auto& candidate : dataArray.back()->idiom)
        if (candidate) candidate->selected = false;
    refreshStepViews();
}

void YVIdiomResultListViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (provider != current_.lock().get()) return;
    current_.reset();
    idiomSelected = true;
    YVLoadingCoverManager::defaultManager()->dismissIdiomLoading();
    // With its mark gone, the row counts as a new choice again, so tapping it repeats the request.
    clearLastChoice();
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

void YVIdiomResultListViewController::IdiomSolitaireDeselecteIdiom(const NSNotification& note) {
    // lineIndex is not read, since every mark in the step is cleared. A take-back at step 1 of a
    // four-step chain keeps steps 0 and 1, the latter without a choice.
    const auto section = decimal(*note.userInfo, "sectionIndex");
    if (!section || *section < 0 || static_cast<size_t>(*section) >= dataArray.size()) return;
    const auto s = static_cast<size_t>(*section);
    // A take-back while a continuation is on its way abandons it: its answer would continue a
    // step that is no longer the last.
    if (!idiomSelected) {
        // Resetting this makes the provider check in both callbacks fail, so neither an answer nor
        // an error from the abandoned request has any effect.
        current_.reset();
        idiomSelected = true;
        YVLoadingCoverManager::defaultManager()->dismissIdiomLoading();
    }
    cutAfter(s);
    if (auto& step = dataArray[s])
        for (auto& candidate : step->idiom)
            if (candidate) candidate->selected = false;
    refreshStepViews();
}

void YVIdiomResultListViewController::IdiomGotoDetialInfoController(const NSNotification& note) {
    auto web = std::make_shared<YVWebViewController>();
    web->url = YVIdiomSearchResultViewController::lemmaURL(yv::jsonText(*note.userInfo, "dataId"));
    if (auto nav = navigationController()) nav->pushViewController(web, true);
    YVStatisticsManager::buttonClickedAtPageExtra("idiomDetailInfo", kPageName, yv::jsonText(*note.userInfo, "text"));
}

void YVIdiomResultListViewController::YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(
    float x, int32_t, bool finishScroll) {
    // x counts page widths rather than points: 1.5 lies halfway between the second page and the
    // third.
    if (menuView) menuView->scrollWithContentOffSetXFinishScroll(x, finishScroll);
}

void YVIdiomResultListViewController::YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(float x, bool animated,
                                                                                               bool finished) {
    // The pages ignore this during a drag and do not report scrolling caused by code, so the two
    // views do not drive each other in a loop.
    if (contentView) contentView->scrollWithContentOffSetXAnimatedFinished(x, animated, finished);
}
