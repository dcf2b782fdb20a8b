/*
 * Renders UIKit-style views off screen and checks the pixels in two ways. The first test draws one
 * composed table on its own and compares the whole canvas with a stored golden image. The second
 * builds up a window step by step, renders the screen again after each change and probes single
 * pixels, so a failure points at one drawing rule. Its steps share the window and the canvas
 * variable, and each probe depends on the views added before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

namespace {
using testenv::pixelAt;
// Reads only the lowest byte of the pixel, which stands for the brightness as long as the colour
// is neutral; on a tinted pixel it is just one channel.
int grey(uint32_t px) { return static_cast<int>(px & 0xFF); }

// A settings-like screen part: a search field in the table's header, a titled section of
// four rows (a selected one, a disclosure, a checkmark and a switch).
struct SmallTable : viewstest::TableSource {
    // Cells may come back from the reuse queue with another row's content, so every branch sets
    // the detail text, accessory type and accessory view, even to empty values. The row indexes a
    // four-entry title array unchecked, so the section must not have more than four rows.
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "row");
        const char* titles[] = {"我的提问", "我的回答", "消息提醒", "夜间模式"};
        cell->textLabel()->setText(titles[p.row]);
        cell->detailTextLabel()->setText(p.row == 0 ? "12" : "");
        cell->setAccessoryType(p.row == 1   ? UITableViewCellAccessoryType::DisclosureIndicator
                               : p.row == 2 ? UITableViewCellAccessoryType::Checkmark
                                            : UITableViewCellAccessoryType::None);
        if (p.row == 3) {
            auto sw = std::make_shared<UISwitch>();
            sw->setOn(true);
            cell->setAccessoryView(sw);
        } else {
            // Clears a switch that a reused cell could still carry from row 3.
            cell->setAccessoryView(nullptr);
        }
        return cell;
    }
};

std::shared_ptr<UITableView> smallTable(const std::shared_ptr<SmallTable>& source) {
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 260), UITableViewStyle::Plain);
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
    header->setBackgroundColor(UIColor::colorWithRed(0.9, 0.92, 0.95));
    auto field = std::make_shared<UITextField>(CGRectMake(10, 7, 300, 30));
    field->borderStyle = UITextBorderStyle::RoundedRect;
    field->setFont(UIFont::systemFontOfSize(15));
    field->setPlaceholder("请填写您的QQ帐号");
    header->addSubview(field);
    table->setTableHeaderView(header);
    // One section of four rows, matching the four titles the cell method can index.
    source->rows = {4};
    source->headerTitles = {"设置"};
    table->setDataSource(source);
    table->setDelegate(source);
    // Selected without animation, so the render that follows does not catch a transition halfway.
    table->selectRowAtIndexPath({0, 0}, false, UITableViewScrollPosition::None);
    return table;
}
}  // namespace

TEST(Rendering2, SmallTableWithATextFieldMatchesTheGolden) {
    auto source = std::make_shared<SmallTable>();
    auto table = smallTable(source);
    // At scale 2 the 320 by 260 point table gives a canvas of 640 by 520 pixels.
    auto canvas = yv::UIRender::renderView(*table, 2);
    ASSERT_EQ(canvas->pixelWidth(), 640);
    ASSERT_EQ(canvas->pixelHeight(), 520);
    // An empty result means a match; otherwise the returned text appears in the failure message.
    EXPECT_EQ(testenv::compareWithGolden(*canvas, "platform/uikit", "small_table"), "");
}

TEST(Rendering2, ProbesOfScrolledContentSeparatorsFieldsAndAlerts) {
    auto window = testenv::keyWindow();
    window->setBackgroundColor(UIColor::whiteColor());
    auto source = std::make_shared<viewstest::TableSource>();
    source->rows = {50};
    auto table = std::make_shared<UITableView>(CGRectMake(0, 100, 320, 200), UITableViewStyle::Plain);
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    // The offset is 450. With 44-point rows, row 10 covers 440 to 484 in the content and so 90 to
    // 134 on screen, its first 10 points clipped by the table's top at 100.
    table->setContentOffset({0, 44 * 10 + 10});  // row 10's top edge 10 points above the table
    auto blocker = std::make_shared<UIView>(CGRectMake(0, 0, 320, 10));
    window->addSubview(blocker);

    auto canvas = yv::UIRender::renderScreen(1);
    // Separators: a grey line along each row's bottom edge from 15 points in, none before.
    int sepY = 100 + 44 - 10 - 1;  // row 10's bottom edge, on screen
    // The separator is the row's last pixel line, y = 133.
    EXPECT_LT(grey(pixelAt(*canvas, 100, sepY)), 230);
    EXPECT_EQ(pixelAt(*canvas, 5, sepY), 0xFFFFFFFFu) << "the separator inset";
    // Five pixels higher is still row 10, so white here shows that the line is thin and not a grey
    // row background.
    EXPECT_EQ(pixelAt(*canvas, 100, sepY - 5), 0xFFFFFFFFu);
    // Content above the table's top is clipped: the window shows there.
    EXPECT_EQ(pixelAt(*canvas, 300, 95), 0xFFFFFFFFu);

    // A field shows its placeholder in grey, then its text in black.
    auto field = std::make_shared<UITextField>(CGRectMake(10, 400, 300, 30));
    field->setPlaceholder("██████");
    window->addSubview(field);
    // A canvas holds the screen as it was when rendered, so each change needs a new render before
    // it is probed.
    canvas = yv::UIRender::renderScreen(1);
    int darkest = 255;
    // Takes the darkest pixel along the field's middle line (400 + 15), because a single probe
    // could fall between glyph strokes.
    for (int x = 10; x < 100; ++x) darkest = std::min(darkest, grey(pixelAt(*canvas, x, 415)));
    EXPECT_GT(darkest, 80);
    EXPECT_LT(darkest, 160);
    field->setText("██████");
    canvas = yv::UIRender::renderScreen(1);
    // Without this reset the placeholder's minimum would carry over into the text's measurement.
    darkest = 255;
    for (int x = 10; x < 100; ++x) darkest = std::min(darkest, grey(pixelAt(*canvas, x, 415)));
    EXPECT_LT(darkest, 40);

    // An alert dims the screen and draws its box in the middle.
    auto alert = std::make_shared<UIAlertView>("分享成功", "", nullptr, "确定");
    alert->show();
    // Moves the main loop on by 0.3 seconds after the alert is shown, before the screen is drawn.
    yv::RunLoop::main().fastForwardBy(0.3);
    canvas = yv::UIRender::renderScreen(1);
    // White keeps 60 % of its brightness: 255 * 0.6 = 153.
    EXPECT_NEAR(grey(pixelAt(*canvas, 5, 5)), 153, 3) << "white under 40 % black";
    CGRect box = alert->frame();
    // At scale 1 points equal pixels, so the frame's origin can be used directly; above 240 is
    // clearly lighter than the dimmed 153 around the box.
    EXPECT_GT(grey(pixelAt(*canvas, static_cast<int>(box.origin.x + 5), static_cast<int>(box.origin.y + 5))), 240);
}
