#pragma once
// The home ask page: a slogan, a large search button that opens the search screen, a
// hold-to-talk panel whose text also goes to the search screen, and up to two sample questions
// as cards (each with a pulsing dot) over a background picture, both from the service's
// operation answer ("frontcover"). A card sends its question straight to a new answer page.
//
// An answer without sample questions or without a background, or a failed request, shows the
// default page (no cards, dots or background). "toGetMsg" asks again; only the request made
// last changes the page. The dots pulse while the page is shown and the application active.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVRecorderView.h"
#include "platform/uikit/UIViewController.h"

struct NSNotification;
class UIButton;
class UIImageView;
class YVFestivalDot;
class YVHomePageOperationContainerObject;
class YVHomePageOperationProvider;
class YVImageView;
class YVTextFlexibleButton;

class YVAnswerViewController : public UIViewController, public TMDataProviderDelegate, public YVRecorderViewDelegate {
public:
    static constexpr const char* kStatisticsPage = "AnswerViewController";
    static constexpr const char* kSearchTitle = "请输入您的问题";
    static constexpr double kTabBarHeight = 49;
    static constexpr double kCardHeight = 27;
    static constexpr double kDotSize = 16;
    static constexpr size_t kMaxCards = 2;

    YVAnswerViewController();
    ~YVAnswerViewController() override;

    std::shared_ptr<UIImageView> questionImgView;
    std::shared_ptr<UIButton> searchBtn;
    std::shared_ptr<YVRecorderView> recorderView;
    std::shared_ptr<YVImageView> backgroundImg;
    std::shared_ptr<YVTextFlexibleButton> festivalBtn;
    std::shared_ptr<YVTextFlexibleButton> festivalBtn2;
    std::shared_ptr<YVFestivalDot> festivalDot;
    std::shared_ptr<YVFestivalDot> festivalDot2;
    std::shared_ptr<YVHomePageOperationProvider> provider;
    // The card questions, at most two.
    std::vector<std::string> dataArray;

    // A device whose main screen measures 640 × 1136 pixels.
    static bool tallScreen();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // "toGetMsg": the operation request again.
    void dealWithHomePageOperation();
    void searchBtnClick();
    void firstCardClick();
    void secondCardClick();
    // Cards, dots and background hidden.
    void defaultHomePage();

    // TMDataProviderDelegate
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    // YVRecorderViewDelegate
    void recorderViewWithResult(YVRecorderView* view, const std::string& result) override;
    void recorderViewWithError(YVRecorderView* view, const NSError& error) override;

private:
    void initHomePageOperation(const YVHomePageOperationContainerObject& answer);
    void cardClick(size_t index, const char* click);
    void presentSearch(const std::string* text);
    void dotStartAnimation();
    void dotStopAnimation();
    // Puts a dot's centre at (x, the card's centre line).
    static void centreDot(YVFestivalDot& dot, double x, const UIView& card);
};
