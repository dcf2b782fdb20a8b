#pragma once
// Picker wheels: one vertical wheel per component, side by side and centred, each a list of
// rows that scrolls under a selection band at the picker's vertical centre. A drag comes to rest
// with a row in the band (that row becomes the component's selected row and the delegate hears
// pickerViewDidSelectRowInComponent); a tap on another row turns the wheel to it the same way.
// selectRowInComponentAnimated turns a wheel without telling the delegate.
//
// A picker is 162, 180 or 216 points high: a frame of another height takes the largest of these
// not above it (162 at least), as the phone platform did. Rows come from the data source and the
// delegate when the picker is first laid out and at every reload; a row is the delegate's view
// for it, else a centred label of its title. Wheels start on row 0. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIScrollView.h"

class UIPickerView;
class UITapGestureRecognizer;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int64_t numberOfComponentsInPickerView(UIPickerView* pickerView) = 0;
    virtual int64_t pickerViewNumberOfRowsInComponent(UIPickerView* pickerView, int64_t component) = 0;
};

// Every operation is optional; a width or height of 0 or less means "the default".
class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    // Default: the picker's width shared equally.
    virtual double pickerViewWidthForComponent(UIPickerView* pickerView, int64_t component) { return 0; }
    // Default: kDefaultRowHeight.
    virtual double pickerViewRowHeightForComponent(UIPickerView* pickerView, int64_t component) { return 0; }
    virtual std::optional<std::string> pickerViewTitleForRowForComponent(UIPickerView* pickerView, int64_t row,
                                                                         int64_t component) {
        return std::nullopt;
    }
    // The row's view (sized to the row by the picker), or null for the title's label.
    virtual std::shared_ptr<UIView> pickerViewViewForRowForComponentReusingView(UIPickerView* pickerView, int64_t row,
                                                                                int64_t component,
                                                                                const std::shared_ptr<UIView>& view) {
        return nullptr;
    }
    virtual void pickerViewDidSelectRowInComponent(UIPickerView* pickerView, int64_t row, int64_t component) {}
};

class UIPickerView : public UIView, public UIScrollViewDelegate {
public:
    static constexpr double kDefaultRowHeight = 32;
    static constexpr double kHeights[] = {162, 180, 216};

    UIPickerView();
    explicit UIPickerView(const CGRect& frame);

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d) { delegate_ = d; }
    bool showsSelectionIndicator = false;

    void setFrame(const CGRect& frame) override;

    // The queries build the wheels first when the picker has not been laid out yet.
    int64_t numberOfComponents();
    int64_t numberOfRowsInComponent(int64_t component);
    CGSize rowSizeForComponent(int64_t component);
    // The view shown for the row, or null when the row or component does not exist.
    std::shared_ptr<UIView> viewForRowForComponent(int64_t row, int64_t component);
    void reloadAllComponents();
    void reloadComponent(int64_t component);
    // Rows out of range are clamped; the delegate is not told.
    void selectRowInComponentAnimated(int64_t row, int64_t component, bool animated);
    // -1 when the component does not exist or has no rows.
    int64_t selectedRowInComponent(int64_t component);

    void layoutSubviews() override;

    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView* scrollView, CGPoint velocity,
                                                                  CGPoint* targetContentOffset) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

private:
    struct Wheel {
        std::shared_ptr<UIScrollView> scroll;
        std::vector<std::shared_ptr<UIView>> rows;
        double rowHeight = kDefaultRowHeight;
        int64_t selected = 0;
    };
    void build();
    void buildIfNeeded() {
        if (!built_) build();
    }
    Wheel* wheel(int64_t component);
    void buildWheel(size_t component, double x, double width);
    double insetFor(const Wheel& wheel) const;
    int64_t wheelIndex(const UIScrollView* scrollView) const;
    int64_t rowAtOffset(const Wheel& wheel, double offsetY) const;
    void comeToRest(UIScrollView* scrollView);
    void wheelTapped(UITapGestureRecognizer* tap);

    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    std::vector<Wheel> wheels_;
    bool built_ = false;
};
