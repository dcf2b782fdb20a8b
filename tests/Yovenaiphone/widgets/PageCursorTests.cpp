// The paging state the list screens share: offsets asked, pages given back, the cap, whether
// more may follow, and which request's answer still counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMModel/TMParams.h"
#include "Yovenaiphone/widgets/PTRRefreshTableDelegate.h"
#include "Yovenaiphone/widgets/YVPageCursor.h"

namespace {

// A list screen reduced to its paging, as the screens use the cursor: a pull begins a load and
// sends a request; an answer that counts keeps its rows (a first page replaces them), gives the
// page back when it failed or a next page was empty, and puts the offset at the cap when the list
// is full.
struct PageCursorScreen {
    yv::PageCursor cursor{20, 100};
    std::vector<std::shared_ptr<TMDataProvider>> sent;
    size_t rows = 0;
    size_t lastPage = 0;

    bool pull(int64_t refreshPos) {
        if (cursor.begin(refreshPos) != yv::PageCursor::Start::Ask) return false;
        sent.push_back(std::make_shared<TMDataProvider>("/page", TMParams{}, nullptr));
        cursor.asked(sent.back());
        return true;
    }
    // The answer of the `request`th request sent: `count` rows, or -1 for a failure. Answers
    // whether it counted.
    bool answer(size_t request, int count) {
        if (!cursor.isCurrent(sent.at(request).get())) return false;
        if (count < 0 || (count == 0 && !cursor.isFirstPage())) {
            cursor.giveBack();
            lastPage = 0;
            return true;
        }
        if (cursor.isFirstPage()) rows = 0;
        rows += static_cast<size_t>(count);
        lastPage = static_cast<size_t>(count);
        if (static_cast<int64_t>(rows) >= cursor.cap()) cursor.reachCap();
        return true;
    }
};

struct PageCursorStep {
    std::string what;  // "first", "next", "answer <request> <rows>", "drop <request>"
    bool effect;       // a pull sent a request; an answer counted
    int64_t offset;    // the offset afterwards
    bool more;         // more pages may follow afterwards
};

void runPagedSteps(PageCursorScreen& screen, const std::vector<PageCursorStep>& steps) {
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        bool effect = false;
        if (s.what == "first") {
            effect = screen.pull(PTRRefreshHeader);
        } else if (s.what == "next") {
            effect = screen.pull(PTRRefreshFooter);
        } else if (s.what.rfind("answer ", 0) == 0) {
            size_t request = 0;
            int count = 0;
            ASSERT_EQ(std::sscanf(s.what.c_str(), "answer %zu %d", &request, &count), 2);
            effect = screen.answer(request, count);
        } else if (s.what.rfind("drop ", 0) == 0) {
            screen.sent.at(std::stoul(s.what.substr(5))).reset();
            effect = true;
        }
        EXPECT_EQ(effect, s.effect);
        EXPECT_EQ(screen.cursor.offset(), s.offset);
        EXPECT_EQ(screen.cursor.hasMoreAfter(screen.lastPage, screen.rows), s.more);
    }
}

}  // namespace

TEST(PageCursor, PagesThroughAList) {
    struct Case {
        const char* name;
        std::vector<PageCursorStep> steps;
    } cases[] = {
        {"the first page asks offset 0 and a full one offers more",
         {{"first", true, 0, false}, {"answer 0 20", true, 0, true}}},
        {"the next page asks one step on",
         {{"first", true, 0, false},
          {"answer 0 20", true, 0, true},
          {"next", true, 20, true},
          {"answer 1 20", true, 20, true},
          {"next", true, 40, true}}},
        {"an empty next page gives the offset back and ends the list",
         {{"first", true, 0, false},
          {"answer 0 20", true, 0, true},
          {"next", true, 20, true},
          {"answer 1 0", true, 0, false},
          {"next", true, 20, false}}},
        {"a short page ends the list", {{"first", true, 0, false}, {"answer 0 7", true, 0, false}}},
        {"a first page without rows ends the list", {{"first", true, 0, false}, {"answer 0 0", true, 0, false}}},
        {"a failed next page is asked for again",
         {{"first", true, 0, false},
          {"answer 0 20", true, 0, true},
          {"next", true, 20, true},
          {"answer 1 -1", true, 0, false},
          {"next", true, 20, false},
          {"answer 2 20", true, 20, true}}},
        {"a failed first page stays at 0", {{"first", true, 0, false}, {"answer 0 -1", true, 0, false}}},
        {"a request replaced while in flight no longer counts",
         {{"first", true, 0, false},
          {"next", true, 20, false},
          {"first", true, 0, false},
          {"answer 1 20", false, 0, false},
          {"answer 2 20", true, 0, true},
          {"answer 0 20", false, 0, true}}},
        {"a request let go of no longer counts",
         {{"first", true, 0, false}, {"drop 0", true, 0, false}, {"answer 0 20", false, 0, false}}},
        {"a full list puts the offset at the cap and ends",
         {{"first", true, 0, false},
          {"answer 0 20", true, 0, true},
          {"next", true, 20, true},
          {"answer 1 20", true, 20, true},
          {"next", true, 40, true},
          {"answer 2 20", true, 40, true},
          {"next", true, 60, true},
          {"answer 3 20", true, 60, true},
          {"next", true, 80, true},
          {"answer 4 20", true, 100, false},
          {"next", false, 100, false},
          {"first", true, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageCursorScreen screen;
        runPagedSteps(screen, c.steps);
    }
}

TEST(PageCursor, NothingIsAskedPastTheCap) {
    yv::PageCursor cursor(10, 500);
    cursor.setOffset(490);
    EXPECT_EQ(cursor.begin(PTRRefreshFooter), yv::PageCursor::Start::PastCap);
    EXPECT_EQ(cursor.offset(), 490) << "the offset stays on the last page";
    EXPECT_FALSE(cursor.isFirstPage());
    cursor.giveBack();
    EXPECT_EQ(cursor.offset(), 490) << "and a late give-back keeps it there";
    cursor.setOffset(480);
    EXPECT_EQ(cursor.begin(PTRRefreshFooter), yv::PageCursor::Start::Ask);
    EXPECT_EQ(cursor.offset(), 490);

    yv::PageCursor endless(10);
    endless.setOffset(10000);
    EXPECT_EQ(endless.begin(PTRRefreshFooter), yv::PageCursor::Start::Ask) << "no cap: always a next page";
    EXPECT_EQ(endless.offset(), 10010);
}

TEST(PageCursor, OtherPositionsChangeNothing) {
    yv::PageCursor cursor(20, 100);
    ASSERT_EQ(cursor.begin(PTRRefreshFooter), yv::PageCursor::Start::Ask);
    EXPECT_EQ(cursor.begin(2), yv::PageCursor::Start::None);
    EXPECT_EQ(cursor.offset(), 20);
    EXPECT_FALSE(cursor.isFirstPage());
    EXPECT_FALSE(cursor.isCurrent(nullptr));
}
