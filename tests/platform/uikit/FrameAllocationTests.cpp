// What a frame of a scrolled picture list allocates once the list is warm: the window's frame
// (the scroll step, layout, the whole frame drawn into the kept pixels) reuses what the frame
// before made, so a frame where no row comes into sight makes almost no allocation of ours, and
// one where a row comes in only what the row's new text needs. Counted through operator new (ours
// and the C++ library's; Cairo's and Pango's own are not), on the test's thread alone
// (tests/support/Allocations.h). Not built under the sanitizers, where nothing is counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "tests/support/Allocations.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The allocations through operator new that `work` makes on this thread (other threads'
// allocations, fonts being set up, pictures being decoded, do not count).
template <class Work>
uint64_t allocationsOf(Work&& work) {
    const testenv::AllocationsSince allocated(testenv::Allocations::ofThisThread);
    work();
    return allocated().calls;
}

std::shared_ptr<UIImage> photo(int n) {
    std::vector<uint32_t> px(static_cast<size_t>(160) * 160);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>((i * 7 + n * 40) & 0xFFFFFF);
    return UIImage::imageWithPixels(160, 160, std::move(px), 2);
}

// 500 rows of a photo shown as a thumbnail, a title and a line of text, 66 points high.
class PhotoRows : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::shared_ptr<UIImage>> photos{photo(0), photo(1), photo(2)};
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return 500; }
    double tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) override { return 66; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("photo");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "photo");
            cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(15));
            cell->detailTextLabel()->setTextColor(UIColor::colorWithWhite(0.4));
        }
        cell->imageView()->setImage(photos[static_cast<size_t>(p.row) % photos.size()]);
        cell->textLabel()->setText("悠维用户" + std::to_string(p.row) + " 分享了照片");
        cell->detailTextLabel()->setText("大家在这里提问、回答，分享知识与经验。");
        return cell;
    }
};

class FrameAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow();
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 568), UITableViewStyle::Plain);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
        const CGSize s = UIScreen::mainScreen()->bounds().size;
        canvas = std::make_shared<yv::CairoCanvas>(s.width, s.height, UIScreen::mainScreen()->scale());
        frames = std::make_unique<yv::ScreenFrames>(canvas, UIColor(0, 0, 0, 1));
    }
    // One frame of the window, the list dragged on by `step` points.
    void frame(double step) {
        table->setContentOffset({0, table->contentOffset().y + step});
        window->layoutIfNeeded();
        frames->drawWhole(yv::RunLoop::main().now());
    }
    int64_t lastRow() {
        auto shown = table->indexPathsForVisibleRows();
        return shown.empty() ? -1 : shown.back().row;
    }

    std::shared_ptr<PhotoRows> rows = std::make_shared<PhotoRows>();
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<yv::CairoCanvas> canvas;
    std::unique_ptr<yv::ScreenFrames> frames;
};

TEST_F(FrameAllocationTest, AWarmScrolledListAllocatesLittleAFrame) {
    // Warm: the cells are made, each photo's thumbnail prepared, the lists grown.
    for (int i = 0; i < 60; ++i) frame(9);
    uint64_t quietMost = 0, rowInTotal = 0;
    int quiet = 0, rowIn = 0;
    for (int i = 0; i < 120; ++i) {
        const int64_t lastBefore = lastRow();
        const uint64_t n = allocationsOf([&] { frame(9); });
        if (lastRow() != lastBefore) {
            ++rowIn;
            rowInTotal += n;
        } else {
            ++quiet;
            quietMost = std::max(quietMost, n);
        }
    }
    ASSERT_GT(quiet, 50);
    ASSERT_GT(rowIn, 10);
    // A frame where nothing new shows: the lists of windows the frame's walks hold and the frame's
    // box handed out, no more (3 now; each frame made over a hundred before, 7 until the layout pass
    // was moved rather than posted anew and the front screen looked for without copies).
    EXPECT_LE(quietMost, 4u);
    // A row coming in: its title's text laid out once (the cache's entry, its place in the index,
    // the text's copy), the cell's texts set and its place in the table (9 now; 42 before the
    // cache's entries were made in one piece and the labels kept their laid-out text).
    EXPECT_LE(rowInTotal / static_cast<uint64_t>(rowIn), 16u) << rowInTotal / static_cast<uint64_t>(rowIn);
}
}  // namespace
