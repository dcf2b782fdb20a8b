#pragma once
// The idiom game's input screen, in its least form: the four-cell board for one character at a
// chosen place of an idiom, its own back button and title, and the start button. Start sends the
// listing request for the character at that place; an answer with idioms opens, in the search
// mode (type 1), the idiom search results, and in the solitaire mode (type 0) the idiom chain
// with the rule "tongzishunjie" (same character, forward). The choice table (filter, direction,
// reading), the reading request and the first-run guide come with the full screen. Main thread
// only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/games/YVIdiomInputView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"

class YVIdiomProvider;
class YVidiomListingParamsData;

class YVIdiomInputViewController : public UIViewController,
                                   public YVIdiomInputViewDelegate,
                                   public TMDataProviderDelegate {
public:
    static constexpr const char* kEmptyResult = "这个字有点难\n试试别的字吧";

    // initWithTitle:WithType:
    YVIdiomInputViewController(const std::string& title, int64_t type);

    int64_t type = 0;
    uint64_t idiomWordType = 0;  // 0 same character, 1 same reading
    uint64_t idiomPlayType = 0;  // 0 forward, 1 backward
    std::shared_ptr<YVIdiomInputView> inputView;
    std::shared_ptr<UIButton> searchBtn;
    std::shared_ptr<UILabel> searchBtnTitle;
    std::shared_ptr<YVidiomListingParamsData> paramsData;

    // The page name of the mode's usage events.
    std::string pageName() const;
    // "tongzi" or "tongyin", then "shunjie" or "nijie".
    std::string playRules() const;

    void viewDidLoad() override;
    void popBackButtonClicked();
    void searchButtonClicked();

    void YVIdiomInputViewDidChangeText(const std::optional<std::string>& text) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override {}

private:
    std::shared_ptr<YVIdiomProvider> idiomListingProvider_;
};
