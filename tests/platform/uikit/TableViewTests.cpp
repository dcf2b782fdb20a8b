/*
 * Drives a table view through scrolling, variable heights, selection, editing, swipe deletion and
 * batch updates, then checks how rows about to scroll in are readied between frames. Each test
 * fills a source with row counts, lets the window lay the table out, acts by code or simulated
 * touches, and compares the cells, index paths and the source's notes with worked positions. The
 * first fixture leaves the source unattached until its rows are set; the second attaches it at
 * once and draws a first frame. In the second group the order matters: an offset is set, a frame
 * is drawn, and only then are rows prepared, so the work counted for a frame leaves the
 * preparation out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"

using viewstest::cellText;
using viewstest::TableSource;

namespace {
// A plain table filling a 320 × 568 key window.
class TableViewTest : public ::testing::Test {
protected:
    // The table joins the window without a data source, so a test can still set identifiers,
    // heights or a header view before show() brings the rows in.
    void SetUp() override {
        window = testenv::keyWindow();
        source = std::make_shared<TableSource>();
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 568), UITableViewStyle::Plain);
        window->addSubview(table);
    }
    // Each entry of `rows` is the row count of one section: {30, 30} makes two sections of 30
    // rows. The same object is data source and delegate, so a test finds the rows and the noted
    // events in one place.
    void show(std::vector<int64_t> rows) {
        source->rows = std::move(rows);
        table->setDataSource(source);
        table->setDelegate(source);
        window->layoutIfNeeded();
    }
    // The table's cells that are in the view tree.
    std::vector<std::shared_ptr<UITableViewCell>> cellSubviews() const {
        // Other subviews, such as headers, are passed over by the cast. The order of the subviews
        // is kept, because the scrolling test compares it with the order of the rows.
        std::vector<std::shared_ptr<UITableViewCell>> out;
        for (auto& v : table->subviews())
            if (auto c = std::dynamic_pointer_cast<UITableViewCell>(v)) out.push_back(c);
        return out;
    }
    void tapRow(const NSIndexPath& p) {
        auto cell = table->cellForRowAtIndexPath(p);
        // A failed ASSERT here leaves only this helper, not the test that called it. The row must
        // be on screen, since the tap goes to its cell.
        ASSERT_TRUE(cell) << p.description();
        yv::UITouchSimulation::tapView(*cell);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TableSource> source;
    std::shared_ptr<UITableView> table;
};
}  // namespace

TEST_F(TableViewTest, TenThousandRowsRealiseOnlyVisibleRowsWhileScrolledEndToEnd) {
    // Two identifiers alternate by row, so a cell handed out again for a row of the other kind
    // would show up in the identifier check below.
    source->identifierFor = [](const NSIndexPath& p) { return p.row % 2 ? "odd" : "even"; };
    show({10000});
    // 10000 rows of 44 points make 440000.
    EXPECT_EQ(table->contentSize(), (CGSize{320, 440000}));
    size_t most = 0;
    std::set<NSIndexPath> seen;
    // A step of 97 points is a little over two rows, far less than a screen of about 13, so no row
    // can be jumped over. The last offset reached is 439410, whose lower edge at 439978 already
    // lies within row 9999.
    for (double y = 0; y <= table->maximumContentOffset().y; y += 97) {
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        auto cells = cellSubviews();
        auto visible = table->indexPathsForVisibleRows();
        ASSERT_EQ(cells.size(), visible.size());
        most = std::max(most, cells.size());
        // Exactly the rows that intersect the bounds, each cell where its row is.
        int64_t first = static_cast<int64_t>(y / 44), last = static_cast<int64_t>((y + 568 - 0.001) / 44);
        // The 0.001 taken off the lower edge keeps out a row that only touches it: at offset 48
        // the edge is at 616, exactly the top of row 14, and the last visible row is 13.
        ASSERT_EQ(visible.front().row, first);
        ASSERT_EQ(visible.back().row, std::min<int64_t>(last, 9999));
        for (size_t i = 0; i < visible.size(); ++i)
            ASSERT_EQ(cells[i], table->cellForRowAtIndexPath(visible[i])) << "subviews in row order";
        for (auto& p : visible) {
            auto cell = table->cellForRowAtIndexPath(p);
            ASSERT_EQ(cell->frame(), CGRectMake(0, p.row * 44.0, 320, 44));
            ASSERT_EQ(cellText(cell), "row-0-" + std::to_string(p.row));
            ASSERT_EQ(cell->reuseIdentifier(), p.row % 2 ? "odd" : "even");
            seen.insert(p);
        }
    }
    table->setContentOffset({0, table->maximumContentOffset().y});
    auto lastRows = table->indexPathsForVisibleRows();
    EXPECT_EQ(lastRows.back(), (NSIndexPath{0, 9999}));
    // 568 points touch at most 14 rows of 44, so 15 leaves one to spare. A larger number would
    // mean that cells scrolled away stay in the tree.
    EXPECT_LE(most, 15u);
    EXPECT_GE(seen.size(), 9999u) << "every row was shown on the way";
    // Cells are made for the first screen and a few more, then handed out again.
    EXPECT_LE(source->created, 20);
    // With at most 20 cells made for 10000 rows, nearly every row has to come from the pool.
    EXPECT_GT(source->dequeued, 9000);
    EXPECT_LE(table->reusableCellCount(), 16u);
}

TEST_F(TableViewTest, DelegateHeightsPlaceRowsExactly) {
    // Heights repeat every seven rows and gain half a point in section 1, so a table that assumed
    // one height, or rounded, would drift from the sums. Row 12 of section 1 is 20 + 5 * 10 + 0.5
    // = 70.5 points high.
    source->heightFor = [](const NSIndexPath& p) { return 20.0 + (p.row % 7) * 10 + p.section * 0.5; };
    source->headerTitles = {"A", "B"};
    show({30, 30});
    double y = 0;
    // `y` is the running top edge: a header's height, then each row's. Points are looked up at the
    // middle of a row, where no neighbour shares an edge.
    for (int64_t s = 0; s < 2; ++s) {
        EXPECT_EQ(table->rectForHeaderInSection(s), CGRectMake(0, y, 320, table->sectionHeaderHeight));
        y += table->sectionHeaderHeight;
        for (int64_t r = 0; r < 30; ++r) {
            double h = 20.0 + (r % 7) * 10 + s * 0.5;
            ASSERT_EQ(table->rectForRowAtIndexPath({s, r}), CGRectMake(0, y, 320, h)) << s << "," << r;
            ASSERT_EQ(table->indexPathForRowAtPoint({10, y + h / 2}), (NSIndexPath{s, r}));
            y += h;
        }
    }
    EXPECT_EQ(table->contentSize().height, y);
    // Rows 12 to 29 of section 1 add up to 909 points, more than the 568 on screen, so the end of
    // the content does not limit this scroll.
    table->scrollToRowAtIndexPath({1, 12}, UITableViewScrollPosition::Top, false);
    auto cell = table->cellForRowAtIndexPath({1, 12});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath({1, 12}));
    EXPECT_EQ(table->contentOffset().y, cell->frame().origin.y - table->sectionHeaderHeight)
        << "the row goes just below the floating header of its section";
    auto header = table->headerViewForSection(1);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().origin.y, table->contentOffset().y) << "the plain header floats at the top";
    // Section 0 has scrolled away entirely, so its header is no longer kept as a view.
    EXPECT_FALSE(table->headerViewForSection(0));
}

TEST_F(TableViewTest, TapsSelectAndTellTheDelegate) {
    show({20});
    tapRow({0, 2});
    tapRow({0, 5});
    // The new row's willSelect comes before the old row is let go, and its didSelect comes last,
    // so a delegate hears of the old row's deselection between the two.
    EXPECT_EQ(source->events,
              (std::vector<std::string>{"willSelect {0, 2}", "didSelect {0, 2}", "willSelect {0, 5}",
                                        "willDeselect {0, 2}", "didDeselect {0, 2}", "didSelect {0, 5}"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 5}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 5})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    // Code changes the selection without telling the delegate.
    source->events.clear();
    table->deselectRowAtIndexPath({0, 5}, true);
    table->selectRowAtIndexPath({0, 7}, false, UITableViewScrollPosition::None);
    EXPECT_TRUE(source->events.empty());
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{0, 7}}));

    // A drag over a row selects nothing; reloadData clears the selection.
    source->events.clear();
    yv::UITouchSimulation::drag({160, 100}, {160, 300}, 5, 0);
    EXPECT_TRUE(source->events.empty());
    table->reloadData();
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewTest, EditingWithMultipleSelectionSelectsAllAndDeselectsAll) {
    show({6});
    table->allowsMultipleSelectionDuringEditing = true;
    // Selected before editing starts, to show that the selection does not carry over.
    table->selectRowAtIndexPath({0, 1}, false, UITableViewScrollPosition::None);
    table->setEditing(true, true);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty()) << "entering editing clears the selection";
    window->layoutIfNeeded();
    for (auto& cell : table->visibleCells()) {
        EXPECT_TRUE(cell->isEditing());
        ASSERT_TRUE(cell->editingControl());
    }
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->contentView()->frame().origin.x, UITableViewCell::kEditingIndent);

    // Taps toggle rows; the list keeps the order of selection.
    tapRow({0, 4});
    // Row 1 is tapped here and again two lines below, so it goes in and out of the selection,
    // leaving rows 4 and 3 in the order they were tapped.
    tapRow({0, 1});
    tapRow({0, 3});
    tapRow({0, 1});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{0, 4}, {0, 3}}));
    EXPECT_EQ(source->events.back(), "didDeselect {0, 1}");

    // Select all, as the screens do it, then deselect all.
    for (int64_t s = 0; s < table->numberOfSections(); ++s)
        for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r)
            table->selectRowAtIndexPath({s, r}, false, UITableViewScrollPosition::None);
    // Rows 4 and 3 were selected already; six entries, not eight, show that selecting a row again
    // does not add it twice.
    EXPECT_EQ(table->indexPathsForSelectedRows().size(), 6u);
    for (auto& cell : table->visibleCells()) EXPECT_TRUE(cell->isSelected());
    for (auto& p : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(p, false);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
    for (auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isSelected());

    // Only `allowsMultipleSelectionDuringEditing` was set, so outside editing a tap on row 3
    // replaces row 2 instead of joining it.
    table->setEditing(false, true);
    tapRow({0, 2});
    tapRow({0, 3});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{0, 3}})) << "single selection again";
}

TEST_F(TableViewTest, SwipeDeleteCommitsTheSwipedRow) {
    show({40});
    table->setContentOffset({0, 440});  // rows 10 ... on screen
    window->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 13});
    ASSERT_TRUE(cell);
    CGPoint c = yv::UITouchSimulation::screenCenterOf(*cell);
    // The swipe runs 160 points to the left at one height, starting right of the cell's middle, so
    // the finger has no vertical movement that could scroll the table.
    yv::UITouchSimulation::drag({c.x + 100, c.y}, {c.x - 60, c.y}, 8, 0);
    EXPECT_EQ(table->indexPathForDeleteConfirmation(), (NSIndexPath{0, 13}));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(table->contentOffset().y, 440) << "a sideways swipe does not scroll";
    EXPECT_TRUE(source->events.size() == 1 && source->events[0] == "willBeginEditing {0, 13}");
    auto button = cell->deleteConfirmationButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "取消收藏");

    // From here the source removes the row itself when the deletion is committed, as the count of
    // 39 below needs.
    source->deleteOnCommit = true;
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*button));
    EXPECT_EQ(source->committed, (std::vector<NSIndexPath>{{0, 13}}));
    EXPECT_EQ(source->events.back(), "didEndEditing {0, 13}");
    EXPECT_FALSE(table->indexPathForDeleteConfirmation());
    EXPECT_EQ(table->numberOfRowsInSection(0), 39);
    // The text still names row 14 because the cell that moved up is kept; a cell filled anew for
    // row 13 would read "row-0-13".
    EXPECT_EQ(cellText(table->cellForRowAtIndexPath({0, 13})), "row-0-14");

    // A tap elsewhere puts a confirmation away without selecting; editing mode offers no swipe.
    source->events.clear();
    cell = table->cellForRowAtIndexPath({0, 11});
    c = yv::UITouchSimulation::screenCenterOf(*cell);
    yv::UITouchSimulation::drag({c.x + 100, c.y}, {c.x - 60, c.y}, 8, 0);
    ASSERT_TRUE(table->indexPathForDeleteConfirmation());
    // The tap lands on row 15, yet the events below hold no willSelect for it: the tap is used up
    // by closing the confirmation.
    yv::UITouchSimulation::tapView(*table->cellForRowAtIndexPath({0, 15}));
    EXPECT_FALSE(table->indexPathForDeleteConfirmation());
    EXPECT_EQ(source->events, (std::vector<std::string>{"willBeginEditing {0, 11}", "didEndEditing {0, 11}"}));
    table->setEditing(true, false);
    yv::UITouchSimulation::drag({c.x + 100, c.y}, {c.x - 60, c.y}, 8, 0);
    EXPECT_FALSE(table->indexPathForDeleteConfirmation());
}

// Cells are compared by identity, not by text, so the test fails if the table refills rows instead
// of moving the cells it has.
TEST_F(TableViewTest, DeletingAndInsertingRowsMovesTheVisibleCells) {
    show({30});
    auto cell2 = table->cellForRowAtIndexPath({0, 2});
    auto cell4 = table->cellForRowAtIndexPath({0, 4});
    auto cell5 = table->cellForRowAtIndexPath({0, 5});
    table->selectRowAtIndexPath({0, 5}, false, UITableViewScrollPosition::None);

    // The source changes first, because the table checks its new counts against the reported
    // changes: 30 rows less two gives 28.
    source->rows = {28};
    table->deleteRowsAtIndexPaths({{0, 1}, {0, 3}}, UITableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), cell5) << "row 5 moved up by two";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame().origin.y, 3 * 44);
    // The selection follows its row: rows 1 and 3 above it are gone, so 5 becomes 3.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{0, 3}}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), cell2);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cell4);
    auto rows = table->indexPathsForVisibleRows();
    // Of the 13 rows that showed, 11 are left, so two more come in from below to reach row 12
    // again.
    EXPECT_EQ(rows.back(), (NSIndexPath{0, 12})) << "the screen is filled from below";
    EXPECT_EQ(cellText(table->cellForRowAtIndexPath({0, 12})), "row-0-12");
    EXPECT_EQ(cellSubviews().size(), rows.size());

    // Inserting a section and rows in one batch.
    source->rows = {1, 29};
    // Inside the batch the inserted paths use the numbering after the update. The old section of
    // 28 rows becomes section 1 and gains a row at its top, so it has 29, and the cell at {0, 3}
    // ends at {1, 4}.
    table->beginUpdates();
    table->insertSections({0}, UITableViewRowAnimation::Automatic);
    table->insertRowsAtIndexPaths({{1, 0}}, UITableViewRowAnimation::Automatic);
    table->endUpdates();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 4}), cell5);
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{1, 4}}));

    // Changes the data source does not match reload everything.
    source->rows = {3};
    // Deleting {0, 0} from {1, 29} would leave {0, 29}, but the source now has a single section of
    // 3. The table drops the update and reloads, and the selection goes with it.
    table->deleteRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimation::Automatic);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewTest, HeaderFooterViewsAndSeparators) {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 100, 50));
    auto footer = std::make_shared<UIView>(CGRectMake(0, 0, 100, 1));
    // The header view keeps its height of 50 and is stretched from 100 to the table's width of
    // 320. Rows begin below it.
    table->setTableHeaderView(header);
    show({3});
    EXPECT_EQ(header->frame(), CGRectMake(0, 0, 320, 50));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, 50);
    // Set after the rows are laid out, the footer goes below them at 50 + 132 = 182, and the
    // content ends at 183.
    table->setTableFooterView(footer);
    EXPECT_EQ(footer->frame(), CGRectMake(0, 50 + 3 * 44, 320, 1));
    EXPECT_EQ(table->contentSize().height, 50 + 3 * 44 + 1);
    auto cell = table->cellForRowAtIndexPath({0, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().size.height, 43.5) << "the separator's half point";
    table->separatorStyle = UITableViewCellSeparatorStyle::None;
    // The content view gets its height in the cell's layout, so one is forced before the height is
    // read.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().size.height, 44);
}

// ---- rows readied ahead while a window's frames are drawn ----

namespace {
// The table source, noting the rows it is asked for and shown, with a prefix to its texts; it
// can hand out a cell it chose for a row (`handOut`).
class AheadSource : public TableSource {
public:
    // `asked` notes each request for a cell, `displayed` only the rows announced as coming on
    // screen. A row readied ahead appears in the first and not yet in the second.
    std::vector<int64_t> asked, displayed;
    std::string prefix = "row";
    std::map<int64_t, std::shared_ptr<UITableViewCell>> handOut;
    bool pictures = false;  // each row a picture of its own, shown smaller than its pixels
    std::map<int64_t, std::shared_ptr<UIImage>> pictureOf;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) override {
        asked.push_back(p.row);
        // A cell handed out this way is returned as it is, with neither text nor picture set on
        // it.
        if (auto it = handOut.find(p.row); it != handOut.end()) return it->second;
        auto cell = TableSource::tableViewCellForRowAtIndexPath(tv, p);
        // Replaces the base source's text, which also has the section: "row-14" here instead of
        // "row-0-14".
        cell->textLabel()->setText(prefix + "-" + std::to_string(p.row));
        if (pictures) {
            // As a picture cache gives them: the same picture for the row each time.
            auto& picture = pictureOf[p.row];
            // Opaque, with the row number in the lowest byte, so each of the 100 rows has
            // different pixels. Made anew at every request, a picture scaled ahead would be of no
            // use to the frame that shows the row.
            if (!picture)
                picture = UIImage::imageWithPixels(
                    128, 128, std::vector<uint32_t>(128 * 128, 0xFF000000u | static_cast<uint32_t>(p.row)), 1);
            cell->imageView()->setImage(picture);
        }
        return cell;
    }
    void tableViewWillDisplayCellForRowAtIndexPath(UITableView*, UITableViewCell*, const NSIndexPath& p) override {
        displayed.push_back(p.row);
    }
};

// A table of 100 rows of 44 points filling a window whose frames are drawn as the window draws
// them: rows 0..12 show at offset 0.
class TableRowsAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow();
        source = std::make_shared<AheadSource>();
        source->rows = {100};
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 568), UITableViewStyle::Plain);
        window->addSubview(table);
        table->setDataSource(source);
        table->setDelegate(source);
        const CGSize s = UIScreen::mainScreen()->bounds().size;
        frames = std::make_unique<yv::ScreenFrames>(
            std::make_shared<yv::CairoCanvas>(s.width, s.height, UIScreen::mainScreen()->scale()), UIColor(0, 0, 0, 1));
        yv::TextLayout::clearCache();  // texts other tests laid out count as new
        // Draws rows 0 to 12 before the test begins, so its first offset is a step away from 0.
        frames->drawWhole(yv::RunLoop::main().now());
        frames->prepareAhead();
    }
    // What a frame at offset `y` did that could have been done before: Pango layouts made and
    // pictures scaled. Then, as the window does once it is shown, the preparations asked for
    // (unless `prepare` is false).
    struct Work {
        uint64_t layouts, pictures;
    };
    Work frameAt(double y, bool prepare = true) {
        table->setContentOffset({0, y});
        // The counters are read after the offset is set and again right after drawing, so neither
        // moving the table nor prepareAhead() counts as work of the frame. With `prepare` false,
        // the rows for the next step are left unreadied.
        const uint64_t layouts = yv::TextLayout::layoutsMade(), pictures = yv::CairoCanvas::picturesPrepared();
        frames->drawWhole(yv::RunLoop::main().now());
        const Work done{yv::TextLayout::layoutsMade() - layouts, yv::CairoCanvas::picturesPrepared() - pictures};
        if (prepare) frames->prepareAhead();
        return done;
    }
    // The rows the source was asked for that do not show.
    std::vector<int64_t> askedUnshown() {
        // Only row numbers are compared, which is enough with one section. `asked` is not cleared
        // here, so rows shown earlier and scrolled away are listed too unless the test clears it
        // first.
        auto visible = table->indexPathsForVisibleRows();
        std::vector<int64_t> out;
        for (int64_t row : source->asked)
            if (std::none_of(visible.begin(), visible.end(), [&](const NSIndexPath& p) { return p.row == row; }))
                out.push_back(row);
        return out;
    }
    size_t cellSubviewCount() const {
        size_t n = 0;
        for (auto& v : table->subviews()) n += std::dynamic_pointer_cast<UITableViewCell>(v) != nullptr;
        return n;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<AheadSource> source;
    std::shared_ptr<UITableView> table;
    std::unique_ptr<yv::ScreenFrames> frames;
};
}  // namespace

TEST_F(TableRowsAheadTest, RowsTheNextStepBringsAreAskedForAfterTheFrameAndPooledUnshown) {
    // The rows follow from the last step repeated. At 132 the last visible row is 15 (700 / 44 =
    // 15.9), and another 132 would reach row 18, so 16 to 18 are readied. At 264 the last is 18
    // and the step would reach 24, but the readying stops after four rows, at 22. At 9 the same
    // step brings nothing new, yet the next row, 14, is readied all the same.
    struct Case {
        const char* what;
        double from, to;
        std::vector<int64_t> readied;
    } cases[] = {
        {"a small step down: the next row below", 0, 9, {14}},
        {"a small step up: the next row above", 440, 431, {8}},
        {"a step of three rows down: the next row and those the step would bring", 0, 132, {16, 17, 18}},
        {"a step of six rows down: four rows at most", 0, 264, {19, 20, 21, 22}},
        {"a step up at the top: no row before the first", 4, 0, {}},
        {"no step: nothing", 440, 440, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frameAt(c.from);
        // Reaching the starting offset is a step itself and may ready rows, so the notes are
        // cleared before the step under test.
        source->asked.clear();
        source->displayed.clear();
        frameAt(c.to);
        EXPECT_EQ(askedUnshown(), c.readied);
        for (int64_t row : c.readied)
            EXPECT_EQ(std::count(source->displayed.begin(), source->displayed.end(), row), 0) << "not displayed";
        EXPECT_EQ(cellSubviewCount(), table->indexPathsForVisibleRows().size()) << "no readied cell in the tree";
        // The last readied cell waits on top of the pool, its row's text set.
        if (!c.readied.empty()) {
            auto pooled = table->dequeueReusableCellWithIdentifier("cell");
            ASSERT_TRUE(pooled);
            EXPECT_EQ(cellText(pooled), "row-" + std::to_string(c.readied.back()));
        }
        // A point further on brings no other row near: nothing is asked for again.
        source->asked.clear();
        // Moves one point further the same way: the comparisons count as 1 or 0, so 9 becomes 10,
        // 431 becomes 430, and 440 stays for the case without a step.
        frameAt(c.to + (c.to > c.from) - (c.to < c.from));
        EXPECT_TRUE(source->asked.empty());
    }
}

TEST_F(TableRowsAheadTest, AReadiedRowComesInWithItsTextShapedAndPictureScaledAndShowsTheDataOfThatMoment) {
    source->pictures = true;
    frameAt(9);  // readies row 14 (it comes in past offset 616 - 568 = 48)
    // At offset 50 the lower edge is at 618, two points into row 14, so this frame is the first to
    // show it. Preparing is turned off to leave row 15 unreadied for the comparison below.
    Work in14 = frameAt(50, false);
    EXPECT_EQ(in14.layouts, 0u) << "the frame where row 14 comes in shapes no text";
    EXPECT_EQ(in14.pictures, 0u) << "nor scales its picture";
    EXPECT_EQ(cellText(table->cellForRowAtIndexPath({0, 14})), "row-14");
    // The row was asked for while still off screen, but is announced once only, when it comes in.
    EXPECT_EQ(std::count(source->displayed.begin(), source->displayed.end(), 14), 1);
    // Without the preparation, the frame where a row comes in does both.
    Work in15 = frameAt(94, false);
    EXPECT_GT(in15.layouts, 0u) << "row 15 was not readied";
    EXPECT_GT(in15.pictures, 0u);
    // The data changes without a reload after row 16 was readied: it shows the data of when it
    // comes in, not that of when it was readied.
    frameAt(100);
    // `asked` was never cleared in this test and still holds rows 0 and 1, now scrolled away, so
    // only its last entry is checked.
    ASSERT_EQ(askedUnshown().back(), 16);
    source->prefix = "new";
    frameAt(140);
    // The new text shows that the source is asked again when the row comes in. Row 15 was already
    // on screen when the prefix changed and keeps its old text.
    EXPECT_EQ(cellText(table->cellForRowAtIndexPath({0, 16})), "new-16");
    EXPECT_EQ(cellText(table->cellForRowAtIndexPath({0, 15})), "row-15");
}

TEST_F(TableRowsAheadTest, ACellTheSourceShowsElsewhereIsLeftWhereItIs) {
    auto shown = table->cellForRowAtIndexPath({0, 3});
    ASSERT_TRUE(shown);
    source->handOut[14] = shown;  // a source handing out a shown cell again, for the next row
    frameAt(9);
    ASSERT_EQ(askedUnshown(), (std::vector<int64_t>{14}));
    // Had the table pooled this cell or sized it for row 14, row 3 would have gone blank or moved
    // while in view.
    EXPECT_EQ(shown->superviewPointer(), table.get());
    EXPECT_EQ(shown->frame(), table->rectForRowAtIndexPath({0, 3}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), shown);
}

TEST_F(TableRowsAheadTest, ACellTheSourceKeepsIsLaidOutAsInTheTableWhenItComesIn) {
    // Made by hand and never in a table before, so any layout it gets while being readied must
    // give way to that of its row, with the table's width and separator.
    auto kept = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "kept");
    kept->textLabel()->setText("kept");
    source->handOut[14] = kept;  // a source keeping a cell of its own for the row
    frameAt(9);
    ASSERT_EQ(askedUnshown(), (std::vector<int64_t>{14}));
    frameAt(50);
    ASSERT_EQ(table->cellForRowAtIndexPath({0, 14}), kept);
    EXPECT_EQ(kept->contentView()->frame().size.height, 43.5) << "above the separator, as the other rows";
    EXPECT_EQ(kept->textLabel()->frame(), table->cellForRowAtIndexPath({0, 13})->textLabel()->frame());
}
