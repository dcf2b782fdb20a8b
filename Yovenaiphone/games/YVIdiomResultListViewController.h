#pragma once
// The idiom solitaire game: the user builds a chain of idioms, each linking to the one before by
// a shared character or sound. The chain is a list of steps, each one idioms answer of the
// service showing up to four candidates. Tapping a candidate cuts the chain after its step, asks
// the service for idioms that continue it under playRules and appends the answer as the next
// step; a confirmed take-back in a step cuts the chain after that step. A strip of steps and a
// paged view of steps show the chain and scroll together through this screen.
//
// Made by the idiom game's input screen with its first answer and parameters; playRules is set
// before the screen shows. Step 0 is never removed; a tap or take-back naming a step the chain
// no longer holds does nothing, and the step views are refreshed after every cut, so what shows
// is always the chain. A continuation that fails or brings nothing new takes the tapped choice
// back, so the chain ends on its last step without a mark. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/games/YVIdiomResultContentView.h"
#include "Yovenaiphone/games/YVIdiomResultMenuView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class YVIdiomListingData;
class YVidiomListingParamsData;
class YVIdiomProvider;
struct NSNotification;

class YVIdiomResultListViewController : public UIViewController,
                                        public YVIdiomResultMenuViewDelegate,
                                        public YVIdiomResultContentViewDelegate,
                                        public TMDataProviderDelegate,
                                        public UINavigationBarDelegate {
public:
    static constexpr const char* kPageName = "YVIdiomSolitaireResultViewController";
    static constexpr const char* kNoContinuation = "该词无法继续了\n试试别的";
    static constexpr int32_t kLimit = 10;

    // initWithListingData:WithListParamsData:
    YVIdiomResultListViewController(const std::shared_ptr<YVIdiomListingData>& first,
                                    std::shared_ptr<YVidiomListingParamsData> params);
    // Stops observing the take-back and detail notifications.
    ~YVIdiomResultListViewController() override;

    // "tongyin" or "tongzi" followed by "shunjie" or "nijie"; handed to every request.
    std::optional<std::string> playRules;
    std::vector<std::shared_ptr<YVIdiomListingData>> dataArray;
    std::shared_ptr<YVidiomListingParamsData> paramData;
    std::optional<std::string> selectedText;
    std::shared_ptr<YVIdiomResultMenuView> menuView;
    std::shared_ptr<YVIdiomResultContentView> contentView;
    // Ready: a tap may start a request; false while one runs.
    bool idiomSelected = true;

    void setPlayRules(const std::optional<std::string>& rules) { playRules = rules; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void popBackButtonClicked();
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

    void YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex(
        const std::string& text, int32_t section, int32_t line) override;
    void YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(float x, int32_t index,
                                                                               bool finishScroll) override;
    void YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(float x, bool animated, bool finished) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    void IdiomSolitaireDeselecteIdiom(const NSNotification& note);
    void IdiomGotoDetialInfoController(const NSNotification& note);

private:
    // Drops every step after `step` (never step 0).
    void cutAfter(size_t step);
    void refreshStepViews();
    // After a failed or empty continuation: the last step's choice is taken back and shown so.
    void clearLastChoice();
    void leave();
    // The request whose answer the screen waits for; answers of any other are ignored.
    std::weak_ptr<YVIdiomProvider> current_;
};
