// The static table kit: sections and rows from data, heights, empty gaps, no scrolling, and a
// tap that sends the row's action once and leaves the row unselected.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMFixedTableView.h"
#include "TMCommon/TMUI/TMFixedTableViewController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

namespace {
// A settings screen as the application builds them: it makes its rows, is their target and
// owns the table.
class SettingsScreen : public NSObject {
public:
    std::vector<std::string> tapped;
    void onRow(TMFixedTableViewCell* cell) { tapped.push_back(cell ? cell->textLabel()->text() : "?"); }
    void onPlain() { tapped.push_back("plain"); }
};

std::shared_ptr<TMFixedTableViewCell> row(const std::string& title,
                                          double height = TMFixedTableViewCell::kDefaultHeight) {
    auto cell = std::make_shared<TMFixedTableViewCell>(UITableViewCellStyle::Default, "");
    cell->textLabel()->setText(title);
    cell->height = height;
    return cell;
}

// The y of each row, header and footer as the table lays them out.
std::string geometry(TMFixedTableView& table) {
    std::string out;
    for (int64_t s = 0; s < table.numberOfSections(); ++s) {
        out += "header " + NSStringFromCGRect(table.rectForHeaderInSection(s)) + "\n";
        for (int64_t r = 0; r < table.numberOfRowsInSection(s); ++r)
            out += "row " + NSStringFromCGRect(table.rectForRowAtIndexPath({s, r})) + "\n";
        out += "footer " + NSStringFromCGRect(table.rectForFooterInSection(s)) + "\n";
    }
    return out;
}
}  // namespace

TEST(StaticTable, ANewTableHasNoSectionsAndDoesNotScroll) {
    auto table = std::make_shared<TMFixedTableView>(CGRectMake(0, 64, 320, 400), UITableViewStyle::Grouped);
    EXPECT_TRUE(table->fixedSections().empty());
    EXPECT_FALSE(table->scrollEnabled);
    EXPECT_EQ(table->heightForHeader, 7.5);
    EXPECT_EQ(table->heightForFooter, 2.5);
    EXPECT_EQ(table->fixedTableViewController()->fixedTableView(), table.get());
    EXPECT_EQ(table->dataSource(), table->fixedTableViewController());
    EXPECT_EQ(table->delegate(), table->fixedTableViewController());
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_EQ(TMFixedTableViewCell().height, 50);
}

TEST(StaticTable, ShowsExactlyTheGivenRowsWithTheirHeightsAndEmptyGaps) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto table = std::make_shared<TMFixedTableView>(CGRectMake(0, 64, 320, 400), UITableViewStyle::Grouped);
    auto photo = row("photo", 95);
    auto gender = row("性别", 48);
    auto region = row("地区", 48);
    auto keywords = row("擅长关键词");
    table->setFixedSections({{photo, gender, region}, {}, {keywords}});
    table->heightForHeader = 10;
    table->heightForFooter = 5;
    window->addSubview(table);
    table->reloadData();
    window->layoutIfNeeded();

    EXPECT_EQ(geometry(*table),
              "header {{0, 0}, {320, 10}}\n"
              "row {{0, 10}, {320, 95}}\n"
              "row {{0, 105}, {320, 48}}\n"
              "row {{0, 153}, {320, 48}}\n"
              "footer {{0, 201}, {320, 5}}\n"
              "header {{0, 206}, {320, 10}}\n"
              "footer {{0, 216}, {320, 5}}\n"
              "header {{0, 221}, {320, 10}}\n"
              "row {{0, 231}, {320, 50}}\n"
              "footer {{0, 281}, {320, 5}}\n");
    // The very row objects, never copies or reused cells.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), gender);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 0}), keywords);
    // Header and footer views are empty views: no title, no background.
    auto header = table->headerViewForSection(1);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->subviews().empty());
    EXPECT_FALSE(header->backgroundColor());

    // New sections show at the next reload, not before.
    table->setFixedSections({{region}});
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), region);
}

TEST(StaticTable, ATapSendsTheRowsActionOnceAndDeselects) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto screen = std::make_shared<SettingsScreen>();
    auto table = std::make_shared<TMFixedTableView>(CGRectMake(0, 0, 320, 400), UITableViewStyle::Plain);
    auto withArgument = row("带参数");
    withArgument->setSelectingActionOnTarget(&SettingsScreen::onRow, screen);
    auto plain = row("无参数");
    plain->setSelectingActionOnTarget(&SettingsScreen::onPlain, screen);
    auto noTarget = row("无目标");
    noTarget->setSelectingAction(&SettingsScreen::onRow);
    auto noAction = row("无动作");
    noAction->setSelectingActionTarget(screen);
    table->setFixedSections({{withArgument, plain, noTarget, noAction}});
    window->addSubview(table);
    table->reloadData();
    window->layoutIfNeeded();

    for (int r = 0; r < 4; ++r) {
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*table->cellForRowAtIndexPath({0, r})));
        testenv::settle(1);
        EXPECT_FALSE(table->indexPathForSelectedRow()) << r;
    }
    EXPECT_EQ(screen->tapped, (std::vector<std::string>{"带参数", "plain"}));

    // The rows do not keep their target alive.
    std::weak_ptr<SettingsScreen> gone = screen;
    screen.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(withArgument->performSelectingAction());
}
