// The idiom chain's views on their own: the strip's entries (slots, badge, colours, content
// size and offset), its taps and flings, the pages' places by display mode, their rows and guide
// lines, drags of the pages and requests from the strip, and a candidate row's check button and
// areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/games/DDMDropDownItem.h"
#include "Yovenaiphone/games/YVIdiomResultContentView.h"
#include "Yovenaiphone/games/YVIdiomResultListCell.h"
#include "Yovenaiphone/games/YVIdiomResultMenuView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "tests/support/KeyWindow.h"

namespace {
using Names = std::vector<std::string>;

// Builds one step of a chain: its candidate idioms, each with an id derived from its name, and the
// idiom chosen in the step before it. The first step of a chain is built without a preview, as no
// idiom leads to it.
std::shared_ptr<YVIdiomListingData> chainStep(const Names& names, const std::optional<std::string>& preview = {}) {
    auto data = std::make_shared<YVIdiomListingData>();
    for (auto& n : names) {
        auto idiom = std::make_shared<YVIdiomContentData>();
        idiom->name = n;
        idiom->dataID = "id " + n;
        data->idiom.push_back(idiom);
    }
    data->previewIdiom = preview;
    return data;
}

// The defaulted comparison lets a test hold a whole vector of reports against the expected one, so
// a surplus, missing or reordered report fails as well as a wrong value. The floats compare
// exactly.
struct MenuReport {
    float x;
    bool animated, finished;
    bool operator==(const MenuReport&) const = default;
};
struct PageReport {
    float x;
    int32_t index;
    bool finished;
    bool operator==(const PageReport&) const = default;
};

// Stands in for the screen that ties the strip to the pages. It only records and never passes a
// request on, so a test sees what each view does by itself. Reports keep their order within each
// list, but not between the lists.
class ChainListener : public YVIdiomResultMenuViewDelegate, public YVIdiomResultContentViewDelegate {
public:
    std::vector<MenuReport> menu;
    std::vector<PageReport> pages;
    std::vector<std::string> chosen;  // "text section line"
    void YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(float x, bool animated, bool finished) override {
        menu.push_back({x, animated, finished});
    }
    void YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(float x, int32_t index,
                                                                               bool finished) override {
        pages.push_back({x, index, finished});
    }
    void YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex(
        const std::string& text, int32_t section, int32_t line) override {
        chosen.push_back(text + " " + std::to_string(section) + " " + std::to_string(line));
    }
};

// The colour of each character of an entry's label, as hex text ("clear" for transparent).
Names characterColours(const UILabel& label) {
    Names out;
    for (const auto& run : label.attributedText()) {
        std::string name = "clear";
        if (run.color && run.color->alpha > 0) {
            // Seven characters such as "#b5aea2" and the terminating zero. Adding 0.5 before the
            // cast rounds each component to the nearest step instead of cutting it down.
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(run.color->red * 255 + 0.5),
                          static_cast<int>(run.color->green * 255 + 0.5),
                          static_cast<int>(run.color->blue * 255 + 0.5));
            name = hex;
        }
        for (size_t i = 0; i < run.text.size();) {
            const auto c = static_cast<unsigned char>(run.text[i]);
            // The lead byte gives the length of a UTF-8 character: "水落" is six bytes but moves on
            // by 3 twice and adds two names. This relies on well-formed text and on runs that
            // begin at a character's first byte.
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            out.push_back(name);
        }
    }
    return out;
}

class IdiomChainViews : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow(0, UIColor::whiteColor());
        // The character the chain starts from. Its position counts from 1, so 2 means the second
        // of the four slots, whereas the menu's keyWordIndex counts from 0.
        params->charWordCopy = "水";
        params->position = 2;
    }
    // The device profile is shared by the whole process, and a test here changes its screen
    // height. Without the reset that height would carry over into later tests.
    void TearDown() override { yv::DeviceProfile::resetToDefaults(); }
    // Makes the strip with the first step alone and brings in the rest through a refresh. The key
    // index is set in between, so it is in place before the later steps are laid out. The chain
    // must hold at least one step, as chain[0] is read unchecked.
    std::shared_ptr<YVIdiomResultMenuView> menu(const std::vector<std::shared_ptr<YVIdiomListingData>>& chain,
                                                int32_t key = 3) {
        auto m = YVIdiomResultMenuView::make(CGRectMake(0, 88, 320, 123), {chain[0]}, params);
        m->keyWordIndex = key;
        m->setDelegate(listener);
        window->addSubview(m);
        if (chain.size() > 1) m->refreshViewWithData(chain);
        return m;
    }
    std::shared_ptr<YVIdiomResultContentView> pages(const std::vector<std::shared_ptr<YVIdiomListingData>>& chain) {
        auto p = YVIdiomResultContentView::make(CGRectMake(0, 211, 320, 357), chain);
        p->setDelegate(listener);
        window->addSubview(p);
        // Runs the clock past the opening animations, so tests start from pages that are unfolded
        // and guide lines that have faded in.
        yv::RunLoop::main().fastForwardBy(2);
        return p;
    }
    // Reads the opacity as shown at this moment of the run loop's clock. The layer's own value
    // takes on its final state as soon as an animation is added, so it would not tell a running
    // fade from a finished one.
    static double alphaNow(const UIView& v) { return v.layer()->presentation(yv::RunLoop::main().now()).opacity; }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<ChainListener> listener = std::make_shared<ChainListener>();
    std::shared_ptr<YVidiomListingParamsData> params = std::make_shared<YVidiomListingParamsData>();
};
}  // namespace

TEST_F(IdiomChainViews, TheStripShowsTheEnteredCharacterInItsSlotAndMarksTheCurrentStep) {
    // One step: the character alone, transparent in its four slots; the badge shows it.
    auto one = menu({chainStep({"a"})});
    ASSERT_EQ(one->viewArr.size(), 1u);
    auto& first = *one->viewArr[0];
    // An entry is 67 wide and the strip 320, so the first entry starts at (320 − 67) / 2 = 126.5
    // and its centre is at 126.5 + 33.5 = 160.
    EXPECT_EQ(first.center().x, 160);
    EXPECT_EQ(characterColours(*first.label), (Names{"clear", "clear", "clear", "clear"}));
    ASSERT_TRUE(first.keyWordBgView);
    EXPECT_EQ(first.keyWordBgView->center(), CGPointMake(33.5, 54));
    EXPECT_EQ(first.keyWordBgLabel->text(), "水");
    EXPECT_EQ(*first.keyWordBgLabel->textColor(), *colorFromHexString("#fafaf6"));
    EXPECT_FALSE(first.redWireView->isHidden());

    // Three steps: the last is current, in the middle; the others plain.
    auto three = menu({chainStep({"a"}), chainStep({"b"}, "水落石出"), chainStep({"c"}, "出口成章")});
    // The extra 320 − 67 leaves room for the first and the last entry to rest in the middle. The
    // width is 454, so the largest offset is 454 − 320 = 134, exactly two entries on.
    EXPECT_EQ(three->scrollView->contentSize().width, 67 * 3 + 320 - 67);
    EXPECT_EQ(three->scrollView->contentOffset().x, 134);
    EXPECT_EQ(three->currentIndex, 2);
    // No longer current, the first entry draws its character itself, in the second slot. The three
    // empty slots stay transparent.
    EXPECT_EQ(characterColours(*three->viewArr[0]->label), (Names{"clear", "#b5aea2", "clear", "clear"}));
    // The badge is absent here, not just hidden. An entry gets one when it becomes current, so
    // code that reaches for it on another entry must check for null.
    EXPECT_FALSE(three->viewArr[0]->keyWordBgView);
    EXPECT_EQ(characterColours(*three->viewArr[1]->label), (Names(4, "#b5aea2")));
    EXPECT_FALSE(three->viewArr[1]->keyWordBgView);
    // The linking character is left transparent in the label because the badge draws it at the
    // same place. Shown in both, it would appear twice.
    EXPECT_EQ(characterColours(*three->viewArr[2]->label), (Names{"#000000", "#000000", "#000000", "clear"}));
    EXPECT_EQ(three->viewArr[2]->keyWordBgLabel->text(), "章");
}

// The current entry's wire leads down from its card towards the pages: its ink lies below the
// entry's characters and badge, down to the entry's bottom.
TEST_F(IdiomChainViews, TheWireLeadsDownFromTheCurrentEntryWithoutCrossingItsCharacters) {
    // The two ends of the entry: with key 3 the badge is at its lowest, closest to the wire, and
    // with key 0 at its highest.
    for (const int32_t key : {3, 0}) {
        SCOPED_TRACE(key);
        auto m = menu({chainStep({"a"}), chainStep({"b"}, "出口成章")}, key);
        const auto& entry = *m->viewArr[1];
        const UIImageView& wire = *entry.redWireView;
        ASSERT_TRUE(wire.image());
        const UIImage& picture = *wire.image();
        // Start values that any inked pixel replaces. Rows are turned from pixels to points and
        // moved by the wire's origin, so the results are in the entry's coordinates; y + 1 gives
        // the lower edge of the last inked row.
        double firstInk = INFINITY, lastInk = -INFINITY;
        for (int y = 0; y < picture.pixelHeight(); ++y)
            for (int x = 0; x < picture.pixelWidth(); ++x)
                if (picture.pixels()[static_cast<size_t>(y * picture.pixelWidth() + x)] >> 24) {
                    firstInk = std::min(firstInk, wire.frame().origin.y + y / picture.scale());
                    lastInk = std::max(lastInk, wire.frame().origin.y + (y + 1) / picture.scale());
                }
        // A fully transparent picture would leave firstInk at infinity, and the two lower-bound
        // checks below would then pass without any wire to see.
        ASSERT_TRUE(std::isfinite(firstInk));
        EXPECT_GE(firstInk, CGRectGetMaxY(entry.label->frame()));
        EXPECT_GE(firstInk, CGRectGetMaxY(entry.keyWordBgView->frame()));
        EXPECT_NEAR(lastInk, entry.bounds().size.height, 1);
    }
}

// A candidate row's text is centred across the row, and so is its card, in each colour.
TEST_F(IdiomChainViews, TheRowCardsAreCentredLikeTheirText) {
    // The same numbers, 1 to 4, that a page's rows carry as their tags.
    for (int tag = 1; tag <= 4; ++tag) {
        SCOPED_TRACE(tag);
        auto picture = UIImage::imageNamed("idiomResultListCellBG_" + std::to_string(tag) + ".png");
        ASSERT_TRUE(picture);
        const int middle = picture->pixelHeight() / 2;
        // Starting at the opposite edges makes an empty row of pixels end with right below left,
        // which the assertion below catches. Otherwise left and right become the first and last
        // inked columns.
        int left = picture->pixelWidth(), right = -1;
        for (int x = 0; x < picture->pixelWidth(); ++x)
            if (picture->pixels()[static_cast<size_t>(middle * picture->pixelWidth() + x)] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GE(right, left);
        // Compares the clear margin on each side in points. The right one is measured from the far
        // edge of the last inked pixel, hence right + 1.
        EXPECT_NEAR(left / picture->scale(), picture->size().width - (right + 1) / picture->scale(), 0.5);
    }
}

TEST_F(IdiomChainViews, TheBadgeSitsOnTheLinkingCharacterOfTheRule) {
    struct Case {
        int32_t key;
        double y;
        const char* character;
    } cases[] = {{3, 99, "章"}, {0, 30, "出"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto m = menu({chainStep({"a"}), chainStep({"b"}, "出口成章")}, c.key);
        EXPECT_EQ(m->viewArr[1]->keyWordBgView->center().y, c.y);
        EXPECT_EQ(m->viewArr[1]->keyWordBgLabel->text(), c.character);
    }
}

TEST_F(IdiomChainViews, AFlungStripComesToRestOnAnEntry) {
    // The projected offset is offset + velocity · 60, rounded to a multiple of 67 and kept within
    // 0 to 3 · 67 = 201. So 100 / 67 = 1.49 gives entry 1 at 67, while 100 + 60 = 160 gives 160 /
    // 67 = 2.39, entry 2 at 134. The velocity of 20 projects to 1400, far past the end, and stops
    // at 201.
    struct Case {
        const char* name;
        double velocity, offset, target;
    } cases[] = {
        {"a slow release rounds to the nearest", 0, 100, 67},
        {"a fling is projected 60 ms ahead", 1.0, 100, 134},
        {"past the last entry: the last", 20, 200, 201},
        {"past the first entry: the first", -20, 30, 0},
        {"halves away from zero", 0, 33.5, 67},
    };
    auto m = menu(
        {chainStep({"a"}), chainStep({"b"}, "水落石出"), chainStep({"c"}, "出口成章"), chainStep({"d"}, "章句之徒")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->scrollView->setContentOffset(CGPointMake(c.offset, 0));
        CGPoint target = CGPointMake(c.offset, 7);
        // The target goes in as the proposed resting place and comes back changed. The odd y of 7
        // shows that only x is rewritten.
        m->scrollViewWillEndDraggingWithVelocityTargetContentOffset(m->scrollView.get(), CGPointMake(c.velocity, 0),
                                                                    &target);
        EXPECT_EQ(target, CGPointMake(c.target, 7));
    }
}

TEST_F(IdiomChainViews, TappingAnEntryMovesThePagesThereOnce) {
    auto m = menu(
        {chainStep({"a"}), chainStep({"b"}, "水落石出"), chainStep({"c"}, "出口成章"), chainStep({"d"}, "章句之徒")});
    ASSERT_EQ(m->currentIndex, 3);
    m->YVIdiomResultMenuCellViewClickedAtIndex(0);
    EXPECT_EQ(m->currentIndex, 0);
    EXPECT_FALSE(m->viewArr[0]->keyWordBgView->isHidden());
    // Lets the strip's scroll animation run out, so that a second report sent at its end would be
    // in the list by the time it is checked.
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(m->scrollView->contentOffset().x, 0);
    // The end of the strip's own animation reports nothing more.
    EXPECT_EQ(listener->menu, (std::vector<MenuReport>{{0, true, true}}));
    // Following the pages, the highlight passes on at the half-way point.
    m->scrollWithContentOffSetXFinishScroll(1.4f, false);
    EXPECT_EQ(m->currentIndex, 1);
    m->scrollWithContentOffSetXFinishScroll(1.5f, false);
    EXPECT_EQ(m->currentIndex, 2);
    EXPECT_FALSE(m->viewArr[2]->keyWordBgView->isHidden());
    // Following the pages must not report back to them, or the strip and the pages would keep
    // driving each other.
    EXPECT_EQ(listener->menu.size(), 1u);
}

TEST_F(IdiomChainViews, PagesStartHigherOnEveryScreenButTheTallOne) {
    struct Case {
        double screenHeight;
        double pageTop;
        bool endPieceShown;
    } cases[] = {{568, 0, true}, {480, -15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        // Set before the pages are made, as they take their places from the screen height while
        // being built.
        yv::DeviceProfile::current().screenHeight = c.screenHeight;
        auto p = pages({chainStep({"一心一意", "得心应手"})});
        EXPECT_EQ(p->scrollView->subviews()[0]->frame().origin.y, c.pageTop);
        EXPECT_EQ(p->lastRedLine->isHidden(), !c.endPieceShown);
        // Two rows: pieces 1 and 2, then the end piece beside the last row, at 64·2 − 44.
        EXPECT_EQ(p->lastRedLine->frame().origin.y, 84);
        EXPECT_EQ(alphaNow(*p->redLineArr[0]), 1);
        EXPECT_EQ(alphaNow(*p->redLineArr[1]), 1);
        EXPECT_EQ(alphaNow(*p->redLineArr[2]), 0);
        // Opacity and the hidden flag are independent: on the shorter screen the end piece is
        // faded in like the others and yet stays hidden.
        EXPECT_EQ(alphaNow(*p->lastRedLine), 1);
    }
}

TEST_F(IdiomChainViews, APageShowsAtMostFourRows) {
    auto p = pages({chainStep({"a", "b", "c", "d", "e", "f", "g"})});
    auto page = std::dynamic_pointer_cast<YVIdiomResultListView>(p->scrollView->subviews()[0]);
    ASSERT_TRUE(page);
    const auto& rows = page->dropDownMenu->dropDownItems;
    ASSERT_EQ(rows.size(), 4u);
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r]->text(), std::string(1, static_cast<char>('a' + r)));
        EXPECT_EQ(rows[r]->tag(), static_cast<int64_t>(r + 1));
        // lastOne marks the last row shown, not the last idiom of the step, which has seven here.
        EXPECT_EQ(rows[r]->lastOne, r == 3);
        // Unfolded under each other on the page: 20 + 64·r.
        EXPECT_EQ(rows[r]->convertRectToView(rows[r]->bounds(), page.get()),
                  CGRectMake(0, 20 + 64.0 * static_cast<double>(r), 320, 64));
    }
}

TEST_F(IdiomChainViews, ADragOfThePagesReportsUntilTheyRestAndIgnoresTheStrip) {
    auto p = pages({chainStep({"a"}), chainStep({"b"}), chainStep({"c"})});
    // Brings the first page on screen without animation. Clearing the list afterwards leaves only
    // what the drag itself reports.
    p->scrollWithContentOffSetXAnimatedFinished(0, false, false);
    listener->pages.clear();
    // Starting a drag hides the guide lines at once; no time passes on the clock before the check.
    p->scrollViewWillBeginDragging(p->scrollView.get());
    EXPECT_EQ(alphaNow(*p->redLineArr[0]), 0);
    p->scrollView->setContentOffset(CGPointMake(160, 0));
    p->scrollView->setContentOffset(CGPointMake(512, 0));
    // A request from the strip while the user drags moves nothing but still shows the lines.
    p->scrollWithContentOffSetXAnimatedFinished(0, false, true);
    EXPECT_EQ(p->scrollView->contentOffset().x, 512);
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_EQ(alphaNow(*p->redLineArr[0]), 1);
    p->scrollView->setContentOffset(CGPointMake(640, 0));
    p->scrollViewDidEndDecelerating(p->scrollView.get());
    // Positions are offsets divided by the page width of 320: 160 gives 0.5, 512 gives 1.6 and 640
    // gives 2. The index stays 0 while the pages move and changes only when they come to rest. The
    // refused request adds no report.
    EXPECT_EQ(listener->pages,
              (std::vector<PageReport>{{0.5f, 0, false}, {1.6f, 0, false}, {2.0f, 0, false}, {2.0f, 2, true}}));
    EXPECT_EQ(p->index, 2);
    EXPECT_FALSE(p->dragging);
}

TEST_F(IdiomChainViews, TappingTheChosenRowMovesOnAndAnyOtherAsksToContinue) {
    // The second step's preview is the idiom chosen in the first, as in a chain the user has
    // continued once. So there is a next page to move to.
    auto chain = std::vector{chainStep({"一心一意", "得心应手"}), chainStep({"意气风发"}, "一心一意")};
    chain[0]->idiom[0]->selected = true;
    auto p = pages(chain);
    p->scrollWithContentOffSetXAnimatedFinished(0, false, false);
    listener->pages.clear();
    // The last argument is true for a row not yet chosen and false for the chosen one, the same
    // flag the drop-down menu hands its delegate. An unchosen row only asks the listener, giving
    // text, step and row; the pages stay where they are until told otherwise.
    p->idiomResultListViewSelectedAtIndexWithTextUpdateMethod(1, "得心应手", true);
    EXPECT_EQ(listener->chosen, (Names{"得心应手 0 1"}));
    p->idiomResultListViewSelectedAtIndexWithTextUpdateMethod(0, "一心一意", false);
    EXPECT_EQ(p->index, 1);
    EXPECT_EQ(listener->pages, (std::vector<PageReport>{{1, 1, true}}));
    EXPECT_EQ(listener->chosen.size(), 1u);
}

TEST_F(IdiomChainViews, ACandidateRowsCheckButtonAndAreas) {
    struct Case {
        bool chosen;
        const char* picture;
        bool enabled;
    } cases[] = {{true, "idiomResultListRightBtn.png", true}, {false, "idiomResultListCellRightArrow_2.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        auto row = DDMDropDownItem::make(CGRectMake(0, 0, 320, 64), 2, false);
        row->setText("一心一意");
        row->dataId = "5001";
        row->setIdiomSelected(c.chosen);
        auto image = row->closeBtn->imageForState(UIControlStateNormal);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), c.picture);
        EXPECT_EQ(row->closeBtn->isEnabled(), c.enabled);
        // The button is three times the picture in each direction, which gives the finger a larger
        // area than the small mark itself.
        EXPECT_EQ(row->closeBtn->bounds().size, CGSizeMake(3 * image->size().width, 3 * image->size().height));
        EXPECT_EQ(row->closeBtn->center(), CGPointMake(275, 27));
        // A new frame or padding moves only the check button back and widens the label.
        const CGRect detail = row->detailInfoBtn->frame();
        row->setFrame(CGRectMake(0, 100, 300, 64));
        row->setPaddingLeft(15);
        EXPECT_EQ(row->closeBtn->center(), CGPointMake(275, 27));
        EXPECT_EQ(row->textLabel->frame(), CGRectMake(0, 0, 300, 54));
        EXPECT_EQ(row->detailInfoBtn->frame(), detail);
        // The detail area names the idiom, chosen or not.
        nlohmann::json heard;
        auto observer = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(observer, DDMDropDownItem::kDetailNotification,
                                                          [&](const NSNotification& n) { heard = *n.userInfo; });
        row->detailInfoBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(heard, (nlohmann::json{{"dataId", "5001"}, {"text", "一心一意"}}));
        // The block holds a reference to the local variable above, so it has to be removed before
        // this pass of the loop ends; a later notification would write to a variable that is gone.
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
    }
}

TEST_F(IdiomChainViews, AListCellShowsItsTextInOneLine) {
    // The text is given on creation, and the label is complete without a window or a layout pass.
    auto cell = YVIdiomResultListCell::make(CGRectMake(0, 0, 200, 30), "一心一意");
    ASSERT_TRUE(cell->textLabel());
    EXPECT_EQ(cell->textLabel()->frame(), CGRectMake(0, 0, 200, 30));
    EXPECT_EQ(cell->textLabel()->text(), "一心一意");
    EXPECT_EQ(cell->textLabel()->font()->pointSize(), 14);
}
