#pragma once
// The riddle quiz's start menu: the player picks one of nineteen categories, or random riddles,
// on a wheel that opens over the screen, and taps "开始". The first batch (30 riddles, difficulty
// 1) is asked for behind the riddle loading cover; a batch with riddles starts a new quiz screen
// with the category and the batch, anything else shows the toast "加载失败". The result screen
// pops back to this menu, which keeps the last category (its pick button's title is the one
// record of the choice). The riddle cover never outlives the screen's appearance. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIViewController.h"

class YVRiddleGameProvider;

class YVRiddleGameMenuViewController : public UIViewController,
                                       public UIPickerViewDataSource,
                                       public UIPickerViewDelegate,
                                       public UINavigationBarDelegate,
                                       public TMDataProviderDelegate {
public:
    static constexpr const char* kPageName = "YVRiddleGameMenuViewController";
    static constexpr const char* kRandomTitle = "随机猜谜语";
    static constexpr const char* kLoadFailedText = "加载失败";
    static constexpr int64_t kFirstBatch = 30;
    static constexpr double kRowHeight = 38;

    YVRiddleGameMenuViewController();

    std::shared_ptr<UIImageView> bgView;
    std::shared_ptr<UIButton> pickButton;
    std::vector<std::string> pickerData;  // row 0 random riddles, then the nineteen categories
    std::shared_ptr<UIView> pickerBgView;
    std::shared_ptr<UIPickerView> pickerView;
    std::shared_ptr<UIButton> startButton;
    std::shared_ptr<UIView> underline;
    // The request of the first batch (only its answer is taken).
    std::shared_ptr<YVRiddleGameProvider> provider;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void showPickView();
    void pickerViewConfirm();
    void pickerViewCancel();
    void start();
    void popSelf();
    // The category of the pick button's title: "" for random riddles.
    std::string currentCategory() const;
    // The lowest 180 points of a full-screen view, as a picture of scale 1.
    std::shared_ptr<UIImage> takeSnapshotOfView(const std::shared_ptr<UIView>& view);

    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t numberOfComponentsInPickerView(UIPickerView* pickerView) override { return 1; }
    int64_t pickerViewNumberOfRowsInComponent(UIPickerView* pickerView, int64_t component) override;
    double pickerViewWidthForComponent(UIPickerView* pickerView, int64_t component) override { return 200; }
    double pickerViewRowHeightForComponent(UIPickerView* pickerView, int64_t component) override { return kRowHeight; }
    std::shared_ptr<UIView> pickerViewViewForRowForComponentReusingView(UIPickerView* pickerView, int64_t row,
                                                                        int64_t component,
                                                                        const std::shared_ptr<UIView>& view) override;
    void pickerViewDidSelectRowInComponent(UIPickerView* pickerView, int64_t row, int64_t component) override {}

private:
    static void click(const std::string& button);
};
