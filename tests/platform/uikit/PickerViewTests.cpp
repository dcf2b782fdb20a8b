// Picker wheels: the heights the platform allows, rows from the data source and the delegate, a
// drag or a tap that comes to rest on a row (and tells the delegate), and a selection by code
// (which does not).
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"

namespace {
class Wheel : public NSObject, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    std::vector<int64_t> selected;
    int64_t numberOfComponentsInPickerView(UIPickerView*) override { return 1; }
    int64_t pickerViewNumberOfRowsInComponent(UIPickerView*, int64_t) override { return 20; }
    double pickerViewRowHeightForComponent(UIPickerView*, int64_t) override { return 38; }
    std::optional<std::string> pickerViewTitleForRowForComponent(UIPickerView*, int64_t row, int64_t) override {
        return "row " + std::to_string(row);
    }
    void pickerViewDidSelectRowInComponent(UIPickerView*, int64_t row, int64_t) override { selected.push_back(row); }
};
}  // namespace

TEST(PickerView, TakesOneOfThePlatformsHeights) {
    struct Case {
        double asked, given;
    } cases[] = {{363, 216}, {216, 216}, {200, 180}, {170, 162}, {40, 162}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        UIPickerView picker(CGRectMake(0, 373, 320, c.asked));
        EXPECT_EQ(picker.frame(), CGRectMake(0, 373, 320, c.given));
        picker.setFrame(CGRectMake(0, 0, 320, c.asked));
        EXPECT_EQ(picker.frame().size.height, c.given);
    }
}

TEST(PickerView, AWheelComesToRestOnARowAndTellsTheDelegate) {
    auto window = testenv::keyWindow();
    auto wheel = std::make_shared<Wheel>();
    auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 300, 320, 216));
    picker->setDataSource(wheel);
    picker->setDelegate(wheel);
    window->addSubview(picker);
    window->layoutIfNeeded();
    ASSERT_EQ(picker->numberOfRowsInComponent(0), 20);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    auto label = std::dynamic_pointer_cast<UILabel>(picker->viewForRowForComponent(3, 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "row 3");

    // By code: no report.
    picker->selectRowInComponentAnimated(5, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    EXPECT_TRUE(wheel->selected.empty());
    picker->selectRowInComponentAnimated(99, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 19);

    // A slow drag of a little more than two rows up lands two rows back, in the band.
    picker->selectRowInComponentAnimated(5, 0, false);
    const CGPoint middle = CGPointMake(160, 300 + 108);
    yv::UITouchSimulation::drag(middle, CGPointMake(160, 408 + 2 * 38 + 10), 10, 2);
    yv::RunLoop::main().fastForwardBy(3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(wheel->selected, std::vector<int64_t>{3});

    // A tap on the row under the band's neighbour turns the wheel to it.
    yv::UITouchSimulation::tap(CGPointMake(160, 408 + 38));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_EQ(wheel->selected, (std::vector<int64_t>{3, 4}));
}
