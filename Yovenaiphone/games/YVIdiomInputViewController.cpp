#include "Yovenaiphone/games/YVIdiomInputViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/providers/YVIdiomProvider.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVIdiomResultListViewController.h"
#include "Yovenaiphone/games/YVIdiomSearchResultViewController.h"
#include "Yovenaiphone/shell/YVStatisticsManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr double kStatusBar = 20;
constexpr double kBoardTop = 64;
constexpr double kBoardHeight = 175;
}  // namespace

YVIdiomInputViewController::YVIdiomInputViewController(const std::string& title, int64_t mode) : type(mode) {
    setTitle(title);
}

std::string YVIdiomInputViewController::pageName() const {
    return type == 0 ? "YVIdiomSolitaireInputViewController" : "YVIdiomSearchInputViewController";
}

std::string YVIdiomInputViewController::playRules() const {
    return std::string(idiomWordType == 1 ? "tongyin" : "tongzi") + (idiomPlayType != 0 ? "nijie" : "shunjie");
}

void YVIdiomInputViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width;
    auto background = YVGamePicture::viewNamed("YVIdiomResultListViewBG.jpg", root->bounds().size);
    root->addSubview(background);
    root->sendSubviewToBack(background.get());

    auto plate = YVGamePicture::viewNamed("idiomInputVIewBackBtnBg.png", {40, 40});
    root->addSubview(plate);
    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setImage(UIImage::imageNamed("idiomInputViewLeftBackIcon.png"), UIControlStateNormal);
    back->setFrame(plate->bounds());
    back->setCenter(CGPointMake(20, kStatusBar + 19));
    back->addTarget(self<YVIdiomInputViewController>(), &YVIdiomInputViewController::popBackButtonClicked,
                    UIControlEventTouchUpInside);
    root->addSubview(back);
    root->bringSubviewToFront(back.get());
    auto title =
        YVGamePicture::viewNamed(type != 0 ? "idiomInputViewSearchTitle.png" : "idiomInputViewTitle.png", {120, 30});
    title->setCenter(CGPointMake(W / 2, kStatusBar + 10 + title->bounds().size.height / 2));
    root->addSubview(title);

    inputView = YVIdiomInputView::make(CGRectMake(0, kBoardTop, W, kBoardHeight), type);
    inputView->setBackgroundColor(UIColor::clearColor());
    inputView->setDelegate(self<YVIdiomInputViewController>());
    root->addSubview(inputView);

    searchBtn = UIButton::buttonWithType(UIButtonType::Custom);
    auto start = UIImage::imageNamed("idiomInputViewStartButton.png");
    searchBtn->setImage(start, UIControlStateNormal);
    searchBtn->setImage(UIImage::imageNamed("idiomInputViewStartButtonHL.png"), UIControlStateHighlighted);
    const CGSize size = start ? start->size() : CGSizeMake(200, 44);
    searchBtn->setFrame(CGRectMake(0, 0, size.width, size.height));
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    const bool tall = pixels.width == 640 && pixels.height == 1136;
    const bool small = pixels.width == 640 && pixels.height == 960;
    searchBtn->setCenter(CGPointMake(W / 2, tall ? 460 : (small && type != 0 ? 420 : 440)));
    searchBtn->setBackgroundColor(UIColor::clearColor());
    searchBtn->addTarget(self<YVIdiomInputViewController>(), &YVIdiomInputViewController::searchButtonClicked,
                         UIControlEventTouchUpInside);
    searchBtnTitle = std::make_shared<UILabel>(searchBtn->bounds());
    searchBtnTitle->setText("开始");
    searchBtnTitle->setBackgroundColor(UIColor::clearColor());
    searchBtnTitle->setTextAlignment(NSTextAlignment::Center);
    searchBtnTitle->setFont(UIFont::systemFontOfSize(18));
    searchBtnTitle->setTextColor(colorFromHexString("#cac9c3"));
    searchBtnTitle->setUserInteractionEnabled(false);
    searchBtn->addSubview(searchBtnTitle);
    root->addSubview(searchBtn);
}

void YVIdiomInputViewController::popBackButtonClicked() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVIdiomInputViewController::YVIdiomInputViewDidChangeText(const std::optional<std::string>& text) {
    if (text && !text->empty() && searchBtnTitle) searchBtnTitle->setTextColor(colorFromHexString("#c05c62"));
}

void YVIdiomInputViewController::searchButtonClicked() {
    if (!inputView || !inputView->text || inputView->text->empty()) {
        TMMessageCenter::defaultCenter()->sendMessage(YVIdiomInputView::kNotChinese, true);
        return;
    }
    inputView->TextFieldResignFirstResponder();
    paramsData = std::make_shared<YVidiomListingParamsData>();
    paramsData->charWord = inputView->text;
    paramsData->charWordCopy = inputView->text;
    paramsData->position = inputView->index + 1;
    paramsData->offset = 0;
    paramsData->limit = 10;
    idiomListingProvider_ = YVIdiomProvider::createWithListingIdiomWithListingParamsData(paramsData);
    idiomListingProvider_->setDelegate(self<YVIdiomInputViewController>());
    idiomListingProvider_->startRefresh();
    YVStatisticsManager::buttonClickedAtPageExtra("startSearch", pageName(), std::nullopt);
}

void YVIdiomInputViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                              const std::shared_ptr<TMSerializable>& result) {
    if (!provider || provider != idiomListingProvider_.get()) return;
    auto answer = std::dynamic_pointer_cast<YVIdiomListingData>(result);
    if (!answer || answer->idiom.empty()) {
        TMMessageCenter::defaultCenter()->sendMessage(kEmptyResult, true);
        YVStatisticsManager::buttonClickedAtPageExtra("numberOfEmptyResult", pageName(), std::nullopt);
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    if (type != 0) {
        nav->pushViewController(std::make_shared<YVIdiomSearchResultViewController>(answer, paramsData), true);
        return;
    }
    YVIdiomListingData::RandomIdiom(answer);
    auto chain = std::make_shared<YVIdiomResultListViewController>(answer, paramsData);
    chain->setPlayRules(playRules());
    nav->pushViewController(chain, true);
}
