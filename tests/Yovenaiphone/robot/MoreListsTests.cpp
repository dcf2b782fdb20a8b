// The answer robot's longer lists: local paging, row heights and their cache, folding, the
// reports and screens their rows open.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Yovenaiphone/robot/YVChengyuViewController.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "Yovenaiphone/robot/YVQAPoemCell.h"
#include "Yovenaiphone/robot/YVQAPoemViewController.h"
#include "Yovenaiphone/robot/YVRiddleViewController.h"
#include "Yovenaiphone/widgets/UIFontTextSize.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using robottest::ScreenTest;

// Builds the idiom, poem and riddle list screens from generated records and checks their rows,
// footers, heights and what their rows open. makeList hides the differences between the three, so
// paging and folding run as one test over several kinds through the shared base pointer. Rows
// arrive only after a delay, so the tests push a screen, let time pass with testenv::settle and
// then read the table. Expected heights are built from the same text measuring functions plus
// fixed gaps, because the text heights depend on the font.
enum class Kind { Idioms, Poems, Riddles };
const char* name(Kind k) { return k == Kind::Idioms ? "idioms" : k == Kind::Poems ? "poems" : "riddles"; }

// The concrete type always follows the kind, which is what lets later code cast the base pointer
// back with static_cast.
std::shared_ptr<YVRobotPagedListViewController> makeList(Kind kind, size_t n) {
    switch (kind) {
        case Kind::Idioms: {
            auto s = std::make_shared<YVChengyuViewController>();
            s->setDataSource(robottest::many(n, robottest::idiom));
            return s;
        }
        case Kind::Poems: {
            auto s = std::make_shared<YVQAPoemViewController>();
            auto list = robottest::many(n, robottest::verse);
            s->setDataSource(list);
            // The poem screen takes a second array with the full records that a row's detail
            // button opens. Here both arrays are the same list, so row and record match by
            // position.
            s->setOrginalArray(list);
            return s;
        }
        case Kind::Riddles: {
            auto s = std::make_shared<YVRiddleViewController>();
            s->setDataSource(robottest::many(n, robottest::riddle));
            // The riddle screen reads this tag as the hit type, which decides the parts of a
            // riddle that count towards its height. With "by_face" all of them count.
            s->setPropertyTag(std::string("by_face"));
            return s;
        }
    }
    // Reached only if kind holds none of the enumerators; the switch returns for the three that
    // exist.
    return nullptr;
}

// "more" for the load-more footer, the static footer's text, or "none".
std::string footer(const YVRobotPagedListViewController& list) {
    auto f = list.refreshFooterView();
    // A footer object that has been taken out of the view tree counts as none, so a leftover one
    // is not mistaken for a visible one.
    if (!f || !f->superview()) return "none";
    if (!f->judgeStatic) return "more";
    // Only direct subviews are searched and the first label with text wins. If there is none the
    // result is "static", which matches no expected text and so shows up as a failure.
    for (auto& v : f->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(v); label && !label->text().empty()) return label->text();
    return "static";
}

// Asks the table and not the controller, so that PagingTable can hold this number against the
// controller's own shownCount.
int64_t rows(YVRobotPagedListViewController& list) { return list.tableView->numberOfRowsInSection(0); }

class MoreLists : public ScreenTest {
protected:
    // Waits one page delay after the push, so the first page is in when this returns. The caller
    // gets the base type and casts it when it needs members of one kind.
    std::shared_ptr<YVRobotPagedListViewController> open(Kind kind, size_t n) {
        auto list = makeList(kind, n);
        push(list);
        testenv::settle(YVRobotPagedListViewController::kPageDelay);
        return list;
    }
    // Calls the refresh callback directly in place of a drag, then waits one page delay, so rows
    // and footer can be read right after it.
    void pullUp(YVRobotPagedListViewController& list) {
        list.ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
        testenv::settle(YVRobotPagedListViewController::kPageDelay);
    }
};

// Index 0 of both vectors is the state after opening, each later index the state after one more
// pull-up. Pages hold 20 records: 45 records show 20, then 40, then 45, and a further pull leaves
// 45. With exactly 20 records the first page is already the last, so the footer says so at once.
TEST_F(MoreLists, PagingTable) {
    struct Case {
        size_t records;
        std::vector<int64_t> rowsAfterPulls;  // after opening, then after each pull-up
        std::vector<std::string> footers;
    };
    std::vector<int64_t> capRows(26, 0);
    std::vector<std::string> capFooters(26, "more");
    // The list stops at 500 rows. Step 24 reaches 20 * 25 = 500, and step 25 would give 520 but
    // stays at 500.
    for (size_t i = 0; i < 26; ++i) capRows[i] = std::min<int64_t>(20 * (i + 1), 500);
    // With 600 records the footer still offers more when the 500th row appears, since records are
    // left over. Only the pull after that, which adds nothing, turns it static.
    capFooters[25] = "已加载全部";
    const std::vector<Case> cases = {
        {0, {0, 0}, {"已加载全部", "已加载全部"}},
        {5, {5, 5}, {"已加载全部", "已加载全部"}},
        {20, {20, 20}, {"已加载全部", "已加载全部"}},
        {45, {20, 40, 45, 45}, {"more", "more", "已加载全部", "已加载全部"}},
        {600, capRows, capFooters},
    };
    for (Kind kind : {Kind::Idioms, Kind::Poems, Kind::Riddles}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name(kind)) + " with " + std::to_string(c.records));
            auto list = makeList(kind, c.records);
            push(list);
            // The first page shows half a second after the screen loads.
            testenv::settle(0.4);
            EXPECT_EQ(rows(*list), 0);
            // Completes the half second. The delay is thus checked from both sides: no rows at
            // 0.4, the whole first page at 0.5.
            testenv::settle(0.1);
            for (size_t step = 0; step < c.rowsAfterPulls.size(); ++step) {
                if (step > 0) pullUp(*list);
                EXPECT_EQ(rows(*list), c.rowsAfterPulls[step]) << "step " << step;
                EXPECT_EQ(footer(*list), c.footers[step]) << "step " << step;
                // The reloading state must have ended once the page is in, also after a pull that
                // had nothing to add.
                EXPECT_FALSE(list->isReloading()) << "step " << step;
                EXPECT_EQ(list->shownCount(), static_cast<size_t>(rows(*list)));
            }
            // A pull-down starts over from the first page, the rows changing with the reload.
            list->ptrRefreshTableDidTriggerRefresh(PTRRefreshHeader);
            // Half of the delay: the old rows must still stand here. A list of 45 shows 45 now and
            // 20 after the second half, and its footer goes back to "more".
            testenv::settle(0.25);
            EXPECT_EQ(rows(*list), c.rowsAfterPulls.back());
            testenv::settle(0.25);
            EXPECT_EQ(rows(*list), std::min<int64_t>(20, c.records));
            EXPECT_EQ(footer(*list), c.records > 20 ? "more" : "已加载全部");
            // Each case pushes its own screen, so the stack goes back to the root before the next
            // one.
            nav->popToRootViewControllerAnimated(false);
        }
    }
}

// Leaving a screen while its first page is pending must neither break the pending work nor keep
// the screen alive for good.
TEST_F(MoreLists, ScreenLeftBeforeItsPageStillFinishes) {
    auto list = makeList(Kind::Riddles, 3);
    std::weak_ptr<YVRobotPagedListViewController> weak = list;
    push(list);
    nav->popToRootViewControllerAnimated(false);
    // Gives up the test's own reference. After this only the pending page load can hold the
    // screen, so the next check shows that it does, and the last one that it lets go when it has
    // run.
    list.reset();
    EXPECT_FALSE(weak.expired());
    testenv::settle(0.5);
    EXPECT_TRUE(weak.expired());
}

// Height of a text set with 5 points between its lines, as idiom meanings and sources and riddle
// faces and notes are. The result is not rounded; callers round it where the row's own rule does.
double spaced(const std::string& text, double size, double width) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(size);
    style.lineSpacing = 5;
    return sizeOfStringwithAttribute(*style.font, text, width, style).height;
}
// Height without extra line spacing, at the 14 point size and 237 width shared by the poem texts
// and the riddle hint and answer.
double plain(const std::string& text) { return sizeOfString(*UIFont::systemFontOfSize(14), text, 237).height; }

// Takes each row from closed to open, compares the open height with a sum worked out by hand, then
// changes a text to show that the height was kept from the first measurement.
TEST_F(MoreLists, IdiomHeightsAreMeasuredOnceAndFollowTheOpenState) {
    const std::string meaning = "比喻平时默默无闻，一下子做出惊人的成绩，让所有的人都为之惊叹不已，久久不能平静。";
    const double m = std::ceil(spaced(meaning, 14, 237));
    ASSERT_GT(m, 20);  // more than one line, so the line spacing counts
    auto make = [](std::optional<std::string> pron, std::optional<std::string> mean, std::optional<std::string> src,
                   std::optional<std::string> lid) {
        auto i = std::make_shared<YVIdiom>();
        i->name = "一鸣惊人";
        i->pronunciation = pron;
        i->meaning = mean;
        i->source = src;
        i->lid = lid;
        return i;
    };
    struct Case {
        const char* name;
        std::shared_ptr<YVIdiom> idiom;
        double open;
    };
    // The open height is not the closed 40 plus something: a row with a name alone opens to 36.
    // Each text adds its rounded height and a gap. Pronunciation and meaning come to m + 86, and
    // meaning, source and lemma to m + s + 84, where s is the rounded height of the source.
    const std::vector<Case> cases = {
        {"name only", make({}, {}, {}, {}), 36},
        {"pronunciation only", make("yī", {}, {}, {}), 76},
        {"pronunciation and meaning", make("yī", meaning, {}, {}), 68 + m + 10 + 8},
        {"meaning, source and lemma", make({}, meaning, "《史记》", "5003"),
         37 + m + 10 + std::ceil(spaced("《史记》", 14, 237)) + 10 + 15 + 12},
    };
    // The list gets the very objects held by the cases, so a change made through either is seen by
    // both.
    std::vector<std::shared_ptr<YVIdiom>> idioms;
    for (auto& c : cases) idioms.push_back(c.idiom);
    auto list = std::make_shared<YVChengyuViewController>();
    list->setDataSource(idioms);
    push(list);
    testenv::settle(0.5);
    for (size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].name);
        const NSIndexPath path{0, static_cast<int64_t>(row)};
        EXPECT_DOUBLE_EQ(list->tableViewHeightForRowAtIndexPath(list->tableView.get(), path), 40);
        // Does what a tap on the row's header leads to. Opening a row folds the one opened before
        // it, so just one row is open at each step.
        list->cellHeaderViewClick(path);
        // Read from the table and not from the delegate, which also proves that the table took up
        // the new height after the click.
        EXPECT_NEAR(list->tableView->rectForRowAtIndexPath(path).size.height, cases[row].open, 1e-4);
        // The row lays itself out by its own rule: its height ends 10 below "了解详情".
        auto cell = std::dynamic_pointer_cast<YVExpandCell>(list->tableView->cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        // Only the last case has a lemma id, so only there is the detail button's place compared
        // with the row height.
        if (cases[row].idiom->lid) {
            // update lays out the cell and returns the height it arrived at, so it has to run
            // before the button's frame is read.
            const double own = cell->update(cases[row].idiom);
            const CGRect b = cell->detailButton->frame();
            EXPECT_NEAR(b.origin.y + b.size.height + 10, own, 1e-4);
        }
    }
    // Later requests read the cache: a changed text does not change the height.
    idioms[2]->meaning = meaning + meaning + meaning;
    // One entry for each row, although the heights were asked for several times, closed and open.
    EXPECT_EQ(list->heightDic.size(), cases.size());
    // Opening row 3 folded this row, and a folded row answers 40 without showing what is cached.
    // It has to be opened again first.
    list->cellHeaderViewClick({0, 2});
    EXPECT_NEAR(list->tableViewHeightForRowAtIndexPath(list->tableView.get(), {0, 2}), cases[2].open, 1e-4);
}

// The verses start out open, so no taps are needed and all four open heights can be read from one
// layout. The rule of one open row applies to taps, not to the flags a record arrives with.
TEST_F(MoreLists, PoemHeights) {
    const std::string longText =
        "床前明月光，疑是地上霜。举头望明月，低头思故乡。床前明月光，疑是地上霜。举头望明月，低头思故乡。";
    // The long text must really be taller than 35, or the case for the limit would prove nothing.
    ASSERT_GT(plain(longText), 35);
    auto v = [](std::optional<std::string> title, std::optional<std::string> author, std::optional<std::string> dynasty,
                std::optional<std::string> content, std::optional<std::string> annotation) {
        auto r = std::make_shared<YVVerseObject>();
        r->title = title;
        r->author = author;
        r->dynasty = dynasty;
        r->content = content;
        r->annotation = annotation;
        r->bOpen = true;
        return r;
    };
    // Author, dynasty and text are each rounded up before they are added, so the expected values
    // do the same.
    const double a = std::ceil(plain("李白")), d = std::ceil(plain("唐")), t = std::ceil(plain("春眠不觉晓"));
    struct Case {
        const char* name;
        std::shared_ptr<YVVerseObject> verse;
        double open;
    };
    // A title brings the start to 40 and an empty one to 10. In numbers the sums are 81 + a + d +
    // t, then 48 + a, then 43, then exactly 100, because a text above 35 adds 35 whatever its real
    // height.
    const std::vector<Case> cases = {
        {"all but the annotation", v("静夜思", "李白", "唐", "春眠不觉晓", {}), 40 + a + 8 + d + 8 + t + 10 + 15},
        {"empty title counts 10", v("", "李白", {}, {}, "注"), 10 + a + 8 + 15 + 15},
        {"no author, dynasty or text", v("静夜思", {}, {}, {}, "注"), 43},
        {"long text counts 35", v("静夜思", {}, {}, longText, {}), 40 + 35 + 10 + 15},
    };
    std::vector<std::shared_ptr<YVVerseObject>> verses;
    for (auto& c : cases) verses.push_back(c.verse);
    auto list = std::make_shared<YVQAPoemViewController>();
    list->setDataSource(verses);
    list->setOrginalArray(verses);
    push(list);
    testenv::settle(0.5);
    for (size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].name);
        EXPECT_NEAR(list->tableView->rectForRowAtIndexPath({0, static_cast<int64_t>(row)}).size.height, cases[row].open,
                    1e-4);
    }
    // Folded rows are 40 whatever the cache holds.
    verses[0]->bOpen = false;
    EXPECT_DOUBLE_EQ(list->tableViewHeightForRowAtIndexPath(list->tableView.get(), {0, 0}), 40);
}

// The hit type picks the parts that count: "by_answer" leaves out answer and note, "by_category"
// hint and note. An absent tag, "by_face_fuzzy" and "BY_ANSWER" all give the full height, so the
// comparison is exact and case matters.
TEST_F(MoreLists, RiddleHeightsByHitType) {
    auto r = robottest::riddle("一口咬掉牛尾巴，再添一口又何妨，这个谜语的谜面要长一些才好折行");
    const double face = spaced(*r->face, 16, 300) + 20;
    // Of the four parts only the hint is rounded up. Rounding the others as well would move the
    // sums past the tolerance.
    const double hint = std::ceil(plain(*r->hint)) + 10;
    const double answer = plain(*r->answer) + 10;
    const double note = spaced(*r->annotation, 14, 237) + 10;
    struct Case {
        std::optional<std::string> hitType;
        double height;
    };
    const std::vector<Case> cases = {
        {"by_face", face + hint + answer + note},
        {"by_answer", face + hint},
        {"by_category", face + answer},
        {"by_face_fuzzy", face + hint + answer + note},
        {std::nullopt, face + hint + answer + note},
        {"BY_ANSWER", face + hint + answer + note},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitType.value_or("none"));
        // A fresh screen for each hit type, so that no height cached under the previous one is
        // read.
        auto list = std::make_shared<YVRiddleViewController>();
        list->setDataSource({r});
        list->setPropertyTag(c.hitType);
        push(list);
        testenv::settle(0.5);
        const double first = list->tableViewHeightForRowAtIndexPath(list->tableView.get(), {0, 0});
        // The height is kept as text and read back as a float, hence the wider tolerance. The next
        // check compares exactly, against the text stored under "0-0" for section 0 and row 0.
        EXPECT_NEAR(first, c.height, 1e-3);
        // Later layouts read the float value of the cached text.
        EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(list->tableView.get(), {0, 0}),
                  static_cast<float>(std::stod(list->heightDic.at("0-0"))));
        nav->popToRootViewControllerAnimated(false);
    }
    // A riddle without a face starts at 10.
    auto bare = std::make_shared<YVRiddleObject>();
    bare->answer = "";
    auto list = std::make_shared<YVRiddleViewController>();
    list->setDataSource({bare});
    // This type counts only face and answer, so the sum is 10 for the missing face, 0 for the
    // empty answer and its gap of 10.
    list->setPropertyTag(std::string("by_category"));
    push(list);
    testenv::settle(0.5);
    EXPECT_DOUBLE_EQ(list->tableViewHeightForRowAtIndexPath(list->tableView.get(), {0, 0}), 10 + 0 + 10);
}

// Taps on rows 1, 3 and 3 again cover opening, moving the open state to another row, and closing.
// Row 11 then covers the special case of the last row.
TEST_F(MoreLists, FoldingKeepsOneRowOpenAndTheLastRowScrollsIntoView) {
    for (Kind kind : {Kind::Idioms, Kind::Poems}) {
        SCOPED_TRACE(name(kind));
        // Twelve records fit on one page, so row 11 is the last row and the footer below it is the
        // static one.
        auto list = open(kind, 12);
        auto isOpen = [&](int64_t row) {
            if (kind == Kind::Idioms) return static_cast<YVChengyuViewController&>(*list).dataSource[row]->bOpen;
            return static_cast<YVQAPoemViewController&>(*list).dataSource[row]->bOpen;
        };
        // Sends a real touch to the header, so the way from cell to controller is tested too. The
        // layout pass afterwards brings cells and row rectangles up to date for the next step.
        auto tapHeader = [&](int64_t row) {
            auto cell = list->tableView->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell) << row;
            std::shared_ptr<UIView> header = kind == Kind::Idioms
                                                 ? std::dynamic_pointer_cast<YVExpandCell>(cell)->cellHeaderView
                                                 : std::dynamic_pointer_cast<YVQAPoemCell>(cell)->cellHeaderView;
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*header)) << row;
            window->layoutIfNeeded();
        };
        tapHeader(1);
        EXPECT_TRUE(isOpen(1));
        tapHeader(3);
        EXPECT_FALSE(isOpen(1));
        EXPECT_TRUE(isOpen(3));
        EXPECT_GT(list->tableView->rectForRowAtIndexPath({0, 3}).size.height, 40);
        tapHeader(3);
        EXPECT_FALSE(isOpen(3));
        // None of these taps was on the last row, so the table must not have scrolled.
        EXPECT_DOUBLE_EQ(list->tableView->contentOffset().y, 0);
        // The last row opens at the bottom of the table.
        list->tableView->setContentOffset(
            {0, list->tableView->contentSize().height - list->tableView->frame().size.height});
        // The table hands out cells only for rows on screen, so row 11 needs this pass after the
        // scroll before it can be tapped.
        window->layoutIfNeeded();
        tapHeader(11);
        EXPECT_TRUE(isOpen(11));
        // Both sides are read after the row has opened. The content is taller by then, so the
        // offset must have moved along to stay at the new bottom.
        EXPECT_DOUBLE_EQ(list->tableView->contentOffset().y,
                         list->tableView->contentSize().height - list->tableView->frame().size.height);
        EXPECT_EQ(footer(*list), "已加载全部");
        nav->popToRootViewControllerAnimated(false);
        // In a list shorter than the table the last row opens in place.
        auto shortList = open(kind, 3);
        shortList->tableView->setContentOffset({0, 0});
        // The base list type does not offer the header click, so the row delegate interface is
        // looked up on the object itself.
        auto* rowDelegate = dynamic_cast<YVRobotRowDelegate*>(shortList.get());
        ASSERT_TRUE(rowDelegate);
        rowDelegate->cellHeaderViewClick({0, 2});
        // With content shorter than the table, content height minus table height is negative.
        // Scrolling to the bottom by that sum would push the rows down, so the offset has to stay
        // 0.
        EXPECT_DOUBLE_EQ(shortList->tableView->contentOffset().y, 0);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(MoreLists, IdiomLemmaReportAndPage) {
    // The reply has to be in place before the click, which sends the report.
    server.on(front("report"), testenv::TestServer::Reply::text(shelltest::statusXML(0)));
    // The site is part of the shared configuration and forms the start of the page address. It is
    // cleared at the end so that later tests do not inherit it.
    yv::AppConfig::shared().baikeSite = "http://baike.example";
    auto list = std::static_pointer_cast<YVChengyuViewController>(open(Kind::Idioms, 3));
    list->baikeSeeMore(std::string("5001"));
    waitForRequests("report", 1);
    auto sent = server.requestsTo(front("report"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("type"), "say");
    EXPECT_EQ(sent[0].queryValue("subtype"), "idiom");
    EXPECT_EQ(sent[0].queryValue("lid"), "5001");
    // No rid was set on this list, so the report carries an empty one.
    EXPECT_EQ(sent[0].queryValue("rid"), "");
    auto page = std::dynamic_pointer_cast<YVWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://baike.example/lemmaInfo.jsp?lid=5001");
    yv::AppConfig::shared().baikeSite.clear();
}

TEST_F(MoreLists, PoemDetailOpensTheFullRecord) {
    server.on(front("report"), testenv::TestServer::Reply::text(shelltest::statusXML(0)));
    // A list about authors: rows without titles, the full records aside.
    auto full = robottest::many(3, robottest::verse);
    std::vector<std::shared_ptr<YVVerseObject>> shown;
    // The shown rows get no title. A title in the report can therefore only have come from the
    // full record at the same index.
    for (auto& v : full) {
        auto row = std::make_shared<YVVerseObject>();
        row->author = v->author;
        row->annotation = "疑：好像。";  // a row offers "了解详情" only for a poem with an annotation
        row->bOpen = true;
        shown.push_back(row);
    }
    auto list = std::make_shared<YVQAPoemViewController>();
    list->setDataSource(shown);
    list->setOrginalArray(full);
    list->setPropertyTag(std::string("author"));
    list->setRid(std::string("rid7"));
    push(list);
    testenv::settle(0.5);
    // Row 1 and not row 0, so that code which always took the first record would be caught.
    auto cell = std::dynamic_pointer_cast<YVQAPoemCell>(list->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->detailButton->isHidden());
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->detailButton));
    waitForRequests("report", 1);
    auto sent = server.requestsTo(front("report"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("subtype"), "verse");
    EXPECT_EQ(sent[0].queryValue("title"), *full[1]->title);
    EXPECT_EQ(sent[0].queryValue("rid"), "rid7");
    auto detail = std::dynamic_pointer_cast<YVPoemDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    // Compares pointers: the detail screen must hold the full record itself, not the shown row or
    // a copy.
    EXPECT_EQ(detail->verse, full[1]);
}

}  // namespace
